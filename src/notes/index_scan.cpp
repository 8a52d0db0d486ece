// Filling the index from the notes folder: the full rebuild, and the start-up scan that
// reads only the files that changed since the index was last brought up to date. Both run
// the same steps over the same listing, so that they give the same rows and print the same
// lines; the start-up scan merely takes unchanged files from what it noted of them before.

#include <algorithm>
#include <ctime>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/app_error.h"
#include "core/files.h"
#include "core/parallel.h"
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
constexpr std::string_view kIndexFormat = "2";
// A file changed this shortly before its stamp was taken may change again within the same
// tick of the file system's clock and keep its stamp, so such a stamp is not trusted.
constexpr std::int64_t kSettleNs = 2'000'000'000;
// Files are read on several threads: with a cold cache the disk serves many reads at once.
constexpr std::size_t kReaderThreads = 8;
constexpr std::size_t kBatchSize = 256;

std::int64_t now_ns() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// ---- The folder

struct NoteFileEntry {
    fs::path path;
    std::string name;   // the file name's bytes
    std::string shown;  // the path as text, for the rows and the printed lines
    std::optional<std::string> name_problem;  // the line for a name that can't be a note's
};

// The entries that may be note files (is_note_file_entry), in the order the file system
// lists them.
std::vector<NoteFileEntry> list_note_files(const fs::path& notes_dir) {
    std::error_code ec;
    fs::directory_iterator it(notes_dir, ec);
    if (ec) throw AppError::io(ec);
    std::vector<NoteFileEntry> entries;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) throw AppError::io(ec);
        if (!is_note_file_entry(*it)) continue;
        const fs::path& path = it->path();
        entries.push_back({path, path.filename().native(), path_to_text(path), unreadable_name_line(path)});
    }
    if (ec) throw AppError::io(ec);
    return entries;
}

// ---- What the last scan noted

struct FileRecord {
    FileStamp stamp;
    std::int64_t checked_ns = 0;
    std::string note_id;  // the id the file holds, or empty
    std::string problem;  // the line printed when it was left out, or empty
};

std::unordered_map<std::string, FileRecord> load_records(Database& db) {
    std::unordered_map<std::string, FileRecord> records;
    Statement select(db,
                     "SELECT name, size, modified_ns, changed_ns, inode, checked_ns, note_id, problem FROM note_files");
    while (select.step()) {
        FileRecord record;
        record.stamp = {select.integer(1), select.integer(2), select.integer(3),
                        static_cast<std::uint64_t>(select.integer(4))};
        record.checked_ns = select.integer(5);
        record.note_id = select.text(6);
        record.problem = select.text(7);
        records.emplace(select.text(0), std::move(record));
    }
    return records;
}

// The record still tells what the file holds: same stamp, and the stamp was settled when taken.
bool still_holds(const FileRecord& record, const FileStamp& stamp) {
    return record.stamp == stamp && record.stamp.changed_ns + kSettleNs <= record.checked_ns;
}

std::unordered_map<std::string, std::string> load_row_paths(Database& db) {
    std::unordered_map<std::string, std::string> paths;
    Statement select(db, "SELECT id, path FROM notes");
    while (select.step()) paths.emplace(select.text(0), select.text(1));
    return paths;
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
    bool present = false;             // a regular file when the scan looked
    bool unchanged = false;           // taken from its record, not read
    std::optional<FileStamp> stamp;   // what to record; none when it must be read again next time
    std::string note_id;              // the id it holds, when it is a note
    std::string line;                 // the line for a file left out
    std::optional<NoteRow> row;       // the note read now
};

// Reads and parses a note file, with the rebuild's rules for what is left out and how.
FileOutcome read_note_file_outcome(const NoteFileEntry& entry) {
    thread_local std::string buffer;
    FileOutcome out;
    out.present = true;
    FileStamp stamp;
    try {
        read_file_into(entry.path, buffer, &stamp);
    } catch (const AppError& e) {
        // Not recorded: a file that can't be read now may be readable at the next start.
        out.line = "Cannot read " + entry.shown + ": " + e.text();
        return out;
    }
    out.stamp = stamp;
    if (!is_valid_utf8(buffer)) {
        out.line = "Cannot read " + entry.shown + ": " + AppError::io("stream did not contain valid UTF-8").text();
        return out;
    }
    Note note;
    try {
        note = parse_note(buffer, entry.path);
    } catch (const AppError& e) {
        out.line = "Skipping " + entry.shown + ": " + e.text();
        return out;
    }
    if (is_blank(note.meta.id)) {
        out.line = "Skipping " + entry.shown + ": note has no id.";
        return out;
    }
    out.note_id = note.meta.id;
    out.row = make_note_row(std::move(note.meta), entry.shown, note.body);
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

// ---- The scan

class FolderScan {
public:
    FolderScan(Database& db, const fs::path& notes_dir, bool full) : db_(db), notes_dir_(notes_dir), full_(full) {}

    IndexScanReport run(std::ostream& err) {
        std::error_code ec;
        fs::create_directories(notes_dir_, ec);
        if (ec) throw AppError::io(ec);

        entries_ = list_note_files(notes_dir_);
        if (!full_) {
            records_ = load_records(db_);
            rows_before_ = load_row_paths(db_);
        }
        // Marked before anything changes, and committed on its own: a start that is cut short
        // leaves the mark, and the next start then rebuilds in full.
        set_state(db_, "scan", "running");

        std::optional<ForeignKeysOff> unchecked;
        if (full_) unchecked.emplace(db_);
        Transaction transaction(db_);
        if (full_) {
            clear_note_rows(db_);
            db_.exec("DELETE FROM note_files");
            mark_search_table_filled(db_);  // every row is written below
            drop_secondary_indexes(db_);
        }
        checked_ns_ = now_ns();
        NoteRowWriter writer(db_);
        produce_in_parallel_consume_in_order<FileOutcome>(
            entries_.size(), kReaderThreads, kBatchSize, [&](std::size_t i) { return look_at(entries_[i]); },
            [&](std::size_t i, FileOutcome&& outcome) { take(writer, i, std::move(outcome)); });
        const std::size_t indexed = settle_ids(writer);
        forget_missing_files();
        if (full_) create_secondary_indexes(db_);

        std::sort(lines_.begin(), lines_.end());
        for (const auto& [index, line] : lines_) err << line << '\n';
        for (const auto& line : taken_lines_) err << line << '\n';

        set_state(db_, "format", kIndexFormat);
        set_state(db_, "folder", notes_dir_.native());
        set_state(db_, "checked_ns", std::to_string(checked_ns_));
        set_state(db_, "scan", "done");
        transaction.commit();
        return {indexed, full_, files_read_};
    }

private:
    // On a reader thread: the file's outcome, from its record when it has not changed.
    FileOutcome look_at(const NoteFileEntry& entry) const {
        if (entry.name_problem) {
            FileOutcome out;
            out.present = true;
            out.unchanged = true;  // nothing to read or to record
            out.line = *entry.name_problem;
            return out;
        }
        if (!full_) {
            const auto stamp = stamp_file(entry.path);
            if (!stamp) return {};  // gone, or not a regular file after all
            const auto found = records_.find(entry.name);
            if (found != records_.end() && still_holds(found->second, *stamp)) {
                FileOutcome out;
                out.present = true;
                out.unchanged = true;
                out.note_id = found->second.note_id;
                out.line = found->second.problem;
                return out;
            }
        }
        return read_note_file_outcome(entry);
    }

    // On the scan's thread, in listing order. A note is written when it holds its id so far
    // (holds_id_before): in a folder without copies, every note once.
    void take(NoteRowWriter& writer, std::size_t i, FileOutcome&& outcome) {
        if (!outcome.present) return;
        present_.insert(entries_[i].name);
        if (!outcome.unchanged) ++files_read_;
        if (!outcome.note_id.empty()) {
            const std::string& id = outcome.note_id;
            const auto best = best_.find(id);
            const bool first = best == best_.end();
            const bool holds = first || holds_id_before(entries_[i].path, entries_[best->second].path, id);
            try {
                // In a full rebuild the tables start empty: only an id met before has rows.
                if (outcome.row && holds) writer.write(*outcome.row, !full_ || !first);
                if (outcome.row && holds) row_source_[id] = i;
                if (holds) best_[id] = i;
                holders_[id].push_back(i);
            } catch (const AppError& e) {
                outcome.line = "Skipping " + entries_[i].shown + ": index error: " + e.text();
                outcome.note_id.clear();
                outcome.stamp.reset();
            }
        }
        if (!outcome.line.empty()) lines_.emplace_back(i, outcome.line);
        if (outcome.unchanged) return;
        if (outcome.stamp)
            record(entries_[i].name, *outcome.stamp, outcome.note_id, outcome.line);
        else if (!full_)
            db_.cached("DELETE FROM note_files WHERE name = ?1").bind_static_blob(1, entries_[i].name).run();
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

    // Gives each id the row of the file that holds it, names the files left out because
    // another holds their id, and removes the rows of ids no file holds any more. Returns the
    // number of notes indexed: one per id.
    std::size_t settle_ids(NoteRowWriter& writer) {
        std::vector<std::pair<fs::path, std::string>> left_out;  // file, id
        for (const auto& [id, best] : best_) {
            const NoteFileEntry& holder = entries_[best];
            for (const std::size_t file : holders_.at(id))
                if (file != best) left_out.emplace_back(entries_[file].path, id);
            if (row_path(id) == holder.shown) continue;
            // Its row came from an earlier copy or from before the scan: read it again.
            FileOutcome again = read_note_file_outcome(holder);
            ++files_read_;
            if (again.row && again.note_id == id)
                writer.write(*again.row, true);
            else
                writer.remove(id);
        }
        for (const auto& [id, path] : rows_before_)
            if (!best_.contains(id)) writer.remove(id);
        std::sort(left_out.begin(), left_out.end());
        for (const auto& [file, id] : left_out)
            taken_lines_.push_back(id_taken_line(file, entries_[best_.at(id)].path));
        return best_.size();
    }

    // The file the id's row was last written from: in this scan, or before it.
    std::string_view row_path(const std::string& id) const {
        if (const auto written = row_source_.find(id); written != row_source_.end())
            return entries_[written->second].shown;
        if (const auto before = rows_before_.find(id); before != rows_before_.end()) return before->second;
        return {};
    }

    void forget_missing_files() {
        for (const auto& [name, record] : records_)
            if (!present_.contains(name))
                db_.cached("DELETE FROM note_files WHERE name = ?1").bind_static_blob(1, name).run();
    }

    Database& db_;
    const fs::path& notes_dir_;
    const bool full_;
    std::int64_t checked_ns_ = 0;
    std::vector<NoteFileEntry> entries_;
    std::unordered_map<std::string, FileRecord> records_;
    std::unordered_map<std::string, std::string> rows_before_;  // id -> path, before the scan
    std::unordered_set<std::string> present_;                   // names of the files looked at
    std::unordered_map<std::string, std::size_t> row_source_;             // id -> entry written in this scan
    std::unordered_map<std::string, std::size_t> best_;                   // id -> entry holding it so far
    std::unordered_map<std::string, std::vector<std::size_t>> holders_;  // id -> every entry with it
    std::vector<std::pair<std::size_t, std::string>> lines_;              // entry -> its line
    std::vector<std::string> taken_lines_;                                // files whose id another holds
    std::size_t files_read_ = 0;
};

bool can_refresh(Database& db, const fs::path& notes_dir) {
    const auto state = load_state(db);
    auto value = [&](std::string_view key) -> std::string_view {
        const auto found = state.find(key);
        return found == state.end() ? std::string_view() : std::string_view(found->second);
    };
    if (value("format") != kIndexFormat || value("folder") != notes_dir.native() || value("scan") != "done")
        return false;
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
