/*
 * End-to-end tests that start the desktop binary under a throwaway HOME. The tests drive the app
 * as its page would, through HTTP calls to /ipc/<command>, using the port and token the app writes
 * to its runtime file. They watch the resulting windows through their own XDisplay connection.
 * DesktopApp owns the child process: its constructor returns only after the runtime file has been
 * read, wait_for_exit reaps the process, and the destructor kills whatever is still running.
 * Window mapping, painting and PDF export all happen asynchronously, so every check on them goes
 * through the eventually poller.
 */
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <regex>
#include <thread>

#include "core/files.h"
#include "core/json.h"
#include "desktop/x_display.h"
#include "support/temp_dir.h"

extern char** environ;

namespace duzarer::testing {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Where run.sh wants the screenshots; the working folder otherwise.
std::filesystem::path output_dir() {
    // An unset variable means the current folder.
    const char* dir = std::getenv("DUZARER_DESKTOP_OUTPUT");
    return dir ? dir : ".";
}

// An IPC answer: the HTTP status and the parsed body. Error replies carry their message as a JSON
// string, which the tests compare directly.
struct Reply {
    int status = 0;
    Json body;
};

// `duzarer` (the desktop mode) with a temporary HOME, talked to as its page does.
class DesktopApp {
public:
    explicit DesktopApp(const std::filesystem::path& home, bool with_display = true) : home_(home) {
        // owner_all gives the runtime folder mode 0700, which the XDG base directory specification
        // requires of XDG_RUNTIME_DIR.
        std::filesystem::create_directories(home_ / ".runtime");
        std::filesystem::permissions(home_ / ".runtime", std::filesystem::perms::owner_all);
        // The child gets only this environment, so nothing from the test's session reaches it
        // except what is added below. GDK_BACKEND=x11 keeps GTK on the X display that the test
        // inspects, and NO_AT_BRIDGE=1 turns off the accessibility bridge.
        std::vector<std::string> env = {"HOME=" + home_.string(), "PATH=/usr/bin:/bin", "GDK_BACKEND=x11",
                                        "NO_AT_BRIDGE=1", "XDG_RUNTIME_DIR=" + (home_ / ".runtime").string()};
        // Leaving DISPLAY out makes the app fall back to serving a browser, which is what the last
        // test relies on.
        if (with_display && std::getenv("DISPLAY")) env.push_back(std::string("DISPLAY=") + std::getenv("DISPLAY"));
        // The sanitizer build's settings (the leak checker's suppressions) reach the app.
        for (const char* name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"})
            if (const char* value = std::getenv(name)) env.push_back(std::string(name) + "=" + value);
        // envp and argv point into env and binary, so those strings must stay alive until
        // posix_spawn returns.
        std::vector<char*> envp;
        for (auto& s : env) envp.push_back(s.data());
        envp.push_back(nullptr);
        std::string binary = DUZARER_BINARY;
        std::vector<char*> argv = {binary.data(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        const std::string out = (home_ / "stdout.txt").string(), err = (home_ / "stderr.txt").string();
        // The child's stdout and stderr go to files in home, truncated on each start, where
        // stdout_text and stderr_text read them.
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // Taken before the spawn, so the "start to page shown" figure includes launching the
        // process.
        started_ = Clock::now();
        const int rc = posix_spawn(&pid_, binary.c_str(), &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        // posix_spawn reports failure through its return value; a non-zero value means no child
        // exists.
        if (rc != 0) throw std::runtime_error("couldn't start duzarer");
        // After this wait, port_ and token_ are set, so call() works right away.
        wait_for_runtime_file();
    }
    ~DesktopApp() {
        // pid_ is -1 once the child has been reaped, so an already-ended process is not killed or
        // waited for again.
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    // A copy would kill and reap the same pid a second time.
    DesktopApp(const DesktopApp&) = delete;
    DesktopApp& operator=(const DesktopApp&) = delete;

    pid_t pid() const { return pid_; }
    Clock::time_point started() const { return started_; }
    std::filesystem::path runtime_file() const {
        return home_ / "Library/Application Support/com.kel-vara.desktop/server.json";
    }
    std::string stdout_text() const { return read_file(home_ / "stdout.txt"); }
    std::string stderr_text() const { return read_file(home_ / "stderr.txt"); }

    // Opens a new connection on every call and sends the token read from server.json. The window
    // header is sent only when a label is given. The 90 s read timeout leaves room for a slow PDF
    // export. Any HTTP status, 400 included, is returned; only a missing answer throws.
    Reply call(const std::string& command, const Json& args = Json::object(), const std::string& window = "") const {
        httplib::Client client("127.0.0.1", port_);
        client.set_read_timeout(90, 0);
        httplib::Headers headers = {{"X-Duzarer-Token", token_}};
        if (!window.empty()) headers.emplace("X-Duzarer-Window", window);
        auto res = client.Post(("/ipc/" + command).c_str(), headers, args.dump(), "application/json");
        if (!res) throw std::runtime_error("no answer from duzarer");
        return {res->status, Json::parse(res->body)};
    }

    // Fetches the entry page with the token. An empty string means there was no answer.
    std::string entry_page() const {
        httplib::Client client("127.0.0.1", port_);
        auto res = client.Get("/", {{"X-Duzarer-Token", token_}});
        return res ? res->body : "";
    }

    // The exit status once the process has ended within limit, else -1.
    int wait_for_exit(std::chrono::milliseconds limit) {
        const auto deadline = Clock::now() + limit;
        while (Clock::now() < deadline) {
            int status = 0;
            // WNOHANG lets the loop give up at the deadline. Setting pid_ to -1 on reaping keeps
            // the destructor away from a pid that may have been reused. Death by signal n is
            // reported as 128 + n, so SIGKILL (9) gives 137.
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(20ms);
        }
        return -1;
    }

    // Resident memory of the process and every process it started (the page's web and
    // network processes), in KiB.
    long resident_kib_with_children() const {
        long total = 0;
        // family grows while it is scanned: each pass over /proc appends the children of
        // family[i], so grandchildren are found in later passes.
        std::vector<pid_t> family = {pid_};
        for (std::size_t i = 0; i < family.size(); ++i) {
            for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
                const std::string name = entry.path().filename();
                // Only all-digit entries in /proc are processes.
                if (name.find_first_not_of("0123456789") != std::string::npos) continue;
                std::ifstream stat(entry.path() / "stat");
                std::string line;
                std::getline(stat, line);
                // The command name sits in parentheses and may itself contain spaces or ')', so
                // parsing starts after the last ')'. The +2 skips ") " to reach the state and the
                // parent pid. For example, "1234 (duzarer) S 1200 …" gives state 'S' and parent
                // 1200.
                const auto close = line.rfind(')');
                if (close == std::string::npos) continue;
                char state = 0;
                int parent = 0;
                if (std::sscanf(line.c_str() + close + 2, "%c %d", &state, &parent) == 2 && parent == family[i])
                    family.push_back(std::stoi(name));
            }
        }
        for (pid_t pid : family) {
            std::ifstream status("/proc/" + std::to_string(pid) + "/status");
            std::string line;
            while (std::getline(status, line))
                if (line.rfind("VmRSS:", 0) == 0) total += std::stol(line.substr(6));
        }
        return total;
    }

private:
    void wait_for_runtime_file() {
        // 600 polls of 20 ms give the app about 12 s to write its runtime file.
        for (int i = 0; i < 600; ++i) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                // The child ended before writing the file, so its stderr is put into the error.
                throw std::runtime_error("duzarer ended during start-up: " + stderr_text());
            }
            if (std::filesystem::exists(runtime_file())) {
                const Json info = Json::parse(read_file(runtime_file()));
                port_ = info.at("port").get<int>();
                token_ = info.at("token").get<std::string>();
                return;
            }
            std::this_thread::sleep_for(20ms);
        }
        throw std::runtime_error("duzarer wrote no server.json in time");
    }

    std::filesystem::path home_;
    pid_t pid_ = -1;
    Clock::time_point started_;
    int port_ = 0;
    std::string token_;
};

// Polls until check() holds or limit passes.
template <typename Check>
bool eventually(Check check, std::chrono::milliseconds limit = 20s) {
    // Polls every 20 ms, with one last check after the deadline so that a condition which became
    // true during the final sleep still counts.
    const auto deadline = Clock::now() + limit;
    while (Clock::now() < deadline) {
        if (check()) return true;
        std::this_thread::sleep_for(20ms);
    }
    return check();
}

// Only mapped windows count, so a window still being shown or already being closed is skipped. The
// first match is returned.
std::optional<XWindowInfo> window_with_role(const XDisplay& x, const std::string& role) {
    for (const auto& window : x.windows_titled("Duzarer"))
        if (window.role == role && window.mapped) return window;
    return std::nullopt;
}

// Below the menu bar the window shows text and pictures, not one or two flat colours
// (antialiased text alone brings dozens).
bool shows_a_page(const XDisplay& x, const XWindowInfo& window) {
    // The top 40 pixels, where the menu bar sits, are left out. colours_in samples every second
    // pixel, so more than 8 distinct values means content is painted.
    return x.colours_in(window.x, window.y + 40, window.width, window.height - 40) > 8;
}

std::string pdf_text(const std::filesystem::path& pdf) {
    std::string text;
    // pdftotext writes the PDF's text to stdout ("-"), and -q silences its messages. When it
    // fails, the text is empty or partial, so the caller's search fails.
    const std::string command = "pdftotext -q '" + pdf.string() + "' -";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return text;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
    ::pclose(pipe);
    return text;
}

// A note in the data folder, so that the page's home screen has a title to show.
constexpr const char* kNoteTitle = "Window test note";
// Writes a note with front matter, so the start-up index should report exactly one note.
void write_note(const std::filesystem::path& home) {
    const auto notes = home / "Documents/Duzarer/notes";
    std::filesystem::create_directories(notes);
    std::ofstream(notes / "window-test.md") << "---\nid: window-test\ntitle: " << kNoteTitle
                                            << "\ncreatedAt: 2026-01-02T03:04:05Z\nupdatedAt: 2026-01-02T03:04:05Z\n"
                                               "---\nWritten by the desktop test.\n";
}

TEST(DesktopWindows, OpenShowThePageExportPdfAndCloseCleanly) {
    TempDir home;
    write_note(home.path());
    XDisplay x;
    DesktopApp app(home.path());
    EXPECT_NE(app.stdout_text().find("Indexed 1 note(s) from "), std::string::npos) << app.stdout_text();

    // The main window appears and shows the page: below its menu bar the screen is no
    // longer one flat colour.
    std::optional<XWindowInfo> main;
    // The test waits for the window first and then for its page, so a failure shows which of the
    // two steps stalled.
    ASSERT_TRUE(eventually([&] { return (main = window_with_role(x, "main")).has_value(); }))
        << "no main window; stderr: " << app.stderr_text();
    ASSERT_TRUE(eventually([&] { return (main = window_with_role(x, "main")) && shows_a_page(x, *main); }))
        << "the page never painted";
    const auto shown_after = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - app.started());
    std::cout << "[ figures  ] start to page shown: " << shown_after.count() << " ms\n";

    // Right half of the work area (the whole screen here: no panels, no window manager).
    EXPECT_EQ(main->x, x.width() - x.width() / 2);
    EXPECT_EQ(main->y, 0);
    EXPECT_EQ(main->width, x.width() / 2);
    EXPECT_EQ(main->height, x.height());

    // The page has loaded when printing it shows its text: the placeholder's sentence,
    // or, with the real page, the note that its list_notes call fetched.
    const bool placeholder = app.entry_page().find("Its interface is not built") != std::string::npos;
    const std::string page_text = placeholder ? "Duzarer is running" : kNoteTitle;
    const auto downloads = home.path() / "Downloads";
    std::string exported;
    // Export is retried, because an early PDF may print a page that is still loading. Each failed
    // PDF is deleted so that "My notes.pdf" stays free and the accepted export keeps the plain
    // name checked below.
    ASSERT_TRUE(eventually(
        [&] {
            const Reply reply = app.call("export_pdf", {{"title", "My notes"}});
            if (reply.status != 200) return false;
            exported = reply.body.get<std::string>();
            const bool loaded = pdf_text(exported).find(page_text) != std::string::npos;
            if (!loaded) std::filesystem::remove(exported);
            return loaded;
        },
        30s))
        << "no PDF with \"" << page_text << "\"";
    EXPECT_EQ(exported, (downloads / "My notes.pdf").string());
    EXPECT_EQ(read_file(exported).substr(0, 5), "%PDF-");
    std::cout << "[ figures  ] PDF export of the page: " << std::filesystem::file_size(exported) << " bytes\n";

    // A second export with the same title gets the " (1)" suffix instead of overwriting the first
    // file.
    const Reply second = app.call("export_pdf", {{"title", "My notes"}}, "main");
    ASSERT_EQ(second.status, 200) << second.body;
    EXPECT_EQ(second.body, (downloads / "My notes (1).pdf").string());
    EXPECT_NE(pdf_text(second.body.get<std::string>()).find(page_text), std::string::npos);

    // A window label that matches no open window is refused with 400, and no file is written.
    const Reply nowhere = app.call("export_pdf", {{"title", "Lost"}}, "win-0123");
    EXPECT_EQ(nowhere.status, 400);
    EXPECT_EQ(nowhere.body, "PDF export failed: The page isn't ready to export yet.");
    EXPECT_FALSE(std::filesystem::exists(downloads / "Lost.pdf"));

    // A second window, labelled "win-" and 32 hexadecimal digits, on the right half.
    const Reply opened = app.call("open_new_window");
    ASSERT_EQ(opened.status, 200) << opened.body;
    EXPECT_TRUE(opened.body.is_null());
    std::optional<XWindowInfo> other;
    ASSERT_TRUE(eventually([&] {
        // Any mapped window that is not the main one counts; if there are several, the last one
        // found wins.
        for (const auto& window : x.windows_titled("Duzarer"))
            if (window.role != "main" && window.mapped) other = window;
        return other.has_value();
    }));
    EXPECT_TRUE(std::regex_match(other->role, std::regex("win-[0-9a-f]{32}"))) << other->role;
    EXPECT_EQ(other->x, x.width() - x.width() / 2);
    EXPECT_EQ(other->width, x.width() / 2);
    // The page in it knows its label: the export from that window prints that window.
    ASSERT_TRUE(eventually(
        [&] {
            // Exporting with the new window's label proves that its page knows that label. The
            // export is retried until that page has loaded.
            const Reply reply = app.call("export_pdf", {{"title", "Second window"}}, other->role);
            if (reply.status != 200) return false;
            const auto path = reply.body.get<std::string>();
            const bool loaded = pdf_text(path).find(page_text) != std::string::npos;
            if (!loaded) std::filesystem::remove(path);
            return loaded;
        },
        30s));

    // other is read again on each poll, so the colour check uses the window's current geometry.
    EXPECT_TRUE(eventually([&] { return (other = window_with_role(x, other->role)) && shows_a_page(x, *other); }))
        << "the second window never painted its page";
    x.save_screenshot(output_dir() / "desktop-two-windows.png");
    std::cout << "[ figures  ] memory with two windows (all processes): " << app.resident_kib_with_children() / 1024
              << " MiB resident\n";

    // Closing one window leaves the other running; closing the last ends the process.
    x.request_close(other->id);
    ASSERT_TRUE(eventually([&] { return !window_with_role(x, other->role); }));
    // This 500 ms wait is expected to run out: the process stays alive, and its runtime file stays
    // in place, while a window is still open.
    EXPECT_EQ(app.wait_for_exit(500ms), -1) << "the process ended with a window still open";
    EXPECT_TRUE(std::filesystem::exists(app.runtime_file()));
    x.request_close(main->id);
    // Closing the last window must end the process with status 0 and remove server.json.
    EXPECT_EQ(app.wait_for_exit(20s), 0) << app.stderr_text();
    EXPECT_FALSE(std::filesystem::exists(app.runtime_file()));
}

// SIGTERM while a window is open must still end the process with status 0, remove the runtime file
// and leave no window titled Duzarer.
TEST(DesktopWindows, TerminationSignalClosesTheWindowsAndCleansUp) {
    TempDir home;
    XDisplay x;
    DesktopApp app(home.path());
    ASSERT_TRUE(eventually([&] { return window_with_role(x, "main").has_value(); }));
    ::kill(app.pid(), SIGTERM);
    EXPECT_EQ(app.wait_for_exit(20s), 0) << app.stderr_text();
    EXPECT_FALSE(std::filesystem::exists(app.runtime_file()));
    EXPECT_TRUE(x.windows_titled("Duzarer").empty());
}

// DISPLAY is left out of the child's environment, so the app serves a browser and refuses the
// window and PDF commands with 400 and messages that point to the browser's own features.
TEST(DesktopWindows, WithoutADisplayItServesABrowserAndSaysSo) {
    TempDir home;
    DesktopApp app(home.path(), /*with_display=*/false);
    EXPECT_NE(app.stderr_text().find("no display is available, so Duzarer serves to a browser instead."),
              std::string::npos)
        << app.stderr_text();
    const Reply window = app.call("open_new_window");
    EXPECT_EQ(window.status, 400);
    EXPECT_EQ(window.body,
              "Couldn't open a new window: Duzarer is running in your browser. Open its address in a new tab instead.");
    const Reply pdf = app.call("export_pdf", {{"title", "x"}});
    EXPECT_EQ(pdf.status, 400);
    EXPECT_EQ(pdf.body,
              "PDF export works in the Duzarer window. In your browser, use Print and choose Save as PDF instead.");
    EXPECT_FALSE(std::filesystem::exists(home.path() / "Downloads/x.pdf"));
    ::kill(app.pid(), SIGTERM);
    EXPECT_EQ(app.wait_for_exit(10s), 0);
    EXPECT_FALSE(std::filesystem::exists(app.runtime_file()));
}

}  // namespace
}  // namespace duzarer::testing
