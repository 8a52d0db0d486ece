/*
 * Starts the server as a process and checks what its host commands leave behind: preferences in
 * settings.json and injected into the page, background images stored under the data directory and
 * served through /asset/, an autostart entry under the home directory, and the sentences that
 * refuse bad links and out-of-order update commands. Each test starts its own ServerProcess. The
 * last test starts twice on one temporary home with older data directories in it, to see that data
 * is carried over and moved at the first start and left alone at the second.
 */
#include <gtest/gtest.h>

#include "support/server_process.h"

namespace duzarer::testing {
namespace {

namespace fs = std::filesystem;

// Loads the page with the instance cookie, whose name carries the port, and throws unless the
// answer is 200, so the callers can search the HTML directly.
std::string page_with_prefs(const ServerProcess& server) {
    auto c = server.client();
    auto page = c.Get("/", {{"Cookie", "duzarer_token_" + std::to_string(server.port()) + "=" + server.token()}});
    if (!page || page->status != 200) throw std::runtime_error("the page did not load");
    return page->body;
}

// Replaces each '/' with %2F so an absolute path becomes one segment after /asset/; "/d/b.png"
// becomes "/asset/%2Fd%2Fb.png". No other character is encoded.
std::string asset_path(const std::string& absolute) {
    std::string out = "/asset/";
    for (const char c : absolute) out += c == '/' ? std::string("%2F") : std::string(1, c);
    return out;
}

TEST(HostServices, SavedPreferencesReachTheNextPage) {
    ServerProcess server;
    // Before anything is saved the page injects null.
    EXPECT_NE(page_with_prefs(server).find("window.__DUZARER_PREFS__ = null;"), std::string::npos);

    const Reply saved =
        server.call("save_preferences",
                    {{"prefs", {{"vederuzo:zoom", "1.25"}, {"theme", "dark"}, {"vederuzo:accent", "</script>"}}}});
    EXPECT_EQ(saved.status, 200);
    EXPECT_TRUE(saved.body.is_null());
    // Of the three keys only the two with the vederuzo: prefix are stored, in sorted order with
    // two-space indentation; "theme" is not written.
    EXPECT_EQ(read_file(server.data_dir() / "settings.json"),
              "{\n  \"vederuzo:accent\": \"</script>\",\n  \"vederuzo:zoom\": \"1.25\"\n}");
    // The value cannot end the injected script early.
    EXPECT_NE(page_with_prefs(server).find(
                  "window.__DUZARER_PREFS__ = {\"vederuzo:accent\":\"\\u003c/script>\",\"vederuzo:zoom\":\"1.25\"};"),
              std::string::npos);

    // A number value is refused with 400 and the settings file keeps the earlier values.
    const Reply number = server.call("save_preferences", {{"prefs", {{"vederuzo:zoom", 2}}}});
    EXPECT_EQ(number.status, 400);
    EXPECT_EQ(number.body, "The argument 'prefs' of the command save_preferences must be an object of text values.");
    EXPECT_NE(read_file(server.data_dir() / "settings.json").find("1.25"), std::string::npos);
}

TEST(HostServices, BackgroundsAreStoredListedServedAndCleared) {
    ServerProcess server;
    // The bytes come as a list of numbers; the extension ".PNG" is stored lower-cased, as
    // home.png.
    const Reply stored =
        server.call("set_background", {{"slot", "home"}, {"data", {137, 80, 78, 71}}, {"ext", ".PNG"}});
    ASSERT_EQ(stored.status, 200) << stored.body;
    const std::string path = stored.body.get<std::string>();
    EXPECT_EQ(fs::path(path), server.data_dir() / "backgrounds/home.png");

    const Reply listed = server.call("get_backgrounds");
    // Both slots are listed, the one never set as null.
    EXPECT_EQ(listed.body.dump(), Json({{"home", path}, {"editor", nullptr}}).dump());

    auto c = server.client();
    auto image = c.Get(asset_path(path).c_str(), {{"X-Duzarer-Token", server.token()}});
    ASSERT_TRUE(image);
    EXPECT_EQ(image->status, 200);
    // The four bytes sent come back unchanged as "\x89PNG".
    EXPECT_EQ(image->body, std::string("\x89PNG"));

    // Slot names are case-sensitive: "Home" is refused while "home" is cleared.
    const Reply wrong = server.call("clear_background", {{"slot", "Home"}});
    EXPECT_EQ(wrong.status, 400);
    EXPECT_EQ(wrong.body, "Unknown background slot 'Home'.");
    EXPECT_EQ(server.call("clear_background", {{"slot", "home"}}).status, 200);
    EXPECT_TRUE(server.call("get_backgrounds").body["home"].is_null());
}

TEST(HostServices, LaunchAtLoginWritesAnAutostartEntryForThisProgram) {
    ServerProcess server;
    EXPECT_EQ(server.call("get_autostart").body, false);
    EXPECT_EQ(server.call("set_autostart", {{"enabled", true}}).status, 200);
    EXPECT_EQ(server.call("get_autostart").body, true);
    const std::string entry = read_file(server.home() / ".config/autostart/Duzarer.desktop");
    // The Exec line quotes the canonical path of the binary under test.
    EXPECT_NE(entry.find("\nExec=\"" + fs::canonical(DUZARER_BINARY).string() + "\"\n"), std::string::npos) << entry;
    EXPECT_EQ(server.call("set_autostart", {{"enabled", false}}).status, 200);
    EXPECT_EQ(server.call("get_autostart").body, false);
    // A non-boolean value is refused.
    EXPECT_EQ(server.call("set_autostart", {{"enabled", "yes"}}).status, 400);
}

TEST(HostServices, OnlyWebAndMailLinksAreHandedToTheSystem) {
    ServerProcess server;
    // Every scheme here, and the empty text, gets the same sentence; no http(s) link is tried, so
    // nothing is handed to the system.
    for (const char* url : {"ftp://example.com", "file:///etc/passwd", "javascript:alert(1)", ""}) {
        const Reply refused = server.call("open_external", {{"url", url}});
        EXPECT_EQ(refused.status, 400);
        EXPECT_EQ(refused.body, "Only http(s) and mailto links can be opened.");
    }
}

TEST(HostServices, UpdateCommandsExplainThemselvesBeforeAnyCheck) {
    ServerProcess server;
    // Downloading before a check and installing before a download are each refused with what to do
    // first.
    const Reply download = server.call("download_update", {{"onProgress", "__CHANNEL__:1"}});
    EXPECT_EQ(download.status, 400);
    EXPECT_EQ(download.body, "Check for the latest version first.");
    const Reply install = server.call("install_update");
    EXPECT_EQ(install.status, 400);
    EXPECT_EQ(install.body, "Download the update first.");
}

TEST(HostServices, StartUpCarriesMovesAndMigratesOlderData) {
    TempDir home;
    const fs::path support = home.path() / "Library/Application Support";
    const auto put = [](const fs::path& file, const std::string& text) {
        fs::create_directories(file.parent_path());
        write_file_atomically(file, text);
    };
    // Previous identifier: one note and an index that must stay behind.
    put(support / "riz.irerorod.uvi/notes/carried.md", "---\nid: carried\ntitle: Carried\n---\nbody\n");
    // An index file with content that is not a database, to show it is not carried over.
    put(support / "riz.irerorod.uvi/index.sqlite", "not a database");
    // A background under a second older directory, which must be moved into the data directory.
    put(support / "com.kel-vara.desktop/backgrounds/home.png", "png");
    {
        ServerProcess server(home.path());
        const std::string out = server.stdout_text();
        const std::string carried = "Carried 1 file(s) over from the previous data dir.\n";
        const std::string moved = "Moved 2 file(s) to " + server.data_dir().string() + ".\n";
        ASSERT_NE(out.find(carried), std::string::npos) << out;
        ASSERT_NE(out.find(moved), std::string::npos) << out;
        // The start reports carrying first, then moving, then indexing, and prints no migration
        // line.
        EXPECT_LT(out.find(carried), out.find(moved));
        EXPECT_LT(out.find(moved), out.find("Indexed "));
        EXPECT_EQ(out.find("Migrated"), std::string::npos);
        EXPECT_TRUE(fs::exists(server.notes_dir() / "carried.md"));
        EXPECT_TRUE(fs::exists(server.data_dir() / "backgrounds/home.png"));
        // The carried note is also kept in notes-moved-to-documents under the app data directory.
        EXPECT_TRUE(fs::exists(server.app_data_dir() / "notes-moved-to-documents/carried.md"));
        // The old index content does not reach the new index file.
        EXPECT_EQ(read_file(server.app_data_dir() / "index.sqlite").find("not a database"), std::string::npos);
    }
    // Done once: a second start prints none of these lines.
    ServerProcess again(home.path());
    // The same home as the first start, so the carried and moved files are already in place.
    const std::string out = again.stdout_text();
    EXPECT_EQ(out.find("Carried"), std::string::npos) << out;
    EXPECT_EQ(out.find("Moved"), std::string::npos) << out;
}

}  // namespace
}  // namespace duzarer::testing
