/*
 * Tests the note commands that save, rename and delete notes, and the recycle bin that deleted
 * notes go to. Everything runs against a NotesState fixture holding a notes folder, a bin folder
 * and an index. save_note trims and checks its input, fills unset fields from the stored note, and
 * writes the file and index row. delete_note moves a note, or a notebook with its pages, into the
 * bin, each with a tombstone. The tests check that replies match disk and index, that failures
 * leave them in step, and that bad ids are refused.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "commands/args.h"
#include "core/app_error.h"
#include "core/files.h"
#include "core/ids.h"
#include "notes/note_ops.h"
#include "notes/organisation.h"
#include "support/file_size_limit.h"
#include "support/notes_state.h"
#include "trash/trash.h"

namespace duzarer::testing {
namespace {

namespace fs = std::filesystem;

// Turns either error type into its message so cases compare plain text; '(no error)' marks a call
// that returned normally.
std::string error_text(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const AppError& e) {
        return e.text();
    } catch (const ArgumentError& e) {
        return e.message;
    }
    return "(no error)";
}

NoteInput input(const std::string& title, const std::optional<std::string>& id = std::nullopt) {
    NoteInput in;
    in.title = title;
    in.id = id;
    return in;
}

class NoteCommandsTest : public ::testing::Test {
protected:
    NotesState s;

    // Writes a note straight through put_note with the title 'Stored', without going through
    // save_note. The updated_at that later tests compare against comes from put_note.
    Note stored(const std::string& id, const std::string& kind, const std::string& folder,
                const std::string& subject = {}, std::vector<std::string> tags = {}, const std::string& body = {}) {
        Frontmatter meta;
        meta.id = id;
        meta.title = "Stored";
        meta.kind = kind;
        meta.folder = folder;
        meta.subject = subject;
        meta.tags = std::move(tags);
        return s.put_note(meta, body);
    }
};

// resolve_text_field trims non-blank input. When the input is blank, a no-break space included, it
// returns the stored value as is, or an empty string when there is none. clean_tags strips
// surrounding '#', '$' and white space and drops tags left empty. Of tags equal under full case
// folding it keeps the first, so 'STRASSE' goes as a repeat of 'Straße' and the lower-case Greek
// form goes as well.
TEST(NoteFields, ResolveTextFieldAndCleanTags) {
    EXPECT_EQ(resolve_text_field("  folder ", "x"), "folder");
    EXPECT_EQ(resolve_text_field(" \u00a0", std::string(" stored ")), " stored ");  // NBSP is white space
    EXPECT_EQ(resolve_text_field("", std::nullopt), "");

    EXPECT_EQ(clean_tags({" #Exam ", "exam", "$$", "Physics", "#physics"}),
              (std::vector<std::string>{"Exam", "Physics"}));
    EXPECT_EQ(clean_tags({"#$# spaced ", "Straße", "STRASSE", "", "ΣΊΣΥΦΟΣ", "σίσυφος"}),
              (std::vector<std::string>{"spaced", "Straße", "ΣΊΣΥΦΟΣ"}));
}

// Unknown keys are ignored and null counts as absent, and missing optional fields take defaults. A
// missing title, a tags list with a non-text item or a negative cursor throws an error naming the
// field and the save_note command.
TEST(NoteFields, InputDecodingIgnoresUnknownKeysAndRefusesWrongTypes) {
    const NoteInput in = note_input_from_json(
        Json::parse(R"({"title":"T","id":null,"pinned":true,"position":3,"cursor":7,"wrap":true,"subject":null})"));
    EXPECT_EQ(in.title, "T");
    EXPECT_FALSE(in.id);
    EXPECT_EQ(in.cursor, 7u);
    EXPECT_TRUE(in.wrap);
    EXPECT_EQ(in.language, "en");
    EXPECT_EQ(in.font, "Inter");

    EXPECT_EQ(error_text([] { note_input_from_json(Json::parse(R"({"body":"x"})")); }),
              "The argument 'input' of the command save_note is missing the field 'title'.");
    EXPECT_EQ(error_text([] { note_input_from_json(Json::parse(R"({"title":"T","tags":["a",1]})")); }),
              "The field 'tags' of the argument 'input' of the command save_note must be a list of texts.");
    EXPECT_EQ(error_text([] { note_input_from_json(Json::parse(R"({"title":"T","cursor":-1})")); }),
              "The field 'cursor' of the argument 'input' of the command save_note must be a whole number of zero or "
              "more.");
}

// How save_note resolves each field against the stored note.
TEST_F(NoteCommandsTest, FieldResolutionTable) {
    // A notebook, a page inside it and a plain note with a subject and a tag give the rows stored
    // values to resolve against.
    stored("notebook", "folder", "", "Subj", {}, "");
    stored("page", "", "notebook");
    stored("plain", "", "", "Old subject", {"old"});

    struct Case {
        const char* what;
        std::optional<std::string> id;
        std::string kind, folder, subject;
        std::vector<std::string> tags;
        std::string body;
        // expected
        std::string want_kind, want_folder, want_subject;
        std::vector<std::string> want_tags;
        std::string want_body;
    };
    // Each row gives a label, id, kind, folder, subject, tags and body, then the expected kind,
    // folder, subject, tags and body. A blank kind keeps the stored kind, and a given kind is
    // trimmed. A notebook ends with no folder, tags or body. A blank folder keeps the stored one,
    // and a given one is trimmed. A page in a notebook gets no subject or tags. A blank subject
    // clears it, and an unknown id makes a new note under that id.
    const Case cases[] = {
        {"new ordinary note", std::nullopt, "", "", " Maths ", {"a"}, "b", "", "", "Maths", {"a"}, "b"},
        {"blank kind keeps a notebook", "notebook", " ", "elsewhere", "S", {"t"}, "body", "folder", "", "S", {}, ""},
        {"notebooks keep no folder", std::nullopt, " folder ", "nb", "", {}, "x", "folder", "", "", {}, ""},
        {"blank folder keeps the page's notebook", "page", "", "  ", "S", {"t"}, "b", "", "notebook", "", {}, "b"},
        {"a new folder is taken trimmed", "page", "", " other ", "", {}, "", "", "other", "", {}, ""},
        {"blank subject clears it", "plain", "", "", "  ", {"new"}, "", "", "", "", {"new"}, ""},
        {"unknown id is a new note", "hand made", "", "", "", {}, "x", "", "", "", {}, "x"},
    };
    for (const auto& c : cases) {
        NoteInput in = input("Title", c.id);
        in.kind = c.kind;
        in.folder = c.folder;
        in.subject = c.subject;
        in.tags = c.tags;
        in.body = c.body;
        const Note saved = save_note(s.state, in).note;
        SCOPED_TRACE(c.what);
        EXPECT_EQ(saved.meta.kind, c.want_kind);
        EXPECT_EQ(saved.meta.folder, c.want_folder);
        EXPECT_EQ(saved.meta.subject, c.want_subject);
        EXPECT_EQ(saved.meta.tags, c.want_tags);
        EXPECT_EQ(saved.body, c.want_body);
        // What was replied is what is on disk and in the index.
        const Note on_disk = s.read(saved.meta.id);
        EXPECT_EQ(on_disk.meta.folder, saved.meta.folder);
        EXPECT_EQ(on_disk.body, saved.body);
        EXPECT_TRUE(s.is_indexed(saved.meta.id));
    }
}

// A new note gets a 36-character id, a trimmed title, cleaned tags and equal created and updated
// times. Its file has no pinned or position keys.
TEST_F(NoteCommandsTest, SaveCreatesThenKeepsWhatOnlyOrganisationSets) {
    NoteInput in = input("  Intro ");
    in.tags = {" #Exam ", "exam", "$$", "Physics", "#physics"};
    in.cursor = 12;
    const Note created = save_note(s.state, in).note;
    EXPECT_EQ(created.meta.id.size(), 36u);
    EXPECT_EQ(created.meta.title, "Intro");
    EXPECT_EQ(created.meta.created_at, created.meta.updated_at);
    EXPECT_EQ(created.meta.tags, (std::vector<std::string>{"Exam", "Physics"}));
    EXPECT_EQ(fs::path(created.path), s.note_path(created.meta.id));
    const std::string text = s.text(created.path);
    EXPECT_EQ(text.find("pinned:"), std::string::npos);
    EXPECT_EQ(text.find("position:"), std::string::npos);

    // Organisation fields and createdAt survive a save.
    Frontmatter meta = s.read(created.meta.id).meta;
    meta.pinned = true;
    meta.position = 4;
    meta.last_page = "p";
    // The surrounding spaces show that save_note trims createdAt when keeping it.
    meta.created_at = " 2020-01-01T00:00:00Z ";
    s.put_note(meta);
    NoteInput again = input("Intro 2", created.meta.id);
    again.favorite = true;
    const Note saved = save_note(s.state, again).note;
    EXPECT_TRUE(saved.meta.pinned);
    EXPECT_EQ(saved.meta.position, 4);
    EXPECT_EQ(saved.meta.last_page, "p");
    EXPECT_EQ(saved.meta.created_at, "2020-01-01T00:00:00Z");
    EXPECT_TRUE(saved.meta.favorite);
    EXPECT_EQ(saved.meta.cursor, 0u);  // taken from the input, not kept

    // A blank title, or one containing '#' or '$', is refused.
    EXPECT_EQ(error_text([&] { save_note(s.state, input("  ")); }), "Title is required.");
    EXPECT_EQ(error_text([&] { save_note(s.state, input("a#b")); }), "Title cannot contain the characters '#' or '$'.");
}

// Saving a page into an existing notebook gives the notebook the page's updated time. A folder
// naming a plain note, a missing note or a path out of the folder is still accepted, but no file
// is touched.
TEST_F(NoteCommandsTest, SavingAPageTouchesOnlyARealNotebook) {
    stored("nb", "folder", "");
    stored("not-a-notebook", "", "");
    const std::string plain_before = s.text(s.note_path("not-a-notebook"));

    NoteInput page = input("Page");
    page.folder = "nb";
    const Note saved = save_note(s.state, page).note;
    EXPECT_EQ(s.read("nb").meta.updated_at, saved.meta.updated_at);
    // Differs from the time put_note stored, which shows the notebook was rewritten.
    EXPECT_NE(saved.meta.updated_at, "2025-01-01T00:00:00Z");

    for (const char* folder : {"not-a-notebook", "missing", "../escape"}) {
        page.folder = folder;
        EXPECT_NO_THROW(save_note(s.state, page)) << folder;
    }
    EXPECT_EQ(s.text(s.note_path("not-a-notebook")), plain_before);
    EXPECT_FALSE(fs::exists(s.note_path("missing")));
}

// Renaming trims the title and leaves updated_at as stored. An unknown id and a title that still
// holds '$' after trimming are refused.
TEST_F(NoteCommandsTest, RenameKeepsUpdatedAtAndRefusesUnknownIds) {
    stored("n", "", "");
    const NoteSummary renamed = rename_note(s.state, "n", "  Stored ");
    EXPECT_EQ(renamed.title, "Stored");
    EXPECT_EQ(renamed.updated_at, "2025-01-01T00:00:00Z");
    EXPECT_EQ(error_text([&] { rename_note(s.state, "nope", "X"); }), "Note not found: nope");
    EXPECT_EQ(error_text([&] { rename_note(s.state, "n", " $ "); }), "Title cannot contain the characters '#' or '$'.");
}

// The notebook and each of its pages move into the bin as a .md file with a .json tombstone, and
// their four index rows go. Page tombstones name the notebook as their group, and the notebook's
// own group is empty. deleted_at is 20 characters, the length of a time written like the others
// here, ending in Z.
TEST_F(NoteCommandsTest, DeletingANotebookSendsItsPagesToTheBinGroupedUnderIt) {
    stored("nb", "folder", "");
    for (const char* page : {"p1", "p2", "p3"}) stored(page, "", "nb");
    stored("elsewhere", "", "");
    ASSERT_EQ(s.indexed_rows(), 5u);

    delete_note(s.state, "nb");
    EXPECT_EQ(s.indexed_rows(), 1u);
    for (const char* id : {"nb", "p1", "p2", "p3"}) {
        EXPECT_TRUE(fs::exists(s.bin_path(std::string(id) + ".md"))) << id;
        EXPECT_FALSE(fs::exists(s.note_path(id))) << id;
        const auto tombstone = parse_tombstone(s.text(s.bin_path(std::string(id) + ".json")));
        ASSERT_TRUE(tombstone);
        EXPECT_EQ(tombstone->group, std::string(id) == "nb" ? "" : "nb");
        EXPECT_EQ(tombstone->deleted_at.size(), 20u);
    }

    // Deleting what is neither indexed nor on disk succeeds and does nothing.
    EXPECT_NO_THROW(delete_note(s.state, "ghost"));
    EXPECT_FALSE(fs::exists(s.bin_path("ghost.json")));
}

// A delete under an id already in the bin keeps the earlier copy and stores the new one as id~2,
// id~3 and so on. A restore puts the chosen copy back under the original id and is refused while a
// note with that id exists.
TEST_F(NoteCommandsTest, RepeatedDeletesUnderOneIdKeepEveryCopyInTheBin) {
    auto save_and_delete = [&](const std::string& id, const std::string& body, const std::string& kind = {},
                               const std::string& folder = {}) {
        NoteInput in = input("Plan", id);
        in.body = body;
        in.kind = kind;
        in.folder = folder;
        save_note(s.state, in);
    };
    // A late automatic save re-creates a deleted note, which is then deleted again.
    for (const char* body : {"first\n", "second\n", "third\n"}) {
        save_and_delete("x", body);
        delete_note(s.state, "x");
    }
    std::map<std::string, std::string> bodies;  // bin id -> body
    for (const auto& entry : list_trash(s.state.trash_dir))
        bodies[entry.id] = preview_trash_item(s.state.trash_dir, entry.id).body;
    EXPECT_EQ(bodies, (std::map<std::string, std::string>{{"x", "first\n"}, {"x~2", "second\n"}, {"x~3", "third\n"}}));

    // restore_trashed_note needs the database, reached through the index's with callback.
    auto restore = [&](const std::string& id) {
        return error_text([&] {
            s.state.index->with(
                [&](Database& db) { restore_trashed_note(db, s.state.notes_dir, s.state.trash_dir, id); });
        });
    };
    EXPECT_EQ(restore("x~2"), "(no error)");
    EXPECT_EQ(s.read("x").body, "second\n");
    EXPECT_EQ(restore("x"), "A page with this id already exists, so this one can't be restored.");
    EXPECT_NE(s.text(s.bin_path("x.md")).find("first\n"), std::string::npos);
    delete_note(s.state, "x");
    EXPECT_EQ(restore("x"), "(no error)");
    EXPECT_EQ(s.read("x").body, "first\n");
    // x was still taken in the bin when 'second' was deleted again, so it got a new bin id: x~3
    // and that copy remain.
    EXPECT_EQ(list_trash(s.state.trash_dir).size(), 2u);  // "second" went back in under a new bin id

    // A notebook deleted twice with its page: each delete keeps its own group.
    for (const char* body : {"old page\n", "new page\n"}) {
        // Each round recreates notebook nb and its page p. The second delete therefore lands as
        // nb~2 with its own copy of p, and each bin notebook counts one page.
        save_and_delete("nb", "", "folder");
        save_and_delete("p", body, "", "nb");
        delete_note(s.state, "nb");
    }
    std::vector<TrashEntry> notebooks;
    for (auto& entry : list_trash(s.state.trash_dir))
        if (entry.kind == "folder") notebooks.push_back(std::move(entry));
    ASSERT_EQ(notebooks.size(), 2u);
    for (const auto& notebook : notebooks) EXPECT_EQ(notebook.page_count, 1u) << notebook.id;
    EXPECT_EQ(restore("nb~2"), "(no error)");
    EXPECT_EQ(s.read("p").body, "new page\n");
    EXPECT_EQ(s.read("p").meta.folder, "nb");
    EXPECT_TRUE(s.is_indexed("p"));
    EXPECT_EQ(restore("nb"), "A page with this id already exists, so this one can't be restored.");
}

// The notebook's pages go to the bin one at a time in page order. The second page's file name is
// refused there, so the delete stops. The first page is left in the bin and out of the index. The
// refused page and the notebook stay on disk and indexed.
TEST_F(NoteCommandsTest, ADeleteStoppedHalfWayKeepsTheIndexInStepWithTheFiles) {
    Frontmatter meta;
    meta.id = "nb";
    meta.kind = "folder";
    s.put_note(meta);
    meta.kind.clear();
    meta.folder = "nb";
    meta.id = "first";
    meta.created_at = "2025-01-01T00:00:00Z";
    s.put_note(meta);
    // A hand-made file whose name the bin refuses, second in page order.
    meta.id = "odd";
    meta.created_at = "2025-01-02T00:00:00Z";
    const auto odd_path = s.state.notes_dir / "odd:name.md";
    write_file_atomically(odd_path, render_note(meta, ""));
    // upsert_note reads the odd file from its own path and gives it an index row as a page of nb.
    s.state.index->with([&](Database& db) { upsert_note(db, read_note_file(odd_path)); });

    EXPECT_EQ(error_text([&] { delete_note(s.state, "nb"); }), "Invalid Recycle Bin item.");
    EXPECT_TRUE(fs::exists(s.bin_path("first.md")));
    EXPECT_FALSE(s.is_indexed("first"));
    EXPECT_TRUE(fs::exists(odd_path));
    EXPECT_TRUE(s.is_indexed("odd"));
    EXPECT_TRUE(s.is_indexed("nb"));
    EXPECT_TRUE(fs::exists(s.note_path("nb")));
}

// With a FileSizeLimit of 4096 in scope, writing the 100,000-byte body fails with an Io error. The
// note keeps its old text, and no temporary file is left in the notes folder.
TEST_F(NoteCommandsTest, AFullDiskLeavesTheOldNoteIntact) {
    NoteInput in = input("Kept", "kept");
    in.body = "the old body\n";
    save_note(s.state, in);
    const std::string before = s.text(s.note_path("kept"));

    in.body = std::string(100'000, 'n');
    std::string error;
    try {
        const FileSizeLimit full_disk(4096);
        save_note(s.state, in);
    } catch (const AppError& e) {
        error = e.text();
        EXPECT_EQ(e.kind(), ErrorKind::Io);
    }

    EXPECT_TRUE(error.starts_with("File system error: ")) << error;
    EXPECT_EQ(s.text(s.note_path("kept")), before);
    for (const auto& entry : fs::directory_iterator(s.state.notes_dir))
        EXPECT_EQ(entry.path().filename(), "kept.md");  // no temporary file left behind
}

// Ids that are paths, start with a dot, contain a slash or backslash, or carry control characters
// or a NUL are refused with the same message. This holds for save, view state, folder page and
// delete alike, and the snapshot shows no file changed. Ids with spaces, non-ASCII letters, inner
// dots or dashes stay valid.
TEST_F(NoteCommandsTest, HostileIdsAreRefusedWithoutTouchingAnyFile) {
    // A notebook just outside the notes folder that "../escape" would reach.
    Frontmatter outside;
    outside.id = "escape";
    outside.kind = "folder";
    write_file_atomically(s.state.notes_dir.parent_path() / "escape.md", render_note(outside, ""));
    stored("nb", "folder", "");
    const auto before = s.snapshot();

    const std::string hostile[] = {"../escape",
                                   "a/b",
                                   "/tmp/x",
                                   ".hidden",
                                   "..",
                                   "x\\y",
                                   "a\nb",
                                   "tab\there",
                                   "\x7f",
                                   "c1\xc2\x85",
                                   std::string("nul\0x", 5)};
    for (const auto& id : hostile) {
        SCOPED_TRACE(id);
        EXPECT_EQ(error_text([&] { save_note(s.state, input("T", id)); }), "Invalid note id.");
        EXPECT_EQ(error_text([&] { set_view_state(s.state, id, {true, true, "toc", 5}); }), "Invalid note id.");
        EXPECT_EQ(error_text([&] { set_folder_page(s.state, id, "p"); }), "Invalid note id.");
        EXPECT_EQ(error_text([&] { delete_note(s.state, id); }), "Invalid note id.");
    }
    EXPECT_EQ(s.snapshot(), before);

    // Ordinary hand-made ids keep working.
    for (const std::string id : {"my note", "Grüße", "2024-01-01", "a.b", "x..y", "id-with-dash_"}) {
        EXPECT_EQ(save_note(s.state, input("T", id)).note.meta.id, id);
        EXPECT_TRUE(fs::exists(s.note_path(id))) << id;
    }
}

}  // namespace
}  // namespace duzarer::testing
