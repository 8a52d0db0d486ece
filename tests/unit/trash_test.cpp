/*
 * Tests the recycle bin. Notes and assets are moved into a bin folder, where each item is paired
 * with a JSON tombstone holding its deletion time, group, original path, file and name. The bin is
 * then listed, previewed, purged after thirty days, restored into the notes folder and index, or
 * deleted. NotesState supplies the notes and bin folders and the index that TrashTest works in.
 * Notes are written with put_note and then moved with move_note_to_trash, so the index still holds
 * their rows until a test changes it. Several tests rewrite tombstones by hand or link folders
 * outside the notes folder, and check that nothing outside is read or written.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>

#include "core/app_error.h"
#include "core/files.h"
#include "support/notes_state.h"
#include "trash/bin_time.h"
#include "trash/trash.h"

namespace duzarer::testing {
namespace {

namespace fs = std::filesystem;
using std::chrono::seconds;

// Thirty days after this deletion time is 2025-03-31T09:30:00Z, the expiry that several tests
// expect.
constexpr const char* kDeletedAt = "2025-03-01T09:30:00Z";

// The parse result is dereferenced without a check, so this is only given valid timestamps.
std::chrono::system_clock::time_point at(const std::string& timestamp) { return *parse_rfc3339(timestamp); }

// Returns the AppError message, or "(no error)" when fn returns normally. Other exceptions
// propagate and fail the test.
std::string error_text(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const AppError& e) {
        return e.text();
    }
    return "(no error)";
}

class TrashTest : public ::testing::Test {
protected:
    NotesState s;
    const fs::path& notes() { return s.state.notes_dir; }
    const fs::path& trash() { return s.state.trash_dir; }

    // Writes a note with the given id, title, notebook (folder), kind and body, and returns what
    // put_note stored.
    Note note(const std::string& id, const std::string& title, const std::string& folder = {},
              const std::string& kind = {}, const std::string& body = {}) {
        Frontmatter meta;
        meta.id = id;
        meta.title = title;
        meta.folder = folder;
        meta.kind = kind;
        return s.put_note(meta, body);
    }

    // A notebook with three pages, all moved to the bin as delete_note does.
    void trash_notebook_with_pages(const std::string& deleted_at = kDeletedAt) {
        note("nb", "Physics", {}, "folder");
        for (const char* page : {"p1", "p2", "p3"}) {
            note(page, std::string("Week ") + page, "nb", {}, "Body of " + std::string(page));
            // Each page is moved with group "nb" before the notebook itself is moved with an empty
            // group, which is how the listing knows to count the pages under it.
            move_note_to_trash(trash(), s.note_path(page), "nb", deleted_at);
        }
        move_note_to_trash(trash(), s.note_path("nb"), "", deleted_at);
    }

    // Creates the parent folders, writes the file and returns rel, so the result can be passed
    // straight to move_asset_to_trash.
    std::string put_asset(const std::string& rel, const std::string& bytes) {
        fs::create_directories((notes() / rel).parent_path());
        write_file_atomically(notes() / rel, bytes);
        return rel;
    }
};

TEST(TrashFormats, TombstoneIsCompactJsonWithFixedKeysAndReadsLeniently) {
    // A four-field tombstone has no "name" key, while the five-field one adds it last. The keys
    // come out in a fixed order with no spaces.
    EXPECT_EQ(tombstone_to_json({"2025-03-01T09:30:00Z", "nb", "assets/a b.png", "asset-1.png"}),
              R"({"deletedAt":"2025-03-01T09:30:00Z","group":"nb","original":"assets/a b.png","file":"asset-1.png"})");
    EXPECT_EQ(tombstone_to_json({"2025-03-01T09:30:00Z", "", "", "", "x"}),
              R"({"deletedAt":"2025-03-01T09:30:00Z","group":"","original":"","file":"","name":"x"})");
    // Unknown keys are ignored and missing ones read as empty. Anything that is not a JSON object,
    // or that has a field of the wrong type, gives no tombstone.
    const auto partial = parse_tombstone(R"({"group":"g","extra":1})");
    ASSERT_TRUE(partial);
    EXPECT_EQ(partial->group, "g");
    EXPECT_EQ(partial->deleted_at, "");
    EXPECT_FALSE(parse_tombstone("[1,2]"));
    EXPECT_FALSE(parse_tombstone("{not json"));
    EXPECT_FALSE(parse_tombstone(R"({"deletedAt":5})"));
}

TEST(TrashFormats, ExpiryIsThirtyDaysLaterInUtc) {
    // Offsets are converted to UTC and fractional seconds are dropped, so 10:30:00.250+01:00
    // becomes 09:30Z on the 31st. From 15 February 2024, 14 days reach the 29th and 16 more reach
    // 16 March. Lowercase z and a space separator are accepted. Impossible dates, missing offsets
    // and empty text give "".
    const std::pair<const char*, const char*> cases[] = {
        {"2025-03-01T09:30:00Z", "2025-03-31T09:30:00Z"},
        {"2025-03-01T10:30:00.250+01:00", "2025-03-31T09:30:00Z"},
        {"2024-02-15 23:00:00z", "2024-03-16T23:00:00Z"},  // a leap year's February
        {"yesterday", ""},
        {"2025-02-30T09:30:00Z", ""},
        {"2025-03-01T09:30:00", ""},  // no offset
        {"", ""},
    };
    for (const auto& [deleted, expires] : cases) EXPECT_EQ(expires_at(deleted), expires) << deleted;
}

TEST(TrashFormats, BinIdsAndAssetPathsRefuseWhatCouldLeaveTheirFolder) {
    // Bin ids are refused when empty, hidden, a parent reference, holding a path separator or a
    // reserved character, or holding a control character. The explicit length keeps the embedded
    // NUL byte in the string.
    for (const std::string& id :
         std::vector<std::string>{"", ".hidden", "..", "a/b", "a\\b", "a:b", "a|b", "a*b", "a?b", "a<b", "a>b", "a\"b",
                                  std::string("a\0b", 3), "a\nb", "a\x7f", "a\xc2\x85"}) {
        EXPECT_EQ(error_text([&] { validate_trash_id(id); }), "Invalid Recycle Bin item.") << id;
    }
    for (const std::string id : {"3f0c9a62-5b1e-4d7e-9a41-0c2b7e5d8f10", "my page", "Grüße", "a.b"})
        EXPECT_NO_THROW(validate_trash_id(id)) << id;

    // Backslashes are turned into slashes. A ".." inside a file name is allowed, and only a ".."
    // segment is refused.
    EXPECT_EQ(validate_asset_path("assets\\img\\a.png"), "assets/img/a.png");
    EXPECT_EQ(validate_asset_path("assets/signatures/x..y.png"), "assets/signatures/x..y.png");
    // Asset paths must lie below assets/ and may not be absolute, climb out with "..", hold a
    // colon or a NUL byte, or name the assets folder itself.
    for (const std::string& rel :
         std::vector<std::string>{"notes/a.png", "assets/../x", "assets/a/../../x", "assets/..", "assets/c:x.png",
                                  "/etc/passwd", "assets", std::string("assets/a\0.png", 14)}) {
        EXPECT_EQ(error_text([&] { validate_asset_path(rel); }), "Invalid file path.") << rel;
    }
}

TEST_F(TrashTest, NotebookListsOnceWithItsPagesCountedAndSized) {
    trash_notebook_with_pages();
    note("loose", "Loose page", {}, {}, "text");
    move_note_to_trash(trash(), s.note_path("loose"), "", "2025-03-02T00:00:00Z");
    move_asset_to_trash(notes(), trash(), put_asset("assets/img/photo.png", "12345"), "2025-02-01T00:00:00Z");

    // Three entries are expected: the notebook with its pages counts as one item, beside the loose
    // page and the asset.
    const auto entries = list_trash(trash());
    ASSERT_EQ(entries.size(), 3u);
    // Newest first.
    EXPECT_EQ(entries[0].id, "loose");
    EXPECT_EQ(entries[0].page_count, 0u);
    EXPECT_EQ(entries[1].id, "nb");
    EXPECT_EQ(entries[1].kind, "folder");
    EXPECT_EQ(entries[1].title, "Physics");
    EXPECT_EQ(entries[1].page_count, 3u);
    std::uint64_t sum = 0;
    // The notebook's size is the total size of its own file and its three pages' files.
    for (const char* id : {"nb", "p1", "p2", "p3"}) sum += fs::file_size(trash() / (std::string(id) + ".md"));
    EXPECT_EQ(entries[1].size, sum);
    EXPECT_EQ(entries[1].deleted_at, kDeletedAt);
    EXPECT_EQ(entries[1].expires_at, "2025-03-31T09:30:00Z");

    const TrashEntry& asset = entries[2];
    // An asset is stored under the bin's assets folder as "<id>.png". It is listed by its file
    // name, and the original is gone from the notes folder.
    EXPECT_TRUE(asset.id.starts_with("asset-"));
    EXPECT_EQ(asset.kind, "asset");
    EXPECT_EQ(asset.title, "photo.png");
    EXPECT_EQ(asset.original, "assets/img/photo.png");
    EXPECT_EQ(asset.size, 5u);
    EXPECT_EQ(asset.file, (trash() / "assets" / (asset.id + ".png")).string());
    EXPECT_FALSE(fs::exists(notes() / "assets/img/photo.png"));

    const Json json = trash_entry_to_json(entries[1]);
    std::vector<std::string> keys;
    for (const auto& [key, value] : json.items()) keys.push_back(key);
    // The JSON record's keys must come out in exactly this order.
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "title", "subject", "kind", "deletedAt", "expiresAt", "size",
                                              "pageCount", "original", "file"}));
}

TEST_F(TrashTest, BrokenNotesAndMissingTombstonesStillList) {
    fs::create_directories(trash());
    // A note without frontmatter still lists, taking its title from the file name and leaving its
    // kind empty.
    write_file_atomically(trash() / "broken.md", "no header here");
    write_file_atomically(trash() / "bare.md", "---\nid: bare\ntitle: Bare\nsubject: Maths\n---\n");
    // The time is cut to whole seconds so that the file time read back formats to the same text.
    const auto forty_days_ago =
        std::chrono::floor<seconds>(std::chrono::system_clock::now()) - std::chrono::hours(24 * 40);
    const timespec times[2] = {{forty_days_ago.time_since_epoch().count(), 0},
                               {forty_days_ago.time_since_epoch().count(), 0}};
    // This sets both the access and the modification time, and this note has no tombstone, so its
    // deletion time comes from the file.
    ASSERT_EQ(::utimensat(AT_FDCWD, (trash() / "bare.md").c_str(), times, 0), 0);
    // A file that is not a .md note is not a bin item.
    write_file_atomically(trash() / "notes.txt", "not an item");

    const auto entries = list_trash(trash());
    ASSERT_EQ(entries.size(), 2u);
    const TrashEntry& broken = entries[0].id == "broken" ? entries[0] : entries[1];
    const TrashEntry& bare = entries[0].id == "bare" ? entries[0] : entries[1];
    EXPECT_EQ(broken.title, "broken");
    EXPECT_EQ(broken.kind, "");
    EXPECT_EQ(bare.title, "Bare");
    EXPECT_EQ(bare.subject, "Maths");
    EXPECT_EQ(bare.deleted_at, format_utc(forty_days_ago));

    // The file time stands in for the missing tombstone when purging too.
    EXPECT_EQ(purge_expired_trash(trash(), std::chrono::system_clock::now()), 1u);
    EXPECT_FALSE(fs::exists(trash() / "bare.md"));
    EXPECT_TRUE(fs::exists(trash() / "notes.txt"));
}

TEST_F(TrashTest, PurgeRemovesOnlyWhatIsOlderThanExactlyThirtyDays) {
    // This gives six items: the notebook and its three pages at the base time, "young" one second
    // later, "undated" with no valid time, and an asset at the base time.
    trash_notebook_with_pages("2025-03-01T09:30:00Z");
    note("young", "Young");
    move_note_to_trash(trash(), s.note_path("young"), "", "2025-03-01T09:30:01Z");
    note("undated", "Undated");
    move_note_to_trash(trash(), s.note_path("undated"), "", "not a time");
    move_asset_to_trash(notes(), trash(), put_asset("assets/a.png", "x"), "2025-03-01T09:30:00Z");

    // At exactly 30 days nothing has expired yet.
    EXPECT_EQ(purge_expired_trash(trash(), at("2025-03-31T09:30:00Z")), 0u);
    // The four listed items are the notebook, young, undated and the asset.
    EXPECT_EQ(list_trash(trash()).size(), 4u);

    // One second later the notebook (with its three pages) and the asset go.
    EXPECT_EQ(purge_expired_trash(trash(), at("2025-03-31T09:30:01Z")), 5u);
    const auto entries = list_trash(trash());
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].id, "undated");  // times compare as text: "not a time" sorts first
    EXPECT_EQ(entries[0].expires_at, "");
    EXPECT_EQ(entries[1].id, "young");
    EXPECT_TRUE(fs::is_empty(trash() / "assets"));

    // An item whose time is no date is never purged.
    EXPECT_EQ(purge_expired_trash(trash(), at("2099-01-01T00:00:00Z")), 1u);
    EXPECT_TRUE(fs::exists(trash() / "undated.md"));
}

TEST_F(TrashTest, RestoringANotebookBringsBackItsPagesAndIndexesThem) {
    trash_notebook_with_pages();
    // The rows are deleted next, so the restore itself must put all four notes back in the index.
    ASSERT_EQ(s.indexed_rows(), 4u);  // the test moved files only; the index still has the rows
    s.state.index->with([](Database& db) { db.exec("DELETE FROM notes"); });

    const auto restored =
        s.state.index->with([&](Database& db) { return restore_trashed_note(db, notes(), trash(), "nb"); });
    // The four restored items are the notebook and its three pages, and each loses its tombstone.
    EXPECT_EQ(restored, 4u);
    for (const char* id : {"nb", "p1", "p2", "p3"}) {
        EXPECT_TRUE(fs::exists(s.note_path(id))) << id;
        EXPECT_TRUE(s.is_indexed(id)) << id;
        EXPECT_FALSE(fs::exists(trash() / (std::string(id) + ".json"))) << id;
    }
    EXPECT_EQ(s.read("p2").meta.folder, "nb");
    EXPECT_TRUE(list_trash(trash()).empty());
}

TEST_F(TrashTest, RestoreLeavesARecreatedPageInTheBinAndFreesOrphans) {
    trash_notebook_with_pages();
    // p2 exists again in the notes folder, so its binned copy cannot come back.
    note("p2", "Week p2 again", "nb");  // re-created meanwhile under the same id
    const auto restored =
        s.state.index->with([&](Database& db) { return restore_trashed_note(db, notes(), trash(), "nb"); });
    // Only nb, p1 and p3 return, and the binned p2 stays listed.
    EXPECT_EQ(restored, 3u);
    EXPECT_EQ(s.read("p2").meta.title, "Week p2 again");
    const auto left = list_trash(trash());
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].id, "p2");

    // A page whose notebook is gone for good comes back as an ordinary note.
    note("orphan", "Orphan", "gone-notebook", {}, "kept body\n");
    move_note_to_trash(trash(), s.note_path("orphan"), "", kDeletedAt);
    s.state.index->with([&](Database& db) { return restore_trashed_note(db, notes(), trash(), "orphan"); });
    const Note orphan = s.read("orphan");
    EXPECT_EQ(orphan.meta.folder, "");
    EXPECT_EQ(orphan.body, "kept body\n");
    // The folder key is removed from the restored file, not just left empty.
    EXPECT_EQ(s.text(s.note_path("orphan")).find("folder:"), std::string::npos);
}

TEST_F(TrashTest, RestoreRefusals) {
    note("taken", "Taken");
    move_note_to_trash(trash(), s.note_path("taken"), "", kDeletedAt);
    // A new note now holds the binned note's id.
    note("taken", "Taken again");
    auto restore = [&](const std::string& id) {
        return error_text(
            [&] { s.state.index->with([&](Database& db) { restore_trashed_note(db, notes(), trash(), id); }); });
    };
    EXPECT_EQ(restore("taken"), "A page with this id already exists, so this one can't be restored.");
    EXPECT_EQ(restore("nothing-here"), "Note not found: nothing-here");
    EXPECT_EQ(restore("../taken"), "Invalid Recycle Bin item.");
    // None of the refusals touched the binned file.
    EXPECT_TRUE(fs::exists(trash() / "taken.md"));

    move_asset_to_trash(notes(), trash(), put_asset("assets/a.png", "old"), kDeletedAt);
    put_asset("assets/a.png", "new");
    // Reads the asset's bin id from the listing, taking the second entry.
    const std::string asset_id = list_trash(trash())[1].id;
    EXPECT_EQ(error_text([&] { restore_trashed_asset(notes(), trash(), asset_id); }),
              "A file with this name already exists, so this one can't be restored.");
    // The refused restore leaves the newer file in place.
    EXPECT_EQ(s.text(notes() / "assets/a.png"), "new");
    EXPECT_EQ(error_text([&] { restore_trashed_asset(notes(), trash(), "asset-missing"); }),
              "Note not found: asset-missing");
    fs::remove(notes() / "assets/a.png");
    // Once its place is free, the old bytes come back and the tombstone is removed.
    EXPECT_EQ(restore_trashed_asset(notes(), trash(), asset_id), 1u);
    EXPECT_EQ(s.text(notes() / "assets/a.png"), "old");
    EXPECT_FALSE(fs::exists(trash() / "assets" / (asset_id + ".json")));
}

TEST_F(TrashTest, DeleteAndEmptyRemoveItemsForGood) {
    trash_notebook_with_pages();
    note("other", "Other");
    move_note_to_trash(trash(), s.note_path("other"), "", kDeletedAt);
    move_asset_to_trash(notes(), trash(), put_asset("assets/gone.mp3", "abc"), kDeletedAt);
    move_asset_to_trash(notes(), trash(), put_asset("assets/kept.png", "abc"), kDeletedAt);

    // Deleting the notebook removes it together with its three pages.
    EXPECT_EQ(delete_trash_entry(trash(), "nb"), 4u);
    EXPECT_EQ(delete_trash_entry(trash(), "nb"), 0u);  // already gone

    // An asset whose file vanished: nothing counted, its tombstone cleaned up.
    std::string gone_id;
    for (const auto& entry : list_trash(trash())) {
        if (entry.title != "gone.mp3") continue;
        gone_id = entry.id;
        // Removes only the asset's stored file and leaves its tombstone behind.
        fs::remove(entry.file);
    }
    EXPECT_EQ(delete_trash_entry(trash(), gone_id), 0u);
    EXPECT_FALSE(fs::exists(trash() / "assets" / (gone_id + ".json")));

    write_file_atomically(trash() / "README.txt", "stays");
    fs::create_directories(trash() / "sub");
    // Files and folders in the bin that are not items stay where they are.
    EXPECT_EQ(empty_trash(trash()), 2u);  // "other" and the kept asset
    EXPECT_TRUE(list_trash(trash()).empty());
    EXPECT_TRUE(fs::exists(trash() / "README.txt"));
    EXPECT_TRUE(fs::exists(trash() / "sub"));

    NotesState fresh;
    // A bin with no items gives a count of 0 rather than an error.
    EXPECT_EQ(empty_trash(fresh.state.trash_dir), 0u);
}

TEST_F(TrashTest, PreviewCountsCharactersNotBytes) {
    // The preview limit is 4000 characters. The plain text is exactly at it, and the longer text
    // is one over, in two-byte characters.
    const std::string exactly(4000, 'a');
    std::string longer;
    for (int i = 0; i < 4001; ++i) longer += "é";
    note("short", "Short", {}, {}, exactly);
    note("long", "Long", {}, {}, longer);
    move_note_to_trash(trash(), s.note_path("short"), "", kDeletedAt);
    move_note_to_trash(trash(), s.note_path("long"), "", kDeletedAt);

    const TrashPreview short_preview = preview_trash_item(trash(), "short");
    EXPECT_EQ(short_preview.body, exactly);
    EXPECT_FALSE(short_preview.truncated);
    const TrashPreview long_preview = preview_trash_item(trash(), "long");
    EXPECT_EQ(long_preview.title, "Long");
    // The first 4000 two-byte characters are the first 8000 bytes, so the cut falls on a character
    // boundary.
    EXPECT_EQ(long_preview.body, longer.substr(0, 8000));
    EXPECT_TRUE(long_preview.truncated);

    // Assets have no preview, so an asset id is reported as not found.
    EXPECT_EQ(error_text([&] { preview_trash_item(trash(), "asset-123"); }), "Note not found: asset-123");
    EXPECT_EQ(error_text([&] { preview_trash_item(trash(), "a/b"); }), "Invalid Recycle Bin item.");
}

TEST_F(TrashTest, AssetFoldersLinkedElsewhereCarryNothingInOrOut) {
    const fs::path outside = s.root() / "elsewhere";
    fs::create_directories(outside);
    write_file_atomically(outside / "secret.png", "outside");
    fs::create_directories(notes() / "assets");
    // The notes' assets folder now holds a symlink to a folder outside the notes folder.
    fs::create_directory_symlink(outside, notes() / "assets" / "linked");

    EXPECT_EQ(error_text([&] { move_asset_to_trash(notes(), trash(), "assets/linked/secret.png", kDeletedAt); }),
              "Invalid file path.");
    // The refused move left the outside file as it was.
    EXPECT_EQ(s.text(outside / "secret.png"), "outside");

    move_asset_to_trash(notes(), trash(), put_asset("assets/sub/own.png", "own"), kDeletedAt);
    const std::string id = list_trash(trash())[0].id;
    const auto tombstone_path = trash() / "assets" / (id + ".json");
    // The tombstone is rewritten so that its original path runs through the linked folder.
    auto tombstone = *parse_tombstone(s.text(tombstone_path));
    tombstone.original = "assets/linked/deeper/own.png";
    write_file_atomically(tombstone_path, tombstone_to_json(tombstone));
    EXPECT_EQ(error_text([&] { restore_trashed_asset(notes(), trash(), id); }), "Invalid file path.");
    // The refused restore created nothing outside and left the item listed.
    EXPECT_FALSE(fs::exists(outside / "deeper"));
    EXPECT_EQ(list_trash(trash()).size(), 1u);
}

TEST_F(TrashTest, MovesIgnoreMissingFilesAndHostileTombstonesAreNotTrusted) {
    // Moving a note that does not exist does nothing and writes no tombstone.
    move_note_to_trash(trash(), s.note_path("never-existed"), "", kDeletedAt);
    EXPECT_FALSE(fs::exists(trash() / "never-existed.json"));
    move_asset_to_trash(notes(), trash(), "assets/none.png", kDeletedAt);
    EXPECT_TRUE(list_trash(trash()).empty());
    EXPECT_EQ(error_text([&] { move_asset_to_trash(notes(), trash(), "assets/../../x.png", kDeletedAt); }),
              "Invalid file path.");

    // A tombstone pointing outside the bin is not part of it, and deleting it leaves the
    // outside file alone.
    const fs::path outside = s.root() / "precious.txt";
    write_file_atomically(outside, "keep");
    fs::create_directories(trash() / "assets");
    // The stored file in this tombstone climbs out of the bin to a file beside it.
    write_file_atomically(trash() / "assets" / "asset-evil.json",
                          tombstone_to_json({kDeletedAt, "", "assets/x.png", "../../precious.txt"}));
    // A tombstone whose file is outside the bin is neither listed, deleted nor purged, and the
    // outside file keeps its content.
    EXPECT_TRUE(list_trash(trash()).empty());
    EXPECT_EQ(delete_trash_entry(trash(), "asset-evil"), 0u);
    EXPECT_EQ(purge_expired_trash(trash(), at("2030-01-01T00:00:00Z")), 0u);
    EXPECT_EQ(s.text(outside), "keep");

    // A note's tombstone naming a file outside the notes folder: the note comes back
    // under its bin id instead.
    note("h", "H");
    move_note_to_trash(trash(), s.note_path("h"), "", kDeletedAt);
    // After the rename the bin id no longer matches the note id, and the tombstone's name field
    // points outside the notes folder.
    fs::rename(trash() / "h.md", trash() / "h~2.md");
    write_file_atomically(trash() / "h~2.json", tombstone_to_json({kDeletedAt, "", "", "", "../precious"}));
    EXPECT_EQ(s.state.index->with([&](Database& db) { return restore_trashed_note(db, notes(), trash(), "h~2"); }),
              1u);
    // The note is restored under its bin id, and nothing outside was written.
    EXPECT_EQ(s.read("h~2").meta.title, "H");
    EXPECT_EQ(s.text(outside), "keep");
}

}  // namespace
}  // namespace duzarer::testing
