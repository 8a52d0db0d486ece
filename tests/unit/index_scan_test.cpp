// The start-up scan against the full rebuild: whatever happens to the notes folder between
// two starts, the rows and the printed lines must be what a full rebuild gives.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <random>
#include <sstream>

#include "core/app_error.h"
#include "core/files.h"
#include "notes/index.h"
#include "notes/links.h"
#include "notes/note_format.h"
#include "notes/note_ops.h"
#include "notes/organisation.h"
#include "notes/search_table.h"
#include "support/notes_state.h"
#include "trash/trash.h"

namespace duzarer::testing {
namespace {

namespace fs = std::filesystem;

// A view of the full-text table's terms, per column, with the number of notes holding each.
void open_text_terms(Database& db) {
    // fts5vocab views over the two full-text tables. The col type gives a row per term and column,
    // the row type a row per term. They sit in the temp schema, so they never enter the stored
    // index.
    db.exec("CREATE VIRTUAL TABLE IF NOT EXISTS temp.note_text_terms USING fts5vocab(main, note_text, col)");
    db.exec("CREATE VIRTUAL TABLE IF NOT EXISTS temp.note_title_terms USING fts5vocab(main, note_title, row)");
}

// Every row the index answers from, in a fixed order, as text.
std::string dump(Database& db) {
    fill_search_table_once(db);
    open_text_terms(db);
    // The full-text indexes hold exactly the words of the rows they read from.
    db.exec(
        "INSERT INTO note_text (note_text, rank) VALUES ('integrity-check', 1); "
        "INSERT INTO note_title (note_title, rank) VALUES ('integrity-check', 1);");
    // Each query's rows are printed under its SQL, so a mismatch names the table. The fixed ORDER
    // BY clauses make two dumps comparable as plain strings.
    const char* queries[] = {
        "SELECT * FROM notes ORDER BY id",
        "SELECT note_id, tag, tag_lower FROM note_tags ORDER BY note_id, rowid",
        "SELECT * FROM note_refs ORDER BY note_id",
        "SELECT * FROM note_links ORDER BY target, note_id",
        // Every summary and graph row must belong to a note, and hold what that note's files give.
        "SELECT count(*) FROM note_summaries",
        "SELECT n.id, g.favorite, g.updated_at, g.title, g.summary FROM note_summaries g JOIN notes n "
        "ON n.rowid = g.note ORDER BY n.id",
        "SELECT count(*) FROM note_graph",
        "SELECT n.id, g.favorite, g.updated_at, g.title, g.node FROM note_graph g JOIN notes n ON n.rowid = g.note "
        "ORDER BY n.id",
        // Every search row must belong to a note.
        "SELECT count(*) FROM search.note_search",
        "SELECT n.id, s.title_text, s.subject_text, hex(s.tag_texts) FROM search.note_search s JOIN notes n "
        "ON n.rowid = s.note ORDER BY n.id",
        // Every full-text row must belong to a note: the count catches rows left behind.
        "SELECT count(*) FROM note_text",
        "SELECT n.id, t.title, t.body FROM note_text t JOIN notes n ON n.rowid = t.rowid ORDER BY n.id",
        // What the words index holds, not only what it stores.
        "SELECT term, col, doc FROM note_text_terms ORDER BY term, col",
        "SELECT count(*) FROM note_title",
        "SELECT n.id, t.title FROM note_title t JOIN notes n ON n.rowid = t.rowid ORDER BY n.id",
        "SELECT term, doc FROM note_title_terms ORDER BY term",
    };
    std::string out;
    for (const char* sql : queries) {
        Statement s(db, sql);
        out += std::string("== ") + sql + "\n";
        while (s.step()) {
            // NULL is spelled out so that it differs from an empty text.
            for (int c = 0; c < s.column_count(); ++c) out += (s.is_null(c) ? "NULL" : s.text(c)) + " | ";
            out += "\n";
        }
    }
    return out;
}

// What a full rebuild gives: how many notes it indexed, the lines it printed to its error stream,
// and the dump of its rows.
struct Rebuilt {
    std::size_t indexed;
    std::string lines;
    std::string rows;
};

// A full rebuild into a fresh index, kept in memory.
Rebuilt full_rebuild(const fs::path& notes_dir) {
    // An in-memory database starts empty, so nothing from an earlier run can reach the expected
    // rows.
    Database db = open_index(":memory:");
    open_text_terms(db);
    std::ostringstream err;
    const std::size_t indexed = rebuild_index(db, notes_dir, err);
    return {indexed, err.str(), dump(db)};
}

// Changes made to the folder between starts, by other programs and by the app itself.
class FolderChanges {
public:
    // A fixed seed makes every round repeatable, so a failure can be replayed from the seed and
    // round in its message.
    FolderChanges(NotesState& s, unsigned seed) : s_(s), random_(seed) {}

    void one_change() {
        // Fourteen kinds of change, with writing a fresh or reused note twice as likely as each
        // other kind. Cases 0 to 9 change files as other programs would, and 10 to 13 go through
        // the app's commands.
        switch (pick(14)) {
            case 0:
            case 1:
                write_note(fresh_or_known_id(), random_name_or_own());
                break;
            case 2:
                edit_body();
                break;
            case 3:
                edit_header();
                break;
            case 4:
                remove_file();
                break;
            case 5:
                rename_file();
                break;
            case 6:
                corrupt_file();
                break;
            case 7:
                copy_file();
                break;
            case 8:
                touch_file();
                break;
            case 9:
                odd_entry();
                break;
            case 10:
                app_save();
                break;
            case 11:
                app_delete();
                break;
            case 12:
                app_restore();
                break;
            case 13:
                app_favorite();
                break;
        }
    }

    // Only what the app's own commands do, each keeping the index in step by itself.
    void one_app_change() {
        switch (pick(5)) {
            case 0:
            case 1:
                app_save();
                break;
            case 2:
                app_delete();
                break;
            case 3:
                app_restore();
                break;
            case 4:
                app_rename();
                break;
        }
    }

private:
    // Uniform over 0 to n-1. Every call site passes at least 1, since callers check for empty
    // lists first.
    std::size_t pick(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_); }
    bool chance(int percent) { return static_cast<int>(pick(100)) < percent; }
    const fs::path& dir() const { return s_.state.notes_dir; }

    // is_regular_file follows links, so symlinks are excluded separately. Sorting makes the random
    // pick independent of directory order.
    std::vector<fs::path> note_files() const {
        std::vector<fs::path> files;
        for (const auto& e : fs::directory_iterator(dir()))
            if (e.is_regular_file() && !e.is_symlink() && e.path().extension() == ".md") files.push_back(e.path());
        std::sort(files.begin(), files.end());
        return files;
    }
    std::optional<fs::path> any_file() {
        const auto files = note_files();
        if (files.empty()) return std::nullopt;
        return files[pick(files.size())];
    }

    std::string fresh_or_known_id() {
        // One time in five a known id is reused, leaving two files that claim the same id.
        if (!ids_.empty() && chance(20)) return ids_[pick(ids_.size())];  // a second file for an id
        ids_.push_back("n" + std::to_string(next_id_++));
        return ids_.back();
    }
    // Empty means the file is named after its id. Otherwise one of 30 shared names is used, so
    // unrelated notes also overwrite each other.
    std::string random_name_or_own() { return chance(20) ? "other-" + std::to_string(pick(30)) : ""; }

    // Every write of the test leaves a modification time of its own, so that a change is seen
    // however quickly it follows the scan.
    // Written beside and renamed over, as editors and sync tools do; not flushed to disk,
    // which the test does not need.
    void put(const fs::path& path, const std::string& text) {
        // The temporary name has no .md extension, so a half-written file is never taken for a
        // note.
        const fs::path temp = dir() / ".writing";
        std::ofstream(temp, std::ios::binary) << text;
        fs::rename(temp, path);
        stamp_uniquely(path);
    }
    void stamp_uniquely(const fs::path& path) {
        // Access and modification times are both set one second later than the previous stamp.
        // AT_SYMLINK_NOFOLLOW stamps a link itself, not its target.
        const timespec times[2] = {{1'600'000'000 + ++clock_, 0}, {1'600'000'000 + clock_, 0}};
        ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
    }

    std::string body() {
        static const char* pieces[] = {"Plain words. ",
                                       "## Heading\n",
                                       "![p](assets/p.png) ",
                                       "<img src=\"assets/q.jpg\"> ",
                                       "[web](https://x.org) ",
                                       "Straße café. ",
                                       "duzarer://n1. ",
                                       "- [ ] task\n",
                                       "\n```diagram\n{\"shapes\":[]}\n```\n",
                                       "| a | b |\n| --- | --- |\n| Zelle | \xEE\x80\x80x |\n"};
        std::string text;
        // Zero to five pieces, each perhaps followed by a link to a known id, so the link table
        // gets varied rows, links to gone notes included.
        for (std::size_t i = pick(6); i > 0; --i) {
            text += pieces[pick(std::size(pieces))];
            if (!ids_.empty() && chance(40)) text += "[l](duzarer://" + ids_[pick(ids_.size())] + ") ";
        }
        return text;
    }

    Frontmatter header(const std::string& id) {
        // Tags that differ only in case or surrounding blanks, an empty tag, and tags holding '#'
        // or ',' give the tag rows awkward input.
        static const char* tags[] = {"Exam", " exam ", "Physik", "ÜBER", "", "#x", "a,b"};
        Frontmatter f;
        f.id = id;
        f.title = chance(50) ? "Title " + id : "Ärger über " + std::to_string(pick(9));
        f.subject = chance(50) ? "Physics" : "";
        for (std::size_t i = pick(4); i > 0; --i) f.tags.push_back(tags[pick(std::size(tags))]);
        f.favorite = chance(20);
        f.created_at =
            chance(80) ? "2025-01-0" + std::to_string(1 + pick(9)) + "T10:00:00Z" : "2025-03-01T10:30:05+01:00";
        f.updated_at = f.created_at;
        if (chance(10)) f.kind = "folder";
        // A note may point at any known id as its folder, whether or not that note is a folder.
        if (chance(15) && !ids_.empty()) f.folder = ids_[pick(ids_.size())];
        return f;
    }

    void write_note(const std::string& id, const std::string& name) {
        put(dir() / ((name.empty() ? id : name) + ".md"), render_note(header(id), body()));
    }

    void edit_body() {
        if (const auto file = any_file()) {
            try {
                Note note = read_note_file(*file);
                put(*file, render_note(note.meta, body()));
            } catch (const AppError&) {
                put(*file, "---\nid: fixed-" + std::to_string(pick(5)) + "\n---\n" + body());
            }
        }
    }
    void edit_header() {
        if (const auto file = any_file()) {
            try {
                Note note = read_note_file(*file);
                put(*file, render_note(header(note.meta.id), note.body));
            } catch (const AppError&) {
            }
        }
    }
    void remove_file() {
        if (const auto file = any_file()) fs::remove(*file);
    }
    void rename_file() {
        const auto file = any_file();
        if (!file) return;
        const fs::path target =
            dir() /
            ((chance(50) && !ids_.empty() ? ids_[pick(ids_.size())] : "moved-" + std::to_string(pick(20))) + ".md");
        fs::rename(*file, target);  // keeps the inode and the times: only the change time moves
    }
    void corrupt_file() {
        // Headers the reader must refuse or cope with: none at all, an unclosed list, an invalid
        // UTF-8 byte, no id, a blank id, and the id key twice.
        static const char* texts[] = {"no header at all\n",
                                      "---\ntitle: [unclosed\n---\nbody\n",
                                      "---\nid: bad\ntitle: caf\xE9\n---\n",
                                      "---\ntitle: No id\n---\nbody\n",
                                      "---\nid: \"  \"\n---\n",
                                      "---\nid: dup\nid: dup\n---\n"};
        const auto file = any_file();
        // Seven times in ten an existing file is overwritten. Otherwise one of ten broken-N names
        // is written.
        put(file && chance(70) ? *file : dir() / ("broken-" + std::to_string(pick(10)) + ".md"),
            texts[pick(std::size(texts))]);
    }
    void copy_file() {
        if (const auto file = any_file()) {
            const fs::path copy = dir() / ("copy-" + std::to_string(pick(10)) + ".md");
            if (copy == *file) return;  // ids of saved pages vary between runs, so the picks do too
            // copy_file fails when the target exists under default options, so any earlier copy is
            // removed first.
            fs::remove(copy);
            fs::copy_file(*file, copy);
            stamp_uniquely(copy);
        }
    }
    void touch_file() {
        if (const auto file = any_file()) stamp_uniquely(*file);
    }
    void odd_entry() {
        // The error_code keeps a second attempt from throwing when the directory or link already
        // exists.
        std::error_code ignored;
        // Entries a scan must skip or handle: a directory named like a note, a name that is not
        // UTF-8, a link to a note, an upper-case extension, and a name that is only the extension.
        switch (pick(5)) {
            case 0:
                fs::create_directory(dir() / "folder.md", ignored);
                break;
            case 4:
                put(dir() / "caf\xE9.md", render_note(header("latin1"), ""));
                break;
            case 1:
                if (const auto file = any_file())
                    fs::create_symlink(*file, dir() / ("link-" + std::to_string(pick(3)) + ".md"), ignored);
                break;
            case 2:
                put(dir() / "upper.MD", render_note(header("upper"), ""));
                break;
            case 3:
                put(dir() / ".md", render_note(header("dot"), ""));
                break;
        }
    }

    void app_save() {
        NoteInput in;
        // Mostly saves over a known id. Without one the app makes an id, which is then remembered
        // for later picks.
        in.id = chance(70) && !ids_.empty() ? std::optional(ids_[pick(ids_.size())]) : std::nullopt;
        in.title = "Saved " + std::to_string(pick(100));
        in.tags = {"Saved", "exam"};
        in.body = body();
        try {
            const Note saved = save_note(s_.state, in).note;
            if (!in.id) ids_.push_back(saved.meta.id);
        } catch (const AppError&) {
        }
    }
    void app_delete() {
        if (ids_.empty()) return;
        const std::string id = ids_[pick(ids_.size())];
        try {
            delete_note(s_.state, id);
            // Only ids the app really moved to the bin become restore candidates. One id may be
            // listed more than once.
            deleted_.push_back(id);
        } catch (const AppError&) {
        }
    }
    void app_restore() {
        if (deleted_.empty()) return;
        const std::string id = deleted_[pick(deleted_.size())];
        try {
            s_.state.index->with(
                [&](Database& db) { return restore_trashed_note(db, s_.state.notes_dir, s_.state.trash_dir, id); });
        } catch (const AppError&) {
        }
    }
    void app_rename() {
        if (ids_.empty()) return;
        try {
            rename_note(s_.state, ids_[pick(ids_.size())], "Renamed " + std::to_string(pick(100)));
        } catch (const AppError&) {
        }
    }
    void app_favorite() {
        if (ids_.empty()) return;
        try {
            set_favorite(s_.state, ids_[pick(ids_.size())], chance(50));
        } catch (const AppError&) {
        }
    }

    NotesState& s_;
    std::mt19937 random_;
    // Grows with every fresh or app-made id and never shrinks, so removed and deleted ids stay
    // candidates.
    std::vector<std::string> ids_;
    std::vector<std::string> deleted_;
    int next_id_ = 0;
    // Only grows, so each stamp is later than every one before it.
    int clock_ = 0;
};

// Runs the start-up scan and keeps what it printed for comparison with a rebuild's output.
IndexScanReport refresh(NotesState& s, std::string& lines) {
    std::ostringstream err;
    const auto report = s.state.index->with([&](Database& db) { return refresh_index(db, s.state.notes_dir, err); });
    lines = err.str();
    // As if the files had then been left alone for a while: their stamps count as settled.
    s.state.index->with([](Database& db) { db.exec("UPDATE note_files SET checked_ns = checked_ns + 10000000000"); });
    return report;
}

TEST(IndexScan, EqualsAFullRebuildWhateverHappensBetweenStarts) {
    for (unsigned seed : {1u, 2u, 3u, 4u}) {
        NotesState s;
        FolderChanges changes(s, seed);
        std::size_t incremental_scans = 0;
        for (int round = 0; round < 25; ++round) {
            // The first round fills the folder with 30 changes. Later rounds make 1 to 6, so both
            // small and larger gaps between starts occur.
            const int count = round == 0 ? 30 : 1 + round % 6;
            for (int i = 0; i < count; ++i) changes.one_change();

            std::string lines;
            const IndexScanReport report = refresh(s, lines);
            // The expected rows come from rebuilding the same folder from scratch, so any row the
            // scan kept, missed or got wrong shows up as a text difference.
            const Rebuilt expected = full_rebuild(s.state.notes_dir);
            const std::string rows = s.state.index->with([](Database& db) { return dump(db); });
            ASSERT_EQ(report.indexed, expected.indexed) << "seed " << seed << " round " << round;
            ASSERT_EQ(lines, expected.lines) << "seed " << seed << " round " << round;
            ASSERT_EQ(rows, expected.rows) << "seed " << seed << " round " << round;
            if (!report.full) ++incremental_scans;

            // Started again with nothing changed: every file is taken from its record.
            const IndexScanReport again = refresh(s, lines);
            // Zero files read is what proves that the kept records were used.
            ASSERT_EQ(again.files_read, 0u) << "seed " << seed << " round " << round;
            ASSERT_EQ(lines, expected.lines) << "seed " << seed << " round " << round;
            ASSERT_EQ(s.state.index->with([](Database& db) { return dump(db); }), expected.rows)
                << "seed " << seed << " round " << round;
        }
        // Over 25 rounds, with only the first reading everything, at least 24 scans must be
        // incremental.
        EXPECT_GE(incremental_scans, 24u) << "seed " << seed;  // only the first start reads everything
    }
}

// No scan runs here, so each command must leave the index equal to a rebuild by itself.
TEST(IndexScan, EveryWriteOfTheAppKeepsTheKeptLinksEqualToTheFiles) {
    NotesState s;
    FolderChanges changes(s, 7);
    for (int step = 0; step < 60; ++step) {
        changes.one_app_change();
        const std::string rows = s.state.index->with([](Database& db) { return dump(db); });
        ASSERT_EQ(rows, full_rebuild(s.state.notes_dir).rows) << "step " << step;
    }
}

TEST(IndexScan, ReadsOnlyWhatChanged) {
    NotesState s;
    for (int i = 0; i < 20; ++i) {
        Frontmatter f;
        f.id = "n" + std::to_string(i);
        write_file_atomically(s.note_path(f.id), render_note(f, "duzarer://n0"));
    }
    std::string lines;
    EXPECT_TRUE(refresh(s, lines).full);  // nothing kept yet
    const IndexScanReport unchanged = refresh(s, lines);
    EXPECT_FALSE(unchanged.full);
    EXPECT_EQ(unchanged.files_read, 0u);
    // indexed counts every note known after the scan, not only those read.
    EXPECT_EQ(unchanged.indexed, 20u);

    Frontmatter f;
    f.id = "n3";
    f.title = "Changed";
    write_file_atomically(s.note_path("n3"), render_note(f, ""));
    fs::remove(s.note_path("n4"));
    const IndexScanReport changed = refresh(s, lines);
    // Only n3 is read. n4's removal is found without reading any file, leaving 19 notes.
    EXPECT_EQ(changed.files_read, 1u);
    EXPECT_EQ(changed.indexed, 19u);
    EXPECT_FALSE(s.is_indexed("n4"));
}

TEST(IndexScan, APageTheAppAddedAndAnotherProgramRemovedBetweenStartsLosesItsRow) {
    NotesState s;
    Frontmatter f;
    f.id = "kept";
    write_file_atomically(s.note_path(f.id), render_note(f, ""));
    std::string lines;
    refresh(s, lines);
    NoteInput in;
    in.title = "Added";
    const Note added = save_note(s.state, in).note;
    fs::remove(s.note_path(added.meta.id));  // while the app was closed: no scan saw the file

    const IndexScanReport report = refresh(s, lines);
    // The vanished file is noticed from the folder listing alone.
    EXPECT_EQ(report.files_read, 0u);
    EXPECT_EQ(report.indexed, 1u);
    EXPECT_FALSE(s.is_indexed(added.meta.id));
    EXPECT_EQ(s.state.index->with([](Database& db) { return dump(db); }), full_rebuild(s.state.notes_dir).rows);
}

TEST(IndexScan, FallsBackToAFullRebuildWhenTheKeptIndexIsInDoubt) {
    NotesState s;
    Frontmatter f;
    f.id = "a";
    write_file_atomically(s.note_path("a"), render_note(f, ""));
    std::string lines;
    refresh(s, lines);
    struct Case {
        const char* what;
        std::string sql;
    };
    // Each case spoils the kept state in index_state: the layout format, the time of the last
    // check, the folder, or everything at once.
    const Case cases[] = {
        {"another layout", "UPDATE index_state SET value = '1' WHERE key = 'format'"},
        {"a clock set back", "UPDATE index_state SET value = '9000000000000000000' WHERE key = 'checked_ns'"},
        {"another folder", "UPDATE index_state SET value = '/elsewhere' WHERE key = 'folder'"},
        {"nothing kept", "DELETE FROM index_state"},
    };
    for (const auto& c : cases) {
        s.state.index->with([&](Database& db) { db.exec(c.sql); });
        EXPECT_TRUE(refresh(s, lines).full) << c.what;
        EXPECT_FALSE(refresh(s, lines).full) << c.what;  // and the next start trusts it again
    }
}

TEST(IndexScan, AStampTakenRightAfterAChangeIsReadAgain) {
    NotesState s;
    Frontmatter f;
    f.id = "a";
    write_file_atomically(s.note_path("a"), render_note(f, ""));
    std::ostringstream err;
    // Called directly rather than through refresh, so the checked time is not aged, and the file's
    // stamp is still too close to it to be trusted.
    s.state.index->with([&](Database& db) { return refresh_index(db, s.state.notes_dir, err); });
    // The file changed within the same moment the scan looked at it: its stamp proves nothing.
    const auto again = s.state.index->with([&](Database& db) { return refresh_index(db, s.state.notes_dir, err); });
    EXPECT_EQ(again.files_read, 1u);
}

}  // namespace
}  // namespace duzarer::testing
