/*
 * Drives the asset, link, layout, storage and export commands of a running server over HTTP.
 * post_raw sends raw bytes to save_asset_raw and passes the extension and subfolder as x-ext and
 * x-subdir headers; the other calls go through ServerProcess::call with JSON arguments. The asset
 * tests check that uploads land byte for byte under the notes folder's assets folder, that names
 * and subfolders are cleaned so nothing leaves it, and that deletions move files into the Recycle
 * Bin. write_note seeds note files before the server starts, so the link tests see them already
 * indexed.
 */
#include <gtest/gtest.h>

#include <random>

#include "notes/note_format.h"
#include "support/server_process.h"

namespace duzarer::testing {
namespace {

namespace fs = std::filesystem;

// Adds the token header every IPC call carries, then the test's extra headers. The reply body is
// parsed as JSON whatever the status, and no response at all throws so the test fails.
Reply post_raw(const ServerProcess& server, const std::string& body, const httplib::Headers& extra,
               const std::string& content_type = "application/octet-stream") {
    auto c = server.client();
    httplib::Headers headers = {{"X-Duzarer-Token", server.token()}};
    headers.insert(extra.begin(), extra.end());
    auto res = c.Post("/ipc/save_asset_raw", headers, body, content_type);
    if (!res) throw std::runtime_error("no answer from the server");
    return {res->status, Json::parse(res->body)};
}

TEST(AssetsOverHttp, RawUploadIsStoredByteForByte) {
    ServerProcess server;
    // Six MiB plus 13 bytes of random data from a fixed seed of 42, so every run sends the same
    // bytes, zeros and high values included.
    std::string body(6 * 1024 * 1024 + 13, '\0');
    std::mt19937 random(42);
    for (auto& b : body) b = static_cast<char>(random() & 0xFF);

    // The upper-case extension MP4 comes back lower-cased as .mp4.
    const Reply stored = post_raw(server, body, {{"x-ext", "MP4"}});
    ASSERT_EQ(stored.status, 200) << stored.body;
    const std::string ref = stored.body.get<std::string>();
    EXPECT_TRUE(ref.starts_with("assets/") && ref.ends_with(".mp4")) << ref;
    EXPECT_EQ(read_file(server.notes_dir() / ref), body);

    // With no x-ext header, or with one holding a non-ASCII letter, the file is stored as .bin.
    const Reply no_header = post_raw(server, "abc", {});
    EXPECT_TRUE(no_header.body.get<std::string>().ends_with(".bin"));
    const Reply foreign_header = post_raw(server, "abc", {{"x-ext", "p\xc3\xa9ng"}});
    EXPECT_TRUE(foreign_header.body.get<std::string>().ends_with(".bin"));

    // Sent as JSON through call, save_asset_raw is refused because it takes only a raw body.
    const Reply json_body = server.call("save_asset_raw", Json{{"data", Json::array({1, 2})}});
    EXPECT_EQ(json_body.status, 400);
    EXPECT_EQ(json_body.body, "save_asset_raw expects a binary invoke body");

    const Reply listed = server.call("list_assets", Json{{"subdir", nullptr}});
    EXPECT_EQ(listed.body, Json::array({ref}));  // .bin files are not pictures or media
    const Reply dir = server.call("get_assets_dir");
    // The reply is the notes folder joined to /assets with a forward slash.
    EXPECT_EQ(dir.body, server.notes_dir().string() + "/assets");
}

TEST(AssetsOverHttp, RawUploadGoesToTheCleanedSubFolder) {
    ServerProcess server;
    // doc-images is kept as given. ../../etc loses its parent steps and keeps etc, and //
    // collapses to the assets root.
    const struct {
        std::string subdir;
        std::string folder;
    } cases[] = {{"doc-images", "assets/doc-images/"}, {"../../etc", "assets/etc/"}, {"//", "assets/"}};
    for (const auto& c : cases) {
        const Reply stored = post_raw(server, "\x89PNG", {{"x-ext", "png"}, {"x-subdir", c.subdir}});
        ASSERT_EQ(stored.status, 200) << stored.body;
        const std::string ref = stored.body.get<std::string>();
        // The reference must start with the expected folder and hold no further slash, so the file
        // sits directly in that folder.
        EXPECT_TRUE(ref.starts_with(c.folder) && ref.find('/', c.folder.size()) == std::string::npos) << ref;
        EXPECT_EQ(read_file(server.notes_dir() / ref), "\x89PNG");
    }
    // The parent steps must not have created an etc folder next to the notes folder.
    EXPECT_FALSE(std::filesystem::exists(server.notes_dir().parent_path() / "etc"));
}

TEST(AssetsOverHttp, SaveAssetKeepsEverythingInsideTheAssetsFolder) {
    ServerProcess server;
    // .PNG becomes png, and ../../x y becomes xy once the parent steps and the space are removed.
    // ../../../etc becomes etc, and the bytes 137, 80, 78, 71 are written as \x89PNG.
    const Reply saved = server.call("save_asset", Json{{"data", Json::array({137, 80, 78, 71})},
                                                       {"ext", ".PNG"},
                                                       {"name", "../../x y"},
                                                       {"subdir", "../../../etc"}});
    ASSERT_EQ(saved.status, 200) << saved.body;
    EXPECT_EQ(saved.body, "assets/etc/xy.png");
    EXPECT_EQ(read_file(server.notes_dir() / "assets/etc/xy.png"), "\x89PNG");

    // 256 does not fit in a byte, so the data list is refused.
    const Reply bad_bytes = server.call("save_asset", Json{{"data", Json::array({256})}, {"ext", "png"}});
    EXPECT_EQ(bad_bytes.status, 400);
}

TEST(AssetsOverHttp, DeletedAssetsAndSignaturesGoToTheBinAndHostilePathsAreRefused) {
    ServerProcess server;
    const fs::path assets = server.notes_dir() / "assets";
    ASSERT_EQ(server.call("save_asset", Json{{"data", Json::array({1})}, {"ext", "png"}, {"name", "pic"}}).status, 200);
    // sig is saved under assets/signatures, which delete_signature addresses by bare file name.
    ASSERT_EQ(server
                  .call("save_asset",
                        Json{{"data", Json::array({2})}, {"ext", "png"}, {"name", "sig"}, {"subdir", "signatures"}})
                  .status,
              200);
    // Something outside the assets folder that hostile references aim at.
    write_file_atomically(server.notes_dir() / "keep.md", "keep");
    // data_dir is the notes folder's parent, so ../outside.png resolved from the notes folder
    // would reach this file.
    write_file_atomically(server.data_dir() / "outside.png", "keep");

    // Each reference steps or points outside assets: parent steps, an absolute path, a wrong
    // leading folder, a backslash step, a drive-letter colon and an embedded NUL. The explicit
    // length 16 keeps both the NUL and the x in the string.
    for (const std::string& rel :
         std::vector<std::string>{"assets/../keep.md", "../outside.png", "/etc/passwd", "notes/assets/pic.png",
                                  "assets/..\\keep.md", "assets/c:pic.png", std::string("assets/pic.png\0x", 16)}) {
        const Reply refused = server.call("delete_asset", Json{{"rel", rel}});
        EXPECT_EQ(refused.status, 400) << rel;
        EXPECT_EQ(refused.body, "Invalid file path.") << rel;
    }
    for (const std::string& name :
         std::vector<std::string>{"", "../pic.png", "a..png", "x/../../keep.md", "sig.png\n"}) {
        const Reply refused = server.call("delete_signature", Json{{"name", name}});
        EXPECT_EQ(refused.body, "invalid signature name") << name;
    }
    // None of the refused calls removed anything, inside or outside the assets folder.
    EXPECT_TRUE(fs::exists(assets / "pic.png"));
    EXPECT_TRUE(fs::exists(assets / "signatures/sig.png"));
    EXPECT_TRUE(fs::exists(server.notes_dir() / "keep.md"));
    EXPECT_TRUE(fs::exists(server.data_dir() / "outside.png"));

    // Valid deletes reply null. Deleting an asset that never existed still succeeds and adds no
    // bin entry, as the two originals below show.
    EXPECT_EQ(server.call("delete_asset", Json{{"rel", "assets/pic.png"}}).body, nullptr);
    EXPECT_EQ(server.call("delete_signature", Json{{"name", "sig.png"}}).body, nullptr);
    EXPECT_EQ(server.call("delete_asset", Json{{"rel", "assets/never-was.png"}}).status, 200);
    EXPECT_FALSE(fs::exists(assets / "pic.png"));
    EXPECT_FALSE(fs::exists(assets / "signatures/sig.png"));

    Json originals = Json::array();
    // Each bin entry records its original path relative to the notes folder. Sorting removes any
    // dependence on listing order.
    for (const auto& entry : server.call("list_trash").body) originals.push_back(entry["original"]);
    std::sort(originals.begin(), originals.end());
    EXPECT_EQ(originals, Json::array({"assets/pic.png", "assets/signatures/sig.png"}));
}

// Writes a note file into the notes folder before the server starts, so that start-up indexes it.
void write_note(const fs::path& notes_dir, const std::string& id, const std::string& title, const std::string& body,
                const std::string& kind = "", const std::string& updated_at = "2025-01-01T00:00:00Z") {
    // Fields left unset keep Frontmatter's defaults. note_file_path chooses the file from the id,
    // and the text is written atomically.
    Frontmatter f;
    f.id = id;
    f.title = title;
    f.kind = kind;
    f.updated_at = updated_at;
    fs::create_directories(notes_dir);
    write_file_atomically(note_file_path(notes_dir, id), render_note(f, body));
}

TEST(LinksOverHttp, GraphBacklinksLayoutAndStorage) {
    TempDir home;
    const fs::path notes = home.path() / "Documents/Duzarer/notes";
    write_note(notes, "a", "Alpha", "To [b](duzarer://b). ![i](assets/i.png)", "", "2025-01-02T00:00:00Z");
    write_note(notes, "b", "Beta", "Back to duzarer://a.");
    write_note(notes, "nb", "Book", "duzarer://a", "folder");
    ServerProcess server(home.path());

    const Reply graph = server.call("get_link_graph");
    ASSERT_EQ(graph.status, 200) << graph.body;
    ASSERT_EQ(graph.body.size(), 3u);
    for (const auto& node : graph.body) {
        if (node["id"] == "a") {
            EXPECT_EQ(node["links"], Json::array({"b"}));
            EXPECT_EQ(node["attachments"], Json::array({"assets/i.png"}));
        } else if (node["id"] == "b") {
            EXPECT_EQ(node["links"], Json::array({"a."}));  // the full stop is part of the target
        } else {
            EXPECT_EQ(node["links"], Json::array());
        }
    }
    // b is returned although its recorded target is a. with the full stop, and nb is not returned.
    const Reply backlinks = server.call("find_backlinks", Json{{"id", "a"}});
    ASSERT_EQ(backlinks.body.size(), 1u);
    EXPECT_EQ(backlinks.body[0]["id"], "b");
    EXPECT_EQ(backlinks.body[0]["title"], "Beta");

    // Before any save, loading the layout gives an empty string.
    EXPECT_EQ(server.call("load_graph_layout").body, "");
    EXPECT_EQ(server.call("save_graph_layout", Json{{"json", R"({"a":[1,2]})"}}).body, nullptr);
    EXPECT_EQ(read_file(server.data_dir() / "graph-layout.json"), R"({"a":[1,2]})");
    // Cut-off JSON is refused and leaves the stored layout untouched, as the load below confirms.
    const Reply cut_off = server.call("save_graph_layout", Json{{"json", R"({"a":[1,)"}});
    EXPECT_EQ(cut_off.status, 400);
    EXPECT_EQ(cut_off.body, "Invalid graph layout.");
    EXPECT_EQ(server.call("load_graph_layout").body, R"({"a":[1,2]})");

    const Reply usage = server.call("get_storage_usage");
    ASSERT_EQ(usage.status, 200) << usage.body;
    EXPECT_EQ(usage.body["path"], server.data_dir().string());
    EXPECT_EQ(usage.body["categories"][0]["id"], "pages");
    // The pages category counts 2 of the three notes.
    EXPECT_EQ(usage.body["categories"][0]["count"], 2);
    EXPECT_EQ(usage.body["categories"][1]["count"], 1);
    EXPECT_GT(usage.body["categories"][5]["bytes"].get<std::uint64_t>(), 0u);  // the index files at least

    const Reply exported = server.call("export_note", Json{{"id", "a"}});
    ASSERT_EQ(exported.status, 200) << exported.body;
    // export_note copies the note file unchanged into the home's Downloads folder, named after the
    // title.
    EXPECT_EQ(exported.body, (home.path() / "Downloads/Alpha.md").string());
    EXPECT_EQ(read_file(home.path() / "Downloads/Alpha.md"), read_file(notes / "a.md"));
    EXPECT_EQ(server.call("export_note", Json{{"id", "nope"}}).body, "Note not found: nope");
    // export_doc writes the HTML under the title with a .doc extension in the same Downloads
    // folder.
    const Reply doc = server.call("export_doc", Json{{"title", "Alpha"}, {"html", "<p>x</p>"}});
    EXPECT_EQ(doc.body, (home.path() / "Downloads/Alpha.doc").string());
}

}  // namespace
}  // namespace duzarer::testing
