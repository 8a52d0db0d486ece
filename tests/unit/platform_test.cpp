/*
 * Tests platform hooks: login items written as an XDG autostart entry or a LaunchAgent property
 * list under a temporary home, the quoting of the Exec line, the filter on which links may be
 * opened outside the app, and the detached launch of an opener program. Both login items run one
 * shared cycle through the LaunchAtLogin interface. The opener tests use a small shell script that
 * records its arguments in a file, so they can check exactly what the child received.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <thread>

#include "app/host_commands.h"
#include "core/app_error.h"
#include "core/files.h"
#include "platform/linux/xdg_autostart.h"
#include "platform/macos/launch_agent.h"
#include "platform/system_opener.h"
#include "support/temp_dir.h"

namespace duzarer::testing {
namespace {

namespace fs = std::filesystem;

// Runs the same enable / is-enabled / disable cycle on any login-item implementation.
void check_login_item_cycle(LaunchAtLogin& item, const fs::path& file) {
    EXPECT_FALSE(item.is_enabled());
    item.disable();  // nothing to remove is fine
    item.enable();
    EXPECT_TRUE(item.is_enabled());
    EXPECT_TRUE(fs::is_regular_file(file));
    item.enable();  // twice is the same as once
    EXPECT_TRUE(item.is_enabled());
    item.disable();
    EXPECT_FALSE(item.is_enabled());
    EXPECT_FALSE(fs::exists(file));
}

TEST(LaunchAtLogin, XdgAutostartEntryStartsTheExecutableWithNoArguments) {
    TempDir home;
    XdgAutostart item(home.path(), "/opt/duzarer/bin/duzarer");
    EXPECT_EQ(item.entry_file(), home.path() / ".config/autostart/Duzarer.desktop");
    check_login_item_cycle(item, item.entry_file());

    item.enable();
    const std::string entry = read_file(item.entry_file());
    // rfind at 0 checks that the entry starts with the group header; the other keys are searched
    // with newlines around them, so each must be a whole line.
    EXPECT_EQ(entry.rfind("[Desktop Entry]\n", 0), 0u);
    EXPECT_NE(entry.find("\nType=Application\n"), std::string::npos);
    EXPECT_NE(entry.find("\nName=Duzarer\n"), std::string::npos);
    EXPECT_NE(entry.find("\nExec=\"/opt/duzarer/bin/duzarer\"\n"), std::string::npos);
}

TEST(LaunchAtLogin, ExecQuotesAwkwardPathsAsOneArgument) {
    const std::pair<std::string, std::string> cases[] = {
        {"/home/a b/duzarer", R"("/home/a b/duzarer")"},   {"/x/100%/d", R"("/x/100%%/d")"},
        {"/x/$HOME/`id`/d", R"("/x/\\$HOME/\\`id\\`/d")"}, {"/x/\"q\"/d", R"("/x/\\"q\\"/d")"},
        {"/x/back\\slash", R"("/x/back\\\\slash")"},       {"/x/line\nbreak", R"("/x/line\nbreak")"},
    };
    // As the cases show, each path becomes one double-quoted argument. Percent is doubled, dollar,
    // backquote and double quote get two backslashes in front, a backslash becomes four, and a
    // newline becomes the two characters backslash and n.
    for (const auto& [path, exec] : cases) EXPECT_EQ(desktop_exec_value(path), exec) << path;
}

TEST(LaunchAtLogin, LaunchAgentPropertyListRunsTheExecutableAtLoad) {
    TempDir home;
    LaunchAgent item(home.path(), "/Applications/Duzarer & Co.app/Contents/MacOS/Duzarer");
    EXPECT_EQ(item.agent_file(), home.path() / "Library/LaunchAgents/Duzarer.plist");
    check_login_item_cycle(item, item.agent_file());

    item.enable();
    const std::string plist = read_file(item.agent_file());
    EXPECT_NE(plist.find("<key>Label</key>\n  <string>Duzarer</string>"), std::string::npos);
    // The ampersand in the path must appear as &amp;, so the program path is XML-escaped inside
    // the string element.
    EXPECT_NE(plist.find("<key>ProgramArguments</key>\n  <array>\n"
                         "    <string>/Applications/Duzarer &amp; Co.app/Contents/MacOS/Duzarer</string>\n"
                         "  </array>"),
              std::string::npos);
    EXPECT_NE(plist.find("<key>RunAtLoad</key>\n  <true/>"), std::string::npos);
}

TEST(LaunchAtLogin, AnUnwritableFolderIsReportedAsAFailure) {
    TempDir home;
    // A file where the .config folder should be: nothing can be created below it.
    write_file_atomically(home.path() / ".config", "in the way");
    XdgAutostart item(home.path(), "/usr/bin/duzarer");
    EXPECT_FALSE(item.is_enabled());
    // With a file in place of .config, is_enabled just reports false, but enable throws
    // LaunchAtLoginError.
    EXPECT_THROW(item.enable(), LaunchAtLoginError);
}

TEST(ExternalLinks, OnlyWebAndMailLinksAreAccepted) {
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {"https://example.com/a?b=c", "https://example.com/a?b=c"},
        {"  HTTPS://Example.COM/Path  ", "HTTPS://Example.COM/Path"},
        {"\t\nhttp://x.y\u00a0\u3000", "http://x.y"},  // Unicode spaces are trimmed too
        {"HtTp://x", "HtTp://x"},
        {"mailto:", "mailto:"},
        {"MAILTO:someone@example.com", "MAILTO:someone@example.com"},
        {"ftp://example.com", std::nullopt},
        {"file:///etc/passwd", std::nullopt},
        {"javascript:alert(1)", std::nullopt},
        {"http:/one-slash", std::nullopt},
        {"duzarer://abc", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"x https://example.com", std::nullopt},
        {"-https://example.com", std::nullopt},
    };
    // Surrounding whitespace, Unicode spaces included, is trimmed and the case of the scheme is
    // ignored, but only http, https and mailto pass. http needs two slashes, a bare mailto:
    // passes, and any text before the scheme rejects the link.
    for (const auto& [url, accepted] : cases) EXPECT_EQ(accepted_external_link(url), accepted) << url;
}

// A stand-in for xdg-open written by the test: it records its arguments, one per line.
fs::path write_recording_opener(const fs::path& folder) {
    const auto script = folder / "fake-opener";
    write_file_atomically(script,
                          "#!/bin/sh\n"
                          "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$(dirname \"$0\")/opened.tmp\"\n"
                          "mv \"$(dirname \"$0\")/opened.tmp\" \"$(dirname \"$0\")/opened.txt\"\n",
                          0755);
    return script;
}

// Polls up to 200 times, 25 ms apart, so about five seconds in all, and reports whether done
// became true.
bool wait_for(const std::function<bool()>& done) {
    for (int i = 0; i < 200; ++i) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return false;
}

TEST(ExternalLinks, OpenerGetsTheLinkAsItsOnlyArgumentAndIsReaped) {
    TempDir dir;
    const auto opener_program = write_recording_opener(dir.path());
    // The link holds spaces, a semicolon, a command substitution, an ampersand and quotes. The
    // checks that no pwned file appears, here or in the working folder, show that no shell
    // interpreted it and that it arrived as one argument.
    const std::string link = "https://example.com/?q=a b;$(touch pwned)&x='1'";
    const pid_t pid = start_detached(opener_program.string(), link);
    ASSERT_TRUE(wait_for([&] { return fs::exists(dir.path() / "opened.txt"); }));
    EXPECT_EQ(read_file(dir.path() / "opened.txt"), link + "\n");
    EXPECT_FALSE(fs::exists(dir.path() / "pwned"));
    EXPECT_FALSE(fs::exists("pwned"));
    // Once it has finished, the reaper collects it: no zombie is left under our name.
    EXPECT_TRUE(wait_for([&] { return ::kill(pid, 0) != 0 && errno == ESRCH; }));

    ProgramOpener opener(opener_program.string());
    // The old record is removed first, so the wait sees only the file this open writes.
    fs::remove(dir.path() / "opened.txt");
    opener.open("mailto:someone@example.com");
    ASSERT_TRUE(wait_for([&] { return fs::exists(dir.path() / "opened.txt"); }));
    EXPECT_EQ(read_file(dir.path() / "opened.txt"), "mailto:someone@example.com\n");
}

TEST(ExternalLinks, AnOpenerThatCannotStartIsAFileSystemError) {
    ProgramOpener opener("/nonexistent/duzarer-opener");
    try {
        opener.open("https://example.com");
        ADD_FAILURE() << "expected a failure";
    } catch (const AppError& e) {
        // A missing opener program surfaces as an Io AppError carrying the system's reason.
        EXPECT_EQ(e.kind(), ErrorKind::Io);
        EXPECT_NE(e.text().find("No such file or directory"), std::string::npos) << e.text();
    }
}

}  // namespace
}  // namespace duzarer::testing
