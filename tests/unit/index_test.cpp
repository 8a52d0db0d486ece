/*
 * Unit tests for the SQLite notes index: opening and migrating the database, writing and removing
 * note rows with their tag rows, reading summaries, normalizing timestamps, and rebuilding the
 * index from a notes folder. The helpers write raw files, build minimal Note values, run
 * single-value count queries, and list the schema or the notes columns for comparison. Each test
 * makes its own TempDir, so databases and folders never leak between tests. Rebuild tests check
 * three things together: the returned count, the lines written to the error stream, and the rows
 * and search results left behind.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "core/app_error.h"
#include "core/files.h"
#include "notes/index.h"
#include "notes/note_format.h"
#include "notes/query.h"
#include "support/temp_dir.h"

namespace duzarer::testing {
namespace {

namespace fs = std::filesystem;

// Binary mode writes the bytes unchanged, with no newline translation. The temporary stream is
// flushed and closed at the end of the statement, so the file is complete before the next line
// runs.
void write_text(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Sets only id, title, tags and a path derived from the id, so "n1" gives "/notes/n1.md". Every
// other meta field keeps its default.
Note make_note(const std::string& id, const std::string& title, std::vector<std::string> tags = {}) {
    Note note;
    note.meta.id = id;
    note.meta.title = title;
    note.meta.tags = std::move(tags);
    note.path = "/notes/" + id + ".md";
    return note;
}

// Expects the query to return exactly one row and returns its first column as an integer. A
// missing row is only a non-fatal failure, and column 0 is still read afterwards.
std::int64_t count(Database& db, const std::string& sql) {
    Statement s(db, sql);
    EXPECT_TRUE(s.step());
    return s.integer(0);
}

// Every table and index with its statement, in name order.
std::string schema(Database& db) {
    std::string text;
    Statement s(db, "SELECT name, sql FROM sqlite_master ORDER BY name");
    while (s.step()) text += s.text(0) + ": " + s.text(1) + "\n";
    return text;
}
// Lets a freshly opened Database be passed inline, as when comparing against a brand-new index
// file. It delegates to the lvalue overload.
std::string schema(Database&& db) { return schema(db); }

std::vector<std::string> column_names(Database& db) {
    std::vector<std::string> names;
    Statement s(db, "SELECT name FROM pragma_table_info('notes')");
    while (s.step()) names.push_back(s.text(0));
    return names;
}

TEST(OpenIndex, AddsMissingColumnsToAnOldDatabaseAndLeavesACurrentOneAlone) {
    TempDir dir;
    const auto path = dir.path() / "index.sqlite";
    {
        // Builds an older notes table that lacks favorite, pinned, position, kind and folder, plus
        // one row, so open_index must migrate existing data rather than create a fresh table.
        Database old = Database::open(path);
        old.exec(
            "CREATE TABLE notes (id TEXT PRIMARY KEY, path TEXT NOT NULL, title TEXT NOT NULL, title_lower TEXT NOT "
            "NULL, subject TEXT NOT NULL DEFAULT '', subject_lower TEXT NOT NULL DEFAULT '', tags_json TEXT NOT NULL "
            "DEFAULT '[]', language TEXT NOT NULL DEFAULT 'en', font TEXT NOT NULL DEFAULT 'Inter', created_at TEXT "
            "NOT NULL DEFAULT '', updated_at TEXT NOT NULL DEFAULT '');"
            "INSERT INTO notes (id, path, title, title_lower) VALUES ('old', '/n/old.md', 'Old', 'old');");
    }
    {
        Database db = open_index(path);
        const auto names = column_names(db);
        // Streaming the column name into the failure message shows which added column is missing.
        for (const char* column : {"favorite", "pinned", "position", "kind", "folder"})
            EXPECT_NE(std::find(names.begin(), names.end(), column), names.end()) << column;
        EXPECT_EQ(count(db, "SELECT count(*) FROM sqlite_master WHERE name = 'idx_notes_folder'"), 1);
        // The pre-existing row must take favorite 0 and folder '' from the defaults of the added
        // columns.
        EXPECT_EQ(count(db, "SELECT count(*) FROM notes WHERE id = 'old' AND favorite = 0 AND folder = ''"), 1);
        // Besides migrating, open_index is expected to switch the journal to WAL and turn foreign
        // keys on.
        Statement mode(db, "PRAGMA journal_mode");
        ASSERT_TRUE(mode.step());
        EXPECT_EQ(mode.text(0), "wal");
        EXPECT_EQ(count(db, "PRAGMA foreign_keys"), 1);
    }
    Database again = open_index(path);  // a current database: nothing to add, nothing fails
    // The old table's 11 columns plus the 5 added ones make 16. Reopening must neither duplicate
    // columns nor fail.
    EXPECT_EQ(column_names(again).size(), 16u);
}

TEST(UpsertNote, WritesTheRowAndReplacesTagRows) {
    TempDir dir;
    Database db = open_index(dir.path() / "i.sqlite");
    // The title mixes escaped UTF-8 bytes with ß. The tags carry surrounding spaces and an empty
    // entry.
    Note note = make_note("n1",
                          "\xC3\x9C"
                          "BER Straße",
                          {" A ", "", "b"});
    note.meta.subject = "ΣΟΦΙΑ";
    note.meta.created_at = "2025-03-01T10:30:05.250+01:00";
    note.meta.updated_at = "yesterday";
    note.meta.favorite = true;
    note.meta.position = 3;
    upsert_note(db, note);

    Statement row(db,
                  "SELECT title_lower, subject_lower, tags_json, created_at, updated_at, favorite, position "
                  "FROM notes WHERE id = 'n1'");
    ASSERT_TRUE(row.step());
    // Lowering changes the escaped letter and the ASCII letters but leaves ß as written.
    EXPECT_EQ(row.text(0),
              "\xC3\xBC"
              "ber straße");
    EXPECT_EQ(row.text(1), "σοφια");  // full mapping, final sigma included
    // tags_json stores the tag list exactly as given, including spaces and the empty string.
    EXPECT_EQ(row.text(2), R"([" A ","","b"])");
    // created_at is normalized to UTC: 10:30:05 at +01:00 becomes 09:30:05Z, and the fraction is
    // dropped. "yesterday" is not a timestamp, so updated_at keeps it as written.
    EXPECT_EQ(row.text(3), "2025-03-01T09:30:05Z");
    EXPECT_EQ(row.text(4), "yesterday");
    EXPECT_EQ(row.integer(5), 1);
    EXPECT_EQ(row.integer(6), 3);

    // Tag rows are trimmed, empty tags are dropped, and each row carries a lowercase copy.
    // Ordering by rowid checks that rows follow the order of the tag list.
    Statement tags(db, "SELECT tag, tag_lower FROM note_tags WHERE note_id = 'n1' ORDER BY rowid");
    ASSERT_TRUE(tags.step());
    EXPECT_EQ(tags.text(0), "A");
    EXPECT_EQ(tags.text(1), "a");
    ASSERT_TRUE(tags.step());
    EXPECT_EQ(tags.text(0), "b");
    EXPECT_FALSE(tags.step());

    // Upserting the same id replaces the row in place and replaces its tag rows instead of
    // appending, leaving one notes row and one tag row.
    note.meta.title = "Second";
    note.meta.tags = {"c"};
    upsert_note(db, note);
    EXPECT_EQ(count(db, "SELECT count(*) FROM notes"), 1);
    EXPECT_EQ(count(db, "SELECT count(*) FROM notes WHERE title = 'Second'"), 1);
    EXPECT_EQ(count(db, "SELECT count(*) FROM note_tags WHERE note_id = 'n1' AND tag = 'c'"), 1);
    EXPECT_EQ(count(db, "SELECT count(*) FROM note_tags"), 1);

    // An id that was never indexed is removed without error. Removal also deletes the note's tag
    // rows.
    remove_note_from_index(db, "n1");
    remove_note_from_index(db, "never-indexed");
    EXPECT_EQ(count(db, "SELECT count(*) FROM notes"), 0);
    EXPECT_EQ(count(db, "SELECT count(*) FROM note_tags"), 0);
}

TEST(ReadSummary, UndecodableTagsGiveAnEmptyList) {
    TempDir dir;
    Database db = open_index(dir.path() / "i.sqlite");
    upsert_note(db, make_note("a", "A", {"x", "y"}));
    upsert_note(db, make_note("b", "B", {"x"}));
    // Corrupts the stored tags for note b only, so a and b can be compared.
    db.exec("UPDATE notes SET tags_json = 'not json' WHERE id = 'b'");
    // read_summary reads columns by position, so the SELECT must use kSummaryColumns in its given
    // order.
    Statement s(db, std::string("SELECT ") + kSummaryColumns + " FROM notes ORDER BY id");
    ASSERT_TRUE(s.step());
    const NoteSummary a = read_summary(s);
    EXPECT_EQ(a.tags, (std::vector<std::string>{"x", "y"}));
    EXPECT_EQ(a.path, "/notes/a.md");
    ASSERT_TRUE(s.step());
    // Undecodable JSON yields an empty tag list rather than an exception, and reading continues.
    EXPECT_TRUE(read_summary(s).tags.empty());
}

TEST(NormalizeTimestamp, OffsetsFractionsAndNonDates) {
    // Offsets are applied and fractions dropped; surrounding spaces are trimmed, lowercase t and z
    // are accepted, and a space may separate date and time. A -02:30 offset on 23:30 rolls over to
    // 02:00 the next day, and -00:01 on 23:59:59 crosses into the next year. Any input that does
    // not parse fully is returned untouched, spaces and all: no offset, date only, an empty
    // fraction, hour 24, a one-digit offset hour, plain text or an empty string.
    const std::pair<std::string, std::string> cases[] = {
        {"2025-03-01T10:30:05.250+01:00", "2025-03-01T09:30:05Z"},
        {"2025-03-01T09:30:05Z", "2025-03-01T09:30:05Z"},
        {"  2025-03-01t09:30:05z ", "2025-03-01T09:30:05Z"},
        {"2025-03-01 23:30:00-02:30", "2025-03-02T02:00:00Z"},
        {"2024-12-31T23:59:59.999999999-00:01", "2025-01-01T00:00:59Z"},
        {"2024-02-29T00:00:00Z", "2024-02-29T00:00:00Z"},
        {"2025-02-29T00:00:00Z", "2025-02-29T00:00:00Z"},  // no such day: unchanged
        {"2025-03-01T09:30:05", "2025-03-01T09:30:05"},    // no offset
        {"2025-03-01", "2025-03-01"},
        {"2025-03-01T09:30:05.Z", "2025-03-01T09:30:05.Z"},
        {"2025-03-01T24:00:00Z", "2025-03-01T24:00:00Z"},
        {"2025-03-01T09:30:05+1:00", "2025-03-01T09:30:05+1:00"},
        {"yesterday", "yesterday"},
        {" yesterday ", " yesterday "},
        {"", ""},
    };
    // Streaming the input names the failing case.
    for (const auto& [in, out] : cases) EXPECT_EQ(normalize_timestamp(in), out) << in;
}

TEST(RebuildIndex, IndexesValidNotesAndNamesTheOnesItSkips) {
    TempDir dir;
    const auto notes = dir.path() / "notes";
    fs::create_directories(notes / "assets");
    // Only a.md and x.md should be indexed. b.MD, notes.txt, the file named just ".md",
    // assets/d.md in a subfolder and the symlink c.md are all passed over without any error line.
    write_text(notes / "a.md", "---\nid: a\ntitle: A\n---\n");
    write_text(notes / "b.MD", "---\nid: b\n---\n");
    write_text(notes / "notes.txt", "---\nid: t\n---\n");
    write_text(notes / ".md", "---\nid: hidden\n---\n");
    write_text(notes / "assets" / "d.md", "---\nid: d\n---\n");
    fs::create_symlink(notes / "a.md", notes / "c.md");
    write_text(notes / "broken.md", "no header at all\n");
    write_text(notes / "noid.md", "---\ntitle: Nobody\nid: '  '\n---\n");
    write_text(notes / "latin1.md", "---\nid: l\ntitle: caf\xE9\n---\n");
    write_text(notes / "x.md", "---\nid: y\ntitle: Named differently\n---\n");

    Database db = open_index(dir.path() / "i.sqlite");
    // No file holds this row, so the rebuild must drop it.
    upsert_note(db, make_note("stale", "Stale"));
    std::ostringstream err;
    // The return value counts the notes indexed: a and y.
    EXPECT_EQ(rebuild_index(db, notes, err), 2u);

    const std::string p = notes.string();
    const std::string lines = err.str();
    // Invalid notes give "Skipping <path>: <reason>" and unreadable files give "Cannot read
    // <path>: ...". Each line uses the full path.
    EXPECT_NE(lines.find("Skipping " + p + "/broken.md: Invalid note: missing opening '---' frontmatter delimiter.\n"),
              std::string::npos)
        << lines;
    EXPECT_NE(lines.find("Skipping " + p + "/noid.md: note has no id.\n"), std::string::npos) << lines;
    EXPECT_NE(lines.find("Cannot read " + p + "/latin1.md: File system error: "), std::string::npos) << lines;
    // Exactly three lines, which proves that the ignored files print nothing.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 3) << lines;

    EXPECT_EQ(count(db, "SELECT count(*) FROM notes WHERE id IN ('a', 'y')"), 2);
    // The id comes from the frontmatter, not from the file name, while path records the file that
    // was actually read.
    Statement y(db, "SELECT path FROM notes WHERE id = 'y'");
    ASSERT_TRUE(y.step());
    EXPECT_EQ(y.text(0), p + "/x.md");
    // Searches see the rebuilt rows only.
    EXPECT_TRUE(query_notes(db, "stale", {}, {}).empty());
    // Search ignores case and matches title text.
    ASSERT_EQ(query_notes(db, "DIFFERENTLY", {}, {}).size(), 1u);
}

TEST(RebuildIndex, CreatesAMissingFolderAndKeepsTheOldRowsWhenItFails) {
    TempDir dir;
    Database db = open_index(dir.path() / "i.sqlite");
    std::ostringstream err;
    // A missing folder is created, parents included, and yields zero notes.
    EXPECT_EQ(rebuild_index(db, dir.path() / "new" / "notes", err), 0u);
    EXPECT_TRUE(fs::is_directory(dir.path() / "new" / "notes"));

    upsert_note(db, make_note("kept", "Kept"));
    const auto not_a_folder = dir.path() / "file";
    // A regular file sits where a folder is expected.
    write_text(not_a_folder, "x");
    try {
        rebuild_index(db, not_a_folder, err);
        FAIL() << "rebuilt from a file";
    } catch (const AppError& e) {
        // The failure surfaces as an AppError of kind Io.
        EXPECT_EQ(e.kind(), ErrorKind::Io);
    }
    // The failed rebuild leaves existing rows in place. The schema still matches a fresh index, so
    // no table is left dropped or half built.
    EXPECT_EQ(count(db, "SELECT count(*) FROM notes WHERE id = 'kept'"), 1);
    EXPECT_EQ(schema(db), schema(open_index(dir.path() / "fresh.sqlite")));
    // The connection is usable afterwards: no transaction was left open.
    EXPECT_EQ(rebuild_index(db, dir.path() / "new" / "notes", err), 0u);
    EXPECT_EQ(schema(db), schema(open_index(dir.path() / "fresh.sqlite")));
}

TEST(RebuildIndex, OneFilePerIdAndTheFileNamedAfterTheIdWins) {
    TempDir dir;
    const auto notes = dir.path() / "notes";
    fs::create_directories(notes);
    // Copies of plan.md as a file manager and sync tools make them, on both sides of its
    // name in any listing order; and two copies of a note whose own file is gone.
    write_text(notes / "plan.md", "---\nid: plan\ntitle: Plan\ntags: [kept]\n---\nthe edit\n");
    // Three same-id copies whose names sort both before and after plan.md, so the winner cannot
    // depend on listing order.
    for (const char* copy : {"plan (copy).md", "a plan.md", "zz plan (conflict).md"})
        write_text(notes / copy, "---\nid: plan\ntitle: Old plan\ntags: [stale, older]\n---\nold text\n");
    // Two files share the id orphan and neither is named after it. Here a.md is expected to win
    // over b.md.
    write_text(notes / "b.md", "---\nid: orphan\ntitle: B\n---\n");
    write_text(notes / "a.md", "---\nid: orphan\ntitle: A\n---\n");
    // Snapshot used later to confirm that the skipped copies are never modified.
    const auto before = read_file(notes / "plan (copy).md");

    Database db = open_index(dir.path() / "i.sqlite");
    std::ostringstream err;
    EXPECT_EQ(rebuild_index(db, notes, err), 2u);
    EXPECT_EQ(count(db, "SELECT count(*) FROM notes"), 2);
    Statement plan(db, "SELECT path, title FROM notes WHERE id = 'plan'");
    ASSERT_TRUE(plan.step());
    EXPECT_EQ(plan.text(0), (notes / "plan.md").string());
    EXPECT_EQ(plan.text(1), "Plan");
    Statement orphan(db, "SELECT path FROM notes WHERE id = 'orphan'");
    ASSERT_TRUE(orphan.step());
    EXPECT_EQ(orphan.text(0), (notes / "a.md").string());
    // Tags and searches follow the file that holds the id.
    EXPECT_EQ(count(db, "SELECT count(*) FROM note_tags"), 1);
    // Tags and titles from the losing copies must not be searchable.
    EXPECT_EQ(query_notes(db, "", {"stale"}, {}).size(), 0u);
    EXPECT_EQ(query_notes(db, "old plan", {}, {}).size(), 0u);
    EXPECT_EQ(query_notes(db, "", {"kept"}, {}).size(), 1u);

    // One line per file left out, naming it and the holder; the copies are not touched.
    const std::string lines = err.str();
    // Four lines in total: the three plan copies plus b.md.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 4) << lines;
    for (const char* copy : {"plan (copy).md", "a plan.md", "zz plan (conflict).md"}) {
        const std::string line =
            "Skipping " + (notes / copy).string() + ": " + (notes / "plan.md").string() + " has the same id.\n";
        EXPECT_NE(lines.find(line), std::string::npos) << lines;
        EXPECT_EQ(read_file(notes / copy), before);
    }
    EXPECT_NE(
        lines.find("Skipping " + (notes / "b.md").string() + ": " + (notes / "a.md").string() + " has the same id.\n"),
        std::string::npos)
        << lines;
}

TEST(RebuildIndex, LeavesOutNotesWhoseFileNameIsNotUtf8) {
    TempDir dir;
    const auto notes = dir.path() / "notes";
    fs::create_directories(notes);
    // The name holds a byte that is not valid UTF-8.
    write_text(notes / "caf\xE9.md", "---\nid: cafe\ntitle: Caf\xC3\xA9\n---\n");
    write_text(notes / "ok.md", "---\nid: ok\n---\n");
    Database db = open_index(dir.path() / "i.sqlite");
    std::ostringstream err;
    EXPECT_EQ(rebuild_index(db, notes, err), 1u);
    EXPECT_EQ(count(db, "SELECT count(*) FROM notes WHERE id = 'ok'"), 1);
    // The printed path shows U+FFFD in place of the bad byte, and the note is skipped whatever its
    // contents.
    EXPECT_EQ(err.str(), "Skipping " + notes.string() +
                             "/caf\uFFFD.md: the file name is not valid UTF-8; rename the file to open it.\n");
}

}  // namespace
}  // namespace duzarer::testing
