// Filling the index from the notes folder: the full rebuild, and the start-up scan that
// reads only the files that changed since the index was last brought up to date. Both run
// the same steps over the same listing, so that they give the same rows and print the same
// lines; the start-up scan merely takes unchanged files from what it noted of them before.

#include <dirent.h>

#include <algorithm>
#include <ctime>
#include <future>
#include <deque>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/app_error.h"
#include "core/files.h"
#include "core/parallel.h"
#include "core/unique_dir.h"
#include "core/unicode.h"
#include "notes/index.h"
#include "notes/index_rows.h"
#include "notes/note_file_rules.h"
#include "notes/note_format.h"
#include "notes/search_table.h"

namespace duzarer {
namespace {

namespace fs = std::filesystem;

// Raised whenever what the index keeps changes shape: the next start then rebuilds in full.
constexpr std::string_view kIndexFormat = "7";
// A file changed this shortly before its stamp was taken may change again within the same
// tick of the file system's clock and keep its stamp, so such a stamp is not trusted.
constexpr std::int64_t kSettleNs = 2'000'000'000;
// Files are read on several threads: with a cold cache the disk serves many reads at once.
constexpr std::size_t kReaderThreads = 8;
constexpr std::size_t kReadAhead = 1024;  // files read ahead of the one being written
constexpr std::size_t kChunk = 32;        // files a thread takes at a time
constexpr std::size_t kStatRun = 256;     // files a thread stats at a time

std::int64_t now_ns() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// ---- The folder

// An open folder, for looking at its entries by name.
class OpenFolder {
public:
    explicit OpenFolder(const fs::path& path) : dir_(open_dir(path)) {
        if (!dir_) throw AppError::io(std::error_code(errno, std::system_category()));
    }
    DIR* dir() const { return dir_.get(); }
    int fd() const { return ::dirfd(dir_.get()); }

private:
    UniqueDir dir_;
};

struct NoteFileEntry {
    std::string name;                         // the file name's bytes
    std::optional<std::string> name_problem;  // the line for a name that can't be a note's
};

// The entries that may be note files, in the order the file system lists them: regular
// files themselves (links are not followed) with the note extension (is_note_file_entry).
std::vector<NoteFileEntry> list_note_files(const OpenFolder& folder, const fs::path& notes_dir) {
    std::vector<NoteFileEntry> entries;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(folder.dir());
        if (!entry) {
            if (errno != 0) throw AppError::io(std::error_code(errno, std::system_category()));
            return entries;
        }
        const std::string_view name = entry->d_name;
        if (!has_note_extension(name)) continue;
        // The listing tells the type on most file systems; where it doesn't, the entry is looked at.
        if (entry->d_type == DT_UNKNOWN ? !stamp_file_at(folder.fd(), entry->d_name) : entry->d_type != DT_REG)
            continue;
        NoteFileEntry& added = entries.emplace_back();
        added.name = name;
        if (!is_valid_utf8(name)) added.name_problem = unreadable_name_line(notes_dir / name);
    }
}

// ---- What the last scan noted

struct FileRecord {
    std::string name;
    FileStamp stamp;
    std::int64_t checked_ns = 0;
    std::string note_id;        // the id the file holds, or empty
    std::string problem;        // the line printed when it was left out, or empty
    mutable bool seen = false;  // set by the scan's thread only
};

// The records, in name order as the index keeps them.
class FileRecords {
public:
    void load(Database& db) {
        Statement select(db,
                         "SELECT name, size, modified_ns, changed_ns, inode, checked_ns, note_id, problem FROM "
                         "note_files ORDER BY name");
        while (select.step()) {
            FileRecord& record = records_.emplace_back();
            record.name = select.text(0);
            record.stamp = {select.integer(1), select.integer(2), select.integer(3),
                            static_cast<std::uint64_t>(select.integer(4))};
            record.checked_ns = select.integer(5);
            record.note_id = select.text(6);
            record.problem = select.text(7);
        }
    }

    // The record of each entry, or null: the entries are taken in name order beside the
    // records, which costs far less than looking up tens of thousands of names one by one.
    std::vector<const FileRecord*> match(const std::vector<NoteFileEntry>& entries) const {
        std::vector<const FileRecord*> found(entries.size(), nullptr);
        if (records_.empty()) return found;
        // Sorted by the names' first bytes, which mostly decide, then by the whole names.
        std::vector<std::pair<std::uint64_t, std::uint32_t>> order(entries.size());
        for (std::size_t i = 0; i < entries.size(); ++i) order[i] = {leading_bytes(entries[i].name), i};
        std::sort(order.begin(), order.end(), [&](const auto& a, const auto& b) {
            if (a.first != b.first) return a.first < b.first;
            return entries[a.second].name < entries[b.second].name;
        });
        std::size_t r = 0;
        for (const auto& [leading, i] : order) {
            const std::string& name = entries[i].name;
            while (r < records_.size() && records_[r].name < name) ++r;
            if (r < records_.size() && records_[r].name == name) found[i] = &records_[r];
        }
        return found;
    }

    const std::vector<FileRecord>& all() const { return records_; }

private:
    // The first eight bytes as a number that sorts as the bytes do.
    static std::uint64_t leading_bytes(std::string_view name) {
        std::uint64_t value = 0;
        for (std::size_t k = 0; k < 8; ++k)
            value = value << 8 | (k < name.size() ? static_cast<unsigned char>(name[k]) : 0u);
        return value;
    }

    std::vector<FileRecord> records_;
};

// The record still tells what the file holds: same stamp, and the stamp was settled when taken.
bool still_holds(const FileRecord& record, const FileStamp& stamp) {
    return record.stamp == stamp && record.stamp.changed_ns + kSettleNs <= record.checked_ns;
}

std::map<std::string, std::string, std::less<>> load_state(Database& db) {
    std::map<std::string, std::string, std::less<>> state;
    Statement select(db, "SELECT key, value FROM index_state");
    while (select.step()) state.emplace(select.text(0), select.text(1));
    return state;
}

void set_state(Database& db, std::string_view key, std::string_view value) {
    db.cached("INSERT OR REPLACE INTO index_state (key, value) VALUES (?1, ?2)").bind(1, key).bind(2, value).run();
}

// ---- One file

struct FileOutcome {
    bool present = false;                // a regular file when the scan looked
    const FileRecord* record = nullptr;  // unchanged since the last scan: what it noted
    std::optional<FileStamp> stamp;      // a file read now: what to record; none when it must be read again
    std::string note_id;                 // a file read now: the id it holds, when it is a note
    std::string line;                    // a file read now: the line when it is left out
    std::optional<NoteRow> row;          // a note read now

    const std::string& id() const { return record ? record->note_id : note_id; }
    const std::string& left_out_line() const { return record ? record->problem : line; }
};

// Reads and parses a note file, with the rebuild's rules for what is left out and how.
FileOutcome read_note_file_outcome(const fs::path& path, const std::string& shown) {
    thread_local std::string buffer;
    FileOutcome out;
    out.present = true;
    FileStamp stamp;
    try {
        read_file_into(path, buffer, &stamp);
    } catch (const AppError& e) {
        // Not recorded: a file that can't be read now may be readable at the next start.
        out.line = "Cannot read " + shown + ": " + e.text();
        return out;
    }
    out.stamp = stamp;
    if (!is_valid_utf8(buffer)) {
        out.line = "Cannot read " + shown + ": " + AppError::io("stream did not contain valid UTF-8").text();
        return out;
    }
    Note note;
    try {
        note = parse_note(buffer, path);
    } catch (const AppError& e) {
        out.line = "Skipping " + shown + ": " + e.text();
        return out;
    }
    if (is_blank(note.meta.id)) {
        out.line = "Skipping " + shown + ": note has no id.";
        return out;
    }
    out.note_id = note.meta.id;
    out.row = make_note_row(std::move(note.meta), shown, note.body);
    return out;
}

// Rolls back unless committed.
class Transaction {
public:
    explicit Transaction(Database& db) : db_(db) { db_.exec("BEGIN DEFERRED"); }
    ~Transaction() {
        if (!done_) db_.try_exec("ROLLBACK");
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit() {
        db_.exec("COMMIT");
        done_ = true;
    }

private:
    Database& db_;
    bool done_ = false;
};

// Foreign keys off for the span of a full rebuild: it empties every table and writes each
// tag row right after its note, so there is nothing to check, and unchecked SQLite empties a
// table at once instead of row by row. The setting cannot change inside a transaction, so
// this wraps the rebuild's transaction.
class ForeignKeysOff {
public:
    explicit ForeignKeysOff(Database& db) : db_(db) { db_.exec("PRAGMA foreign_keys = OFF"); }
    ~ForeignKeysOff() { db_.try_exec("PRAGMA foreign_keys = ON"); }
    ForeignKeysOff(const ForeignKeysOff&) = delete;
    ForeignKeysOff& operator=(const ForeignKeysOff&) = delete;

private:
    Database& db_;
};

// A large page cache while a scan writes the tables: rows go in the order of the
// listing, which is random for the tables' keys, and a small cache would write pages out and
// read them back many times over before the commit. The default comes back afterwards, and
// the memory with it.
class LargeCache {
public:
    explicit LargeCache(Database& db) : db_(db) { db_.exec("PRAGMA cache_size = -131072"); }
    ~LargeCache() {
        db_.try_exec("PRAGMA cache_size = -2000");
        db_.try_exec("PRAGMA shrink_memory");
    }
    LargeCache(const LargeCache&) = delete;
    LargeCache& operator=(const LargeCache&) = delete;

private:
    Database& db_;
};

// ---- The scan

class FolderScan {
public:
    FolderScan(Database& db, const fs::path& notes_dir, bool full)
        : db_(db), notes_dir_(notes_dir), shown_prefix_(shown_prefix(notes_dir)), full_(full) {}

    IndexScanReport run(std::ostream& err) {
        std::error_code ec;
        fs::create_directories(notes_dir_, ec);
        if (ec) throw AppError::io(ec);

        const OpenFolder folder(notes_dir_);
        // The kept records are read while the folder is listed and its files looked at: with
        // a cold cache each waits on the disk, for other blocks.
        std::future<void> loading;
        if (!full_) loading = std::async(std::launch::async, [this] { records_.load(db_); });
        entries_ = list_note_files(folder, notes_dir_);
        std::vector<std::optional<FileStamp>> stamps;
        if (!full_) {
            stamps = stamp_entries(folder);
            loading.get();
            record_of_ = records_.match(entries_);
        }
        best_.reserve(entries_.size());

        // One transaction: a start cut short leaves the index as the previous one left it,
        // which the next start compares against as usual.
        std::optional<ForeignKeysOff> unchecked;
        if (full_) unchecked.emplace(db_);
        // A scan that finds many files changed (a burst from another program) rewrites rows all
        // over the tables as well; the cache only grows as far as the work needs.
        const LargeCache large_cache(db_);
        Transaction transaction(db_);
        if (full_) {
            clear_note_rows(db_);
            db_.exec("DELETE FROM note_files");
            mark_search_table_filled(db_);  // every row is written below
            drop_secondary_indexes(db_);
        }
        checked_ns_ = now_ns();
        NoteRowWriter writer(db_);
        // Files whose records still hold are taken from them; only the others are read, on
        // several threads, and every entry is still taken in listing order.
        std::vector<const FileRecord*> unchanged(entries_.size(), nullptr);
        const std::vector<std::size_t> to_read = full_ ? every_entry() : match_records(stamps, unchanged);
        std::size_t next_unchanged = 0;
        const auto take_unchanged_before = [&](std::size_t end) {
            for (; next_unchanged < end; ++next_unchanged)
                if (const FileRecord* record = unchanged[next_unchanged]) take_unchanged(next_unchanged, *record);
        };
        produce_in_parallel_consume_in_order<FileOutcome>(
            to_read.size(), kReaderThreads, kReadAhead, kChunk,
            [&](std::size_t k) { return look_at(folder, to_read[k]); },
            [&](std::size_t k, FileOutcome&& outcome) {
                take_unchanged_before(to_read[k]);
                take(writer, to_read[k], std::move(outcome));
            });
        take_unchanged_before(entries_.size());
        if (!full_ && !rows_are_settled()) settle_rows(writer);
        forget_missing_files();
        if (full_) create_secondary_indexes(db_);

        std::sort(lines_.begin(), lines_.end());
        for (const auto& [index, line] : lines_) err << line << '\n';
        std::sort(left_out_.begin(), left_out_.end());
        for (const auto& [name, id] : left_out_)
            err << id_taken_line(notes_dir_ / name, notes_dir_ / entries_[best_.at(id).entry].name) << '\n';

        if (full_ || changed_) {
            set_state(db_, "format", kIndexFormat);
            set_state(db_, "folder", notes_dir_.native());
            set_state(db_, "checked_ns", std::to_string(checked_ns_));
        }
        transaction.commit();
        return {best_.size(), full_, files_read_};
    }

private:
    struct Holder {
        std::size_t entry;         // the file that holds the id
        bool row_written = false;  // its row was written in this scan
        bool has_row = false;      // settle_rows found a row for the id
    };
    using HolderTable = std::unordered_map<std::string_view, Holder>;

    fs::path path_of(std::size_t i) const { return notes_dir_ / entries_[i].name; }
    // The path as the rows and the printed lines show it, path_to_text(path_of(i)): names
    // that are not UTF-8 never get here (name_problem), and the separator ends any invalid
    // sequence in the folder's own path.
    static std::string shown_prefix(const fs::path& folder) {
        std::string text = path_to_text(folder / "x");
        text.pop_back();
        return text;
    }
    std::string shown(std::size_t i) const { return shown_prefix_ + entries_[i].name; }
    bool is_shown_path(std::string_view path, std::size_t i) const {
        const std::string& name = entries_[i].name;
        return path.size() == shown_prefix_.size() + name.size() && path.starts_with(shown_prefix_) &&
               path.ends_with(name);
    }

    std::vector<std::size_t> every_entry() const {
        std::vector<std::size_t> all(entries_.size());
        for (std::size_t i = 0; i < all.size(); ++i) all[i] = i;
        return all;
    }

    // The stamp of every entry, taken on several threads; none for entries that are gone or
    // were never to be looked at.
    std::vector<std::optional<FileStamp>> stamp_entries(const OpenFolder& folder) const {
        std::vector<std::optional<FileStamp>> stamps(entries_.size());
        const std::size_t runs = (entries_.size() + kStatRun - 1) / kStatRun;
        for_each_index_in_parallel(runs, kReaderThreads, [&](std::size_t run) {
            const std::size_t end = std::min(entries_.size(), (run + 1) * kStatRun);
            for (std::size_t i = run * kStatRun; i < end; ++i)
                if (!entries_[i].name_problem) stamps[i] = stamp_file_at(folder.fd(), entries_[i].name.c_str());
        });
        return stamps;
    }

    // Notes the records that still hold; returns the entries to look at further, in listing
    // order. Entries that are gone are neither.
    std::vector<std::size_t> match_records(const std::vector<std::optional<FileStamp>>& stamps,
                                           std::vector<const FileRecord*>& unchanged) const {
        std::vector<std::size_t> to_read;
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            if (!entries_[i].name_problem) {
                if (!stamps[i]) continue;  // gone
                const FileRecord* record = record_of_[i];
                if (record && still_holds(*record, *stamps[i])) {
                    unchanged[i] = record;
                    continue;
                }
            }
            to_read.push_back(i);
        }
        return to_read;
    }

    // On the scan's thread, in listing order: a file taken from its record.
    void take_unchanged(std::size_t i, const FileRecord& record) {
        record.seen = true;
        if (!record.note_id.empty()) {
            const auto [best, first] = best_.try_emplace(record.note_id, Holder{i});
            const bool holds = first || holds_id_before(path_of(i), path_of(best->second.entry), record.note_id);
            note_holder(best, first, holds, i, false);
        }
        if (!record.problem.empty()) lines_.emplace_back(i, record.problem);
    }

    // When no file was read and none went missing, the rows are as the last scan and the
    // app's own writes left them: each such write changes, adds or removes its file first.
    // One exception: a page the app added and another program removed before this start
    // still has its row, and no record; the count of rows tells.
    bool rows_are_settled() {
        if (changed_ || !every_record_seen()) return false;
        Statement count(db_, "SELECT count(*) FROM notes");
        return count.step() && static_cast<std::size_t>(count.integer(0)) == best_.size();
    }

    bool every_record_seen() const {
        return std::all_of(records_.all().begin(), records_.all().end(),
                           [](const FileRecord& record) { return record.seen; });
    }

    // On a reader thread: the file's outcome, from its record when it has not changed.
    FileOutcome look_at(const OpenFolder& folder, std::size_t i) const {
        const NoteFileEntry& entry = entries_[i];
        if (entry.name_problem) {
            FileOutcome out;
            out.present = true;
            out.line = *entry.name_problem;
            return out;
        }
        if (!full_) {
            const auto stamp = stamp_file_at(folder.fd(), entry.name.c_str());
            if (!stamp) return {};  // gone, or not a regular file after all
            const FileRecord* record = record_of_[i];
            if (record && still_holds(*record, *stamp)) {
                FileOutcome out;
                out.present = true;
                out.record = record;
                return out;
            }
        }
        return read_note_file_outcome(path_of(i), shown(i));
    }

    // On the scan's thread, in listing order. A note's row is written when it holds its id
    // so far (holds_id_before): in a folder without copies, every note read once.
    void take(NoteRowWriter& writer, std::size_t i, FileOutcome&& outcome) {
        if (!outcome.present) return;
        if (outcome.record) {
            outcome.record->seen = true;
        } else if (!entries_[i].name_problem) {
            ++files_read_;
            changed_ = true;
        }
        if (!outcome.id().empty()) hold(writer, i, outcome);
        if (!outcome.left_out_line().empty()) lines_.emplace_back(i, outcome.left_out_line());
        if (outcome.record || entries_[i].name_problem) return;
        const std::string& name = entries_[i].name;
        if (!full_ && record_of_[i]) record_of_[i]->seen = true;
        if (outcome.stamp)
            record(name, *outcome.stamp, outcome.note_id, outcome.line);
        else if (!full_)
            db_.cached("DELETE FROM note_files WHERE name = ?1").bind_static_blob(1, name).run();
    }

    void hold(NoteRowWriter& writer, std::size_t i, FileOutcome& outcome) {
        // The table keeps views: ids of records live as long as the scan, read ones are kept.
        const std::string_view id = outcome.record ? std::string_view(outcome.record->note_id)
                                                   : std::string_view(read_ids_.emplace_back(outcome.note_id));
        const auto [best, first] = best_.try_emplace(id, Holder{i});
        const bool holds = first || holds_id_before(path_of(i), path_of(best->second.entry), id);
        if (holds && outcome.row) {
            try {
                // In a full rebuild the tables start empty: only an id met before has rows.
                writer.write(*outcome.row, !full_ || !first);
            } catch (const AppError& e) {
                if (first) best_.erase(best);
                outcome.line = "Skipping " + shown(i) + ": index error: " + e.text();
                outcome.note_id.clear();
                outcome.stamp.reset();
                return;
            }
        }
        note_holder(best, first, holds, i, outcome.row.has_value());
    }

    // Notes the outcome of file i's claim to the id of `best`: either it holds the id now
    // and the file that held it before is left out, or it is left out itself.
    void note_holder(HolderTable::iterator best, bool first, bool holds, std::size_t i, bool row_written) {
        if (!holds) {
            left_out_.emplace_back(entries_[i].name, best->first);
            return;
        }
        if (!first) left_out_.emplace_back(entries_[best->second.entry].name, best->first);
        best->second = {i, row_written, false};
    }

    void record(const std::string& name, const FileStamp& stamp, const std::string& note_id, const std::string& line) {
        Statement& insert = db_.cached(
            "INSERT OR REPLACE INTO note_files (name, size, modified_ns, changed_ns, inode, checked_ns, note_id, "
            "problem) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
        insert.bind_static_blob(1, name)
            .bind(2, stamp.size)
            .bind(3, stamp.modified_ns)
            .bind(4, stamp.changed_ns)
            .bind(5, static_cast<std::int64_t>(stamp.inode))
            .bind(6, checked_ns_);
        if (note_id.empty())
            insert.bind_null(7);
        else
            insert.bind_static(7, note_id);
        if (line.empty())
            insert.bind_null(8);
        else
            insert.bind_static(8, line);
        insert.run();
    }

    // After a scan that took unchanged files from their records: every id's row must come
    // from the file that holds it now, and ids that no file holds lose their rows. A row
    // whose file is unchanged and still holds its id is left as it is.
    void settle_rows(NoteRowWriter& writer) {
        std::vector<std::string> gone;
        std::vector<const HolderTable::value_type*> to_read;
        {
            Statement rows(db_, "SELECT id, path FROM notes");
            while (rows.step()) {
                const std::string_view id = rows.view(0);
                const auto holder = best_.find(id);
                if (holder == best_.end()) {
                    gone.emplace_back(id);
                    continue;
                }
                holder->second.has_row = true;
                if (!holder->second.row_written && !is_shown_path(rows.view(1), holder->second.entry))
                    to_read.push_back(&*holder);
            }
        }
        for (const auto& holder : best_)
            if (!holder.second.row_written && !holder.second.has_row) to_read.push_back(&holder);
        for (const std::string& id : gone) writer.remove(id);
        for (const auto* holder : to_read) {
            // Its row came from another file, or it has none: read the file again.
            const std::size_t i = holder->second.entry;
            const FileOutcome again = read_note_file_outcome(path_of(i), shown(i));
            ++files_read_;
            if (again.row && again.note_id == holder->first)
                writer.write(*again.row, true);
            else
                writer.remove(std::string(holder->first));  // changed meanwhile; the next start sees it
        }
        changed_ = changed_ || !gone.empty() || !to_read.empty();
    }

    void forget_missing_files() {
        for (const auto& record : records_.all()) {
            if (record.seen) continue;
            db_.cached("DELETE FROM note_files WHERE name = ?1").bind_static_blob(1, record.name).run();
            changed_ = true;
        }
    }

    Database& db_;
    const fs::path& notes_dir_;
    const std::string shown_prefix_;
    const bool full_;
    std::int64_t checked_ns_ = 0;
    std::vector<NoteFileEntry> entries_;
    FileRecords records_;
    std::vector<const FileRecord*> record_of_;                   // each entry's record, in a scan that keeps them
    HolderTable best_;                                           // id -> the file holding it so far
    std::deque<std::string> read_ids_;                           // the ids of files read, for best_
    std::vector<std::pair<std::size_t, std::string>> lines_;     // entry -> its line
    std::vector<std::pair<std::string, std::string>> left_out_;  // file name, id another file holds
    std::size_t files_read_ = 0;
    bool changed_ = false;  // anything written: the kept state is brought up to date
};

bool can_refresh(Database& db, const fs::path& notes_dir) {
    const auto state = load_state(db);
    auto value = [&](std::string_view key) -> std::string_view {
        const auto found = state.find(key);
        return found == state.end() ? std::string_view() : std::string_view(found->second);
    };
    if (value("format") != kIndexFormat || value("folder") != notes_dir.native()) return false;
    // A clock set back since the last scan makes every time comparison doubtful.
    try {
        return std::stoll(std::string(value("checked_ns"))) <= now_ns();
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

std::size_t rebuild_index(Database& db, const std::filesystem::path& notes_dir) {
    return rebuild_index(db, notes_dir, std::cerr);
}

std::size_t rebuild_index(Database& db, const std::filesystem::path& notes_dir, std::ostream& err) {
    return FolderScan(db, notes_dir, true).run(err).indexed;
}

IndexScanReport refresh_index(Database& db, const std::filesystem::path& notes_dir, std::ostream& err) {
    return FolderScan(db, notes_dir, !can_refresh(db, notes_dir)).run(err);
}

}  // namespace duzarer
