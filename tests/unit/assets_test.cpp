/*
 * Unit tests for asset handling: cleaning asset names, extensions and subfolders; saving assets
 * under the notes assets folder; picking a raw upload's extension from its headers; listing
 * assets; and checking signature names. They also cover measuring storage by category, including
 * the cache that keeps a history object folder's size while that folder is unchanged. The helper
 * put creates a file of a given size, and files_below lists what landed on disk.
 */
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <fstream>
#include <thread>

#include "assets/assets.h"
#include "assets/storage_usage.h"
#include "core/app_error.h"
#include "core/files.h"
#include "notes/index.h"
#include "support/temp_dir.h"

namespace duzarer::testing {
namespace {

namespace fs = std::filesystem;
using Texts = std::vector<std::string>;

// Fills the file with `bytes` copies of 'x', so the storage tests can add sizes exactly. Missing
// parent folders are created first.
void put(const fs::path& file, std::size_t bytes) {
    fs::create_directories(file.parent_path());
    write_file_atomically(file, std::string(bytes, 'x'));
}

// Every file below folder, relative to it.
Texts files_below(const fs::path& folder) {
    Texts out;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        if (e.is_regular_file()) out.push_back(fs::relative(e.path(), folder).string());
    // Sorted so the result does not depend on the directory iteration order.
    std::sort(out.begin(), out.end());
    return out;
}

TEST(AssetNames, AreCleanedByFixedRules) {
    // Extensions are lowercased and stripped of every character that is not a letter or digit, for
    // example "tar.gz" becomes "targz". They are cut to 8 characters, so "abcdefghij" becomes
    // "abcdefgh". If nothing is left, the extension becomes "png".
    EXPECT_EQ(clean_asset_extension("JPEG"), "jpeg");
    EXPECT_EQ(clean_asset_extension(".png"), "png");
    EXPECT_EQ(clean_asset_extension(""), "png");
    EXPECT_EQ(clean_asset_extension("..!?"), "png");
    EXPECT_EQ(clean_asset_extension("abcdefghij"), "abcdefgh");
    EXPECT_EQ(clean_asset_extension("tar.gz"), "targz");
    // Names drop spaces, slashes, dots and non-ASCII letters but keep '_' and '-'. "Ünï_c-0" keeps
    // only "n_c-0", and names are cut to 64 characters.
    EXPECT_EQ(clean_asset_name("my photo"), "myphoto");
    EXPECT_EQ(clean_asset_name("../../etc/passwd"), "etcpasswd");
    EXPECT_EQ(clean_asset_name(std::string(100, 'n')), std::string(64, 'n'));
    EXPECT_EQ(clean_asset_name("Ünï_c-0"), "n_c-0");
    // Subfolders are cleaned the same way and cut to 32 characters. "///" cleans to an empty
    // subfolder.
    EXPECT_EQ(clean_asset_subdir("../x"), "x");
    EXPECT_EQ(clean_asset_subdir("///"), "");
    EXPECT_EQ(clean_asset_subdir(std::string(40, 's')), std::string(32, 's'));
}

TEST(SaveAsset, StoresUnderACleanNameAndReusesANamedAsset) {
    TempDir temp;
    const auto assets = temp.path() / "notes/assets";
    const std::string first = save_asset(assets, "first", "PNG", "my photo", std::nullopt);
    EXPECT_EQ(first, "assets/myphoto.png");
    // A second save under the same name returns the same reference and leaves the first file's
    // content in place.
    EXPECT_EQ(save_asset(assets, "second", "png", "my photo", std::nullopt), "assets/myphoto.png");
    EXPECT_EQ(read_file(assets / "myphoto.png"), "first");

    const std::string unnamed = save_asset(assets, "u", "jpg", std::nullopt, std::nullopt);
    // With no name, the asset gets a generated 36-character name plus ".jpg", right under
    // "assets/".
    ASSERT_EQ(unnamed.size(), std::string("assets/").size() + 36 + 4);
    EXPECT_TRUE(unnamed.ends_with(".jpg"));
    // "!!!" cleans to an empty name and "" to an empty subfolder. Both count as absent, so a new
    // generated name is made, different from the earlier one.
    EXPECT_NE(save_asset(assets, "u", "jpg", "!!!", std::string("")), unnamed);  // a blank name is no name

    // A subfolder appears as a folder inside the returned reference.
    EXPECT_EQ(save_asset(assets, "s", "png", "sig", "signatures"), "assets/signatures/sig.png");
    // Empty data is stored as an empty file, and an empty extension falls back to "png".
    EXPECT_EQ(save_asset(assets, "", "", "empty", std::nullopt), "assets/empty.png");
    EXPECT_EQ(read_file(assets / "empty.png"), "");
}

TEST(SaveAsset, HostileSubFoldersAndNamesStayInsideTheAssetsFolder) {
    TempDir temp;
    const auto notes = temp.path() / "notes";
    const auto assets = notes / "assets";
    struct Case {
        std::optional<std::string> subdir;
        std::optional<std::string> name;
        std::string expected;
    };
    // Each subfolder and name is cleaned on its own, so "..", separators, NUL and control
    // characters only ever shorten them. A name that cleans to nothing gets a generated name.
    const Case cases[] = {
        {"../x", "a", "assets/x/a.png"},
        {"///", "b", "assets/b.png"},
        {"/etc", "c", "assets/etc/c.png"},
        {"..\\..\\up", "d", "assets/up/d.png"},
        {std::string("n\0ul", 4), "e", "assets/nul/e.png"},
        {"a/b/c", "../../../../f", "assets/abc/f.png"},
        {"..", "..", ""},  // a fresh name, directly in assets
        {"\n\t\x01", "/", ""},
    };
    for (const auto& c : cases) {
        const std::string ref = save_asset(assets, "data", "png", c.name, c.subdir);
        if (!c.expected.empty())
            EXPECT_EQ(ref, c.expected);
        else
            EXPECT_EQ(ref.find('/', 7), std::string::npos) << ref;
    }
    // Nothing was written anywhere but below notes/assets.
    for (const auto& file : files_below(temp.path())) EXPECT_TRUE(file.starts_with("notes/assets/")) << file;
}

TEST(RawUpload, TakesThePlainAsciiExtensionHeaderOrBin) {
    // With no x-ext header, the extension is "bin".
    EXPECT_EQ(raw_upload_extension({}), "bin");
    EXPECT_EQ(raw_upload_extension({{"x-ext", "mp4"}}), "mp4");
    // A tab passes through here, while DEL (0x7f) or a non-ASCII letter sends the extension to
    // "bin".
    EXPECT_EQ(raw_upload_extension({{"x-ext", "we bm\t"}}), "we bm\t");  // cleaned later by save_asset
    EXPECT_EQ(raw_upload_extension({{"x-ext", "pngé"}}), "bin");
    EXPECT_EQ(raw_upload_extension({{"x-ext", "png\x7f"}}), "bin");
}

TEST(ListAssets, ListsPicturesAndMediaNewestFirst) {
    TempDir temp;
    const auto assets = temp.path() / "assets";
    // A missing assets folder, or a missing subfolder, lists as empty and raises no error.
    EXPECT_EQ(list_assets(assets, std::nullopt), Texts{});
    EXPECT_EQ(list_assets(assets, "missing"), Texts{});

    const auto now = fs::file_time_type::clock::now();
    // The ages set the order newest first: new (-10 s), mid (-100 s), then old (-300 s). The pdf,
    // txt and extensionless files are not pictures or media, so they are left out, even though the
    // MP4 extension is uppercase.
    const std::pair<const char*, int> files[] = {{"old.png", -300}, {"new.MP4", -10}, {"mid.gif", -100},
                                                 {"doc.pdf", 0},    {"notes.txt", 0}, {"noext", 0}};
    for (const auto& [name, age] : files) {
        put(assets / name, 3);
        fs::last_write_time(assets / name, now + std::chrono::seconds(age));
    }
    // The folder named like a picture, the symlink and the file in the subfolder must all stay out
    // of the top-level listing.
    fs::create_directories(assets / "folder.png");
    fs::create_symlink(assets / "old.png", assets / "link.png");
    put(assets / "signatures/s.png", 1);

    EXPECT_EQ(list_assets(assets, std::nullopt), (Texts{"assets/new.MP4", "assets/mid.gif", "assets/old.png"}));
    // "../signatures" cleans to "signatures", so only that subfolder is listed.
    EXPECT_EQ(list_assets(assets, "../signatures"), Texts{"assets/signatures/s.png"});
}

TEST(SignatureNames, AllowPlainFileNamesOnly) {
    // A valid name maps to a reference under assets/signatures.
    EXPECT_EQ(signature_reference("sig.png"), "assets/signatures/sig.png");
    EXPECT_EQ(signature_reference("a-b_c.1.png"), "assets/signatures/a-b_c.1.png");
    // Each of these is refused with the same message. The list covers empty names, "..", double
    // dots, both kinds of slash, spaces, NUL and non-ASCII letters.
    for (const std::string& bad : Texts{"", "a..png", "..", "../x.png", "a/b.png", "a\\b.png", "/etc/passwd", "a b.png",
                                        std::string("a\0b", 3), "ü.png"}) {
        try {
            signature_reference(bad);
            ADD_FAILURE() << "accepted " << bad;
        } catch (const AppError& e) {
            EXPECT_EQ(e.text(), "invalid signature name");
        }
    }
}


TEST(StorageUsage, CountsEveryCategoryByItsRules) {
    TempDir temp;
    const auto data = temp.path() / "Documents/Duzarer";
    const auto app_data = temp.path() / "AppData";
    const StorageLocations where{data / "notes", data / "trash", data / "backgrounds", data / "settings.json",
                                 app_data};
    // A notebook with two pages; a page whose "notebook" is an ordinary note; a loose note;
    // a note file the index doesn't know.
    put(data / "notes/nb.md", 100);
    put(data / "notes/p1.md", 10);
    put(data / "notes/p2.md", 20);
    put(data / "notes/plain.md", 1);
    put(data / "notes/odd.md", 2);
    put(data / "notes/unindexed.MD", 4);
    put(data / "notes/readme.txt", 1000);
    put(data / "notes/assets/a.png", 5000);
    put(data / "notes/assets/b.JPG", 3000);
    put(data / "notes/assets/doc-images/c.svg", 700);
    put(data / "notes/assets/anim.gif", 20000);
    put(data / "notes/assets/v.mp4", 100000);
    put(data / "notes/assets/f.pdf", 40);
    put(data / "notes/other/x.png", 6);
    // Symlinks are not counted. Otherwise media would gain v.mp4's 100000 bytes again and
    // notebooks nb.md's 100.
    fs::create_symlink(data / "notes/assets/v.mp4", data / "notes/assets/linked.mp4");
    fs::create_symlink(data / "notes/nb.md", data / "notes/linked.md");
    // Bin: a notebook with a page, their tombstones, an asset with its tombstone.
    put(data / "trash/old.md", 300);
    put(data / "trash/old.json", 50);
    put(data / "trash/oldpage.md", 30);
    put(data / "trash/oldpage.json", 60);
    put(data / "trash/assets/asset-1.png", 4000);
    put(data / "trash/assets/asset-1.json", 70);
    put(data / "backgrounds/home.jpg", 900);
    put(data / "settings.json", 80);
    put(data / "graph-layout.json", 90);
    // The page history counts as one item of "other", whatever its files.
    put(data / ".git/index", 400);
    put(data / ".git/objects/pack/p.pack", 600);
    put(app_data / "index.sqlite", 8000);
    put(app_data / "index.sqlite-wal", 800);
    put(app_data / "index.sqlite-shm", 32);
    put(app_data / "unrelated", 5);

    // The index tells notebooks and their pages apart.
    Database db = open_index(temp.path() / "index.sqlite");
    // "nb" is a notebook with pages p1 and p2. "odd" names "plain" as its notebook, but plain is
    // an ordinary note, so odd counts as a loose page. "gone" has no file, so it adds nothing.
    for (const auto& [id, kind, folder] : std::vector<std::array<std::string, 3>>{{"nb", "folder", ""},
                                                                                  {"p1", "", "nb"},
                                                                                  {"p2", "", "nb"},
                                                                                  {"plain", "", ""},
                                                                                  {"odd", "", "plain"},
                                                                                  {"gone", "", "nb"}}) {
        Note note;
        note.meta.id = id;
        note.meta.kind = kind;
        note.meta.folder = folder;
        note.path = (data / "notes" / (id + ".md")).string();
        upsert_note(db, note);
    }
    SettledFolderSizes history_objects;
    const StorageUsage usage = measure_storage(notebook_membership(db), where, history_objects);
    const Json j = storage_usage_to_json(usage);
    EXPECT_EQ(j["path"], data.string());
    // The sums work out as follows. Pages: plain 1 + odd 2 + unindexed 4 = 7 over 3 files.
    // Notebooks: 100 + 10 + 20 = 130 as one item. Images: 5000 + 3000 + 700 = 8700. Media: the gif
    // and mp4 make 120000. Trash: 4510 bytes in 3 pairs. Other: readme 1000, pdf 40, other/x.png
    // 6, background 900, settings 80, graph layout 90, history 1000 as one item, and the three
    // index files 8832, for 11948 over 10 items. The app data file "unrelated" is not counted.
    const Json expected = Json::parse(R"([
        {"id":"pages","bytes":7,"count":3},
        {"id":"notebooks","bytes":130,"count":1},
        {"id":"images","bytes":8700,"count":3},
        {"id":"media","bytes":120000,"count":2},
        {"id":"trash","bytes":4510,"count":3},
        {"id":"other","bytes":11948,"count":10}])");
    EXPECT_EQ(j["categories"], expected);
    EXPECT_EQ(j["total"], 7 + 130 + 8700 + 120000 + 4510 + 11948);
    // The key order of the reply is pinned too: total, then path, then categories.
    Texts keys;
    for (const auto& [k, v] : j.items()) keys.push_back(k);
    EXPECT_EQ(keys, (Texts{"total", "path", "categories"}));
}

TEST(StorageUsage, ReportsEveryCategoryWhenNothingExists) {
    TempDir temp;
    const StorageLocations where{temp.path() / "notes", temp.path() / "trash", temp.path() / "backgrounds",
                                 temp.path() / "settings.json", temp.path() / "app"};
    SettledFolderSizes history_objects;
    // With no folders at all, every one of the six categories is still reported with zero bytes
    // and zero items, and "other" comes last.
    const Json j = storage_usage_to_json(measure_storage(NotebookMembership{}, where, history_objects));
    EXPECT_EQ(j["total"], 0);
    ASSERT_EQ(j["categories"].size(), 6u);
    EXPECT_EQ(j["categories"][5], Json::parse(R"({"id":"other","bytes":0,"count":0})"));
}

TEST(StorageUsage, KeepsAHistoryObjectFolderCountOnlyWhileTheFolderIsUnchanged) {
    TempDir temp;
    const auto data = temp.path() / "Documents/Duzarer";
    const StorageLocations where{data / "notes", data / "trash", data / "backgrounds", data / "settings.json",
                                 temp.path() / "AppData"};
    const auto objects = data / ".git/objects/ab";
    put(objects / "c1", 100);
    put(objects / "c2", 50);
    put(data / ".git/HEAD", 7);
    SettledFolderSizes history_objects;
    // Category 5 is "other", where the history's bytes are counted.
    const auto history_bytes = [&] {
        return storage_usage_to_json(measure_storage(NotebookMembership{}, where, history_objects))["categories"][5]
            .at("bytes")
            .get<std::uint64_t>();
    };
    // Just changed: counted every time, as a file may still come within the same clock tick.
    // (Object files never change in place; doing so shows whether the folder is read again.)
    const auto overwrite_in_place = [](const fs::path& file, std::size_t bytes) {
        // Truncating keeps the same file, so the folder's list of entries does not change.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << std::string(bytes, 'y');
    };
    // 100 + 50 + HEAD's 7 = 157. After c2 grows to 60, the total is 167, read again because the
    // folder changed just now.
    EXPECT_EQ(history_bytes(), 157u);
    overwrite_in_place(objects / "c2", 60);
    EXPECT_EQ(history_bytes(), 167u);

    // Long unchanged: the count is kept...
    fs::last_write_time(objects, fs::file_time_type::clock::now() - std::chrono::hours(1));
    EXPECT_EQ(history_bytes(), 167u);
    overwrite_in_place(objects / "c2", 70);
    // The folder time is an hour old, so the cached 167 is kept, even though c2 is now 70 bytes.
    EXPECT_EQ(history_bytes(), 167u);
    // ...until a file comes or goes, or the folder is replaced.
    put(objects / "c3", 5);
    // Adding c3 changes the folder, so it is read again: 100 + 70 + 5 + 7 = 182.
    EXPECT_EQ(history_bytes(), 182u);
    fs::last_write_time(objects, fs::file_time_type::clock::now() - std::chrono::hours(1));
    EXPECT_EQ(history_bytes(), 182u);
    fs::remove(objects / "c1");
    // Removing c1 is noticed even after the time was set back: 70 + 5 + 7 = 82.
    EXPECT_EQ(history_bytes(), 82u);
    fs::rename(objects, data / ".git/objects/old");
    fs::create_directories(objects);
    put(objects / "d1", 1);
    fs::last_write_time(objects, fs::file_time_type::clock::now() - std::chrono::hours(1));
    // The new "ab" is read afresh although its time was set back an hour. "old" adds 70 + 5 = 75.
    EXPECT_EQ(history_bytes(), 7u + 75u + 1u);  // "old" is no object folder: walked file by file
}

}  // namespace
}  // namespace duzarer::testing
