#include <gtest/gtest.h>

#include <fcntl.h>
#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <sstream>
#include <thread>

#include "core/app_error.h"
#include "history/known_hosts.h"
#include "history/note_merge.h"
#include "history/sync.h"
#include "history/sync_service.h"
#include "notes/index.h"
#include "notes/note_ops.h"
#include "support/notes_state.h"

namespace duzarer::testing {
namespace {
namespace fs = std::filesystem;

// Commits only when asked, so that each test says when a page is recorded.
HistoryOptions recorded_on_demand() {
    HistoryOptions options;
    options.quiet = std::chrono::hours(1);
    options.sweep = std::chrono::hours(1);
    return options;
}

// One device: its own data folder, index and history.
struct Device {
    NotesState notes;
    std::unique_ptr<PageHistory> history;

    Device() {
        history = std::make_unique<PageHistory>(notes.state.notes_dir.parent_path(), recorded_on_demand());
        notes.state.note_changes = history.get();
    }

    Note save(const std::string& id, const std::string& title, const std::string& body) {
        NoteInput input;
        input.id = id;
        input.title = title;
        input.body = body;
        return save_note(notes.state, input).note;
    }

    SyncReport sync(const fs::path& remote) { return sync(SyncTarget{remote.string(), "", ""}); }
    SyncReport sync(const SyncTarget& target) {
        SyncReport report = sync_notes(*history, notes.state.trash_dir, target);
        notes.state.index->with([&](Database& db) { rebuild_index(db, notes.state.notes_dir); });
        return report;
    }

    bool has(const std::string& id) const { return fs::exists(notes.note_path(id)); }
    Note read(const std::string& id) const { return notes.read(id); }
    std::vector<std::string> titles() const {
        std::vector<std::string> titles;
        for (const auto& entry : fs::directory_iterator(notes.state.notes_dir))
            if (entry.path().extension() == ".md") titles.push_back(read_note_file(entry.path()).meta.title);
        std::sort(titles.begin(), titles.end());
        return titles;
    }
};

class SyncTest : public ::testing::Test {
protected:
    SyncTest() {
        git::Library library;
        git_repository* raw = nullptr;
        git_repository_init(&raw, remote.path().c_str(), 1);
        git_repository_free(raw);
    }
    TempDir remote;  // a bare repository, as a server would keep it
    Device laptop;
    Device desktop;
};

TEST_F(SyncTest, EditsOnEachSideArriveOnTheOther) {
    laptop.save("plan", "Plan", "Written on the laptop.");
    EXPECT_TRUE(laptop.sync(remote.path()).sent);
    desktop.save("list", "List", "Written on the desktop.");
    const SyncReport first = desktop.sync(remote.path());
    EXPECT_TRUE(first.sent);
    EXPECT_EQ(desktop.read("plan").body, "Written on the laptop.");
    EXPECT_TRUE(desktop.notes.state.index->with([](Database& db) { return indexed_note_path(db, "plan"); }));

    desktop.save("plan", "Plan", "Written on the laptop, then the desktop.");
    desktop.sync(remote.path());
    laptop.sync(remote.path());
    EXPECT_EQ(laptop.read("plan").body, "Written on the laptop, then the desktop.");
    EXPECT_EQ(laptop.read("list").body, "Written on the desktop.");
    EXPECT_EQ(laptop.titles(), desktop.titles());

    // Nothing left to do on either side.
    const SyncReport idle = laptop.sync(remote.path());
    EXPECT_EQ(idle.received, 0u);
    EXPECT_FALSE(idle.sent);
}

TEST_F(SyncTest, APageEditedOnBothSidesInDifferentParagraphsMerges) {
    laptop.save("plan", "Plan", "First paragraph.\n\nSecond paragraph.\n\nThird paragraph.");
    laptop.sync(remote.path());
    desktop.sync(remote.path());
    laptop.save("plan", "Plan", "First paragraph, from the laptop.\n\nSecond paragraph.\n\nThird paragraph.");
    desktop.save("plan", "Plan", "First paragraph.\n\nSecond paragraph.\n\nThird paragraph, from the desktop.");
    laptop.sync(remote.path());
    const SyncReport merged = desktop.sync(remote.path());
    EXPECT_TRUE(merged.conflicts.empty());
    const std::string both =
        "First paragraph, from the laptop.\n\nSecond paragraph.\n\nThird paragraph, from the desktop.";
    EXPECT_EQ(desktop.read("plan").body, both);
    laptop.sync(remote.path());
    EXPECT_EQ(laptop.read("plan").body, both);
    EXPECT_EQ(laptop.titles(), (std::vector<std::string>{"Plan"}));
}

TEST_F(SyncTest, APageEditedOnBothSidesInTheSameParagraphKeepsBothVersions) {
    laptop.save("plan", "Plan", "Meet at noon.");
    laptop.sync(remote.path());
    desktop.sync(remote.path());
    laptop.save("plan", "Plan", "Meet at one.");
    desktop.save("plan", "Plan", "Meet at two.");
    laptop.sync(remote.path());
    const SyncReport report = desktop.sync(remote.path());
    ASSERT_EQ(report.conflicts.size(), 1u);

    const auto titles = desktop.titles();
    ASSERT_EQ(titles.size(), 2u);
    EXPECT_EQ(titles[0], "Plan");
    EXPECT_TRUE(titles[1].starts_with("Plan (conflict 20")) << titles[1];
    EXPECT_EQ(desktop.read("plan").body, "Meet at two.");
    laptop.sync(remote.path());
    EXPECT_EQ(laptop.titles(), titles);
    // Neither text is lost, and no file holds a conflict marker.
    bool found_one = false;
    for (const auto& entry : fs::directory_iterator(laptop.notes.state.notes_dir)) {
        if (entry.path().extension() != ".md") continue;
        const std::string text = read_file(entry.path());
        EXPECT_EQ(text.find("<<<<<<<"), std::string::npos);
        found_one |= text.find("Meet at one.") != std::string::npos;
    }
    EXPECT_TRUE(found_one);
}

TEST_F(SyncTest, ADeleteOnOneSideAndAnEditOnTheOtherKeepsTheEditedPage) {
    laptop.save("plan", "Plan", "Draft.");
    laptop.save("old", "Old", "Nobody needs this.");
    laptop.sync(remote.path());
    desktop.sync(remote.path());
    delete_note(laptop.notes.state, "plan");
    delete_note(laptop.notes.state, "old");
    desktop.save("plan", "Plan", "Draft, improved on the desktop.");
    laptop.sync(remote.path());
    desktop.sync(remote.path());
    laptop.sync(remote.path());
    EXPECT_EQ(laptop.read("plan").body, "Draft, improved on the desktop.");
    EXPECT_EQ(desktop.read("plan").body, "Draft, improved on the desktop.");
    // A page only deleted goes from the other device too, into its Recycle Bin.
    EXPECT_FALSE(desktop.has("old"));
    EXPECT_TRUE(fs::exists(desktop.notes.bin_path("old.md")));
}

TEST_F(SyncTest, DevicesThatStartedApartMergeTheirHistories) {
    laptop.save("a", "From the laptop", "a");
    desktop.save("b", "From the desktop", "b");
    laptop.history->record_all_now();
    desktop.history->record_all_now();
    laptop.sync(remote.path());
    desktop.sync(remote.path());
    laptop.sync(remote.path());
    EXPECT_EQ(laptop.titles(), (std::vector<std::string>{"From the desktop", "From the laptop"}));
    EXPECT_EQ(desktop.titles(), laptop.titles());
}

TEST_F(SyncTest, SyncNowBringsTheIndexUpToDateAndKeepsItsResult) {
    laptop.save("plan", "Plan", "Kept.");
    laptop.save("old", "Old", "Deleted on the laptop later.");
    laptop.sync(remote.path());
    desktop.sync(remote.path());
    laptop.save("list", "List", "New on the laptop.");
    delete_note(laptop.notes.state, "old");
    laptop.sync(remote.path());

    AppState& state = desktop.notes.state;
    write_file_atomically(state.settings_file, Json{{"vederuzo:syncRemote", remote.path().string()}}.dump());
    const fs::path app_data = desktop.notes.root() / "app-data";
    fs::create_directories(app_data);
    SyncService service(state, *desktop.history, app_data);
    const SyncStatus status = service.sync_now();
    EXPECT_TRUE(status.ok) << status.message;
    EXPECT_EQ(status.message, "Received 2 changes.");
    EXPECT_TRUE(desktop.notes.is_indexed("list"));
    EXPECT_FALSE(desktop.notes.is_indexed("old"));
    EXPECT_TRUE(desktop.notes.is_indexed("plan"));

    // The result outlives the service, as it does a restart.
    SyncService after_restart(state, *desktop.history, app_data);
    const Json described = after_restart.describe();
    EXPECT_EQ(described["lastSync"]["message"], "Received 2 changes.");
    EXPECT_EQ(described["remote"], remote.path().string());
}

// A page of three paragraphs: the laptop writes the first, the desktop the third.
std::string three_paragraphs(const std::string& first, const std::string& third) {
    return first + "\n\nThe middle stays as it is.\n\n" + third;
}

// Syncs the device's folder in a process of its own and kills it after the delay, as a
// crash or a power cut would, whatever it was doing then. True if it was killed.
bool sync_killed_after(const fs::path& data_dir, const fs::path& trash_dir, const fs::path& remote,
                       std::chrono::milliseconds delay) {
    const pid_t child = fork();
    if (child == 0) {
        try {
            PageHistory history(data_dir, recorded_on_demand());
            sync_notes(history, trash_dir, {remote.string(), "", ""});
        } catch (...) {
            _exit(2);
        }
        _exit(0);
    }
    std::this_thread::sleep_for(delay);
    const bool killed = kill(child, SIGKILL) == 0;
    int status = 0;
    waitpid(child, &status, 0);
    return killed && WIFSIGNALED(status);
}

TEST_F(SyncTest, ASyncKilledHalfwayLeavesBothFoldersReadableAndLosesNoEdit) {
    constexpr int kPages = 60;
    auto page_id = [](int i) { return "page-" + std::to_string(i); };
    for (int i = 0; i < kPages; ++i)
        laptop.save(page_id(i), "Page " + std::to_string(i), three_paragraphs("First.", "Third."));
    laptop.sync(remote.path());
    desktop.sync(remote.path());

    // The desktop's edits are saved by another process, which is killed while it syncs them.
    const fs::path desktop_data = desktop.notes.state.notes_dir.parent_path();
    desktop.notes.state.note_changes = nullptr;
    int killed_rounds = 0;
    for (const int delay_ms : {5, 30, 100, 250}) {
        SCOPED_TRACE("killed after " + std::to_string(delay_ms) + " ms");
        const std::string round = std::to_string(delay_ms);
        for (int i = 0; i < kPages; ++i) {
            std::string body = laptop.read(page_id(i)).body;
            body.replace(0, body.find("\n\n"), "First, laptop " + round + ".");
            laptop.save(page_id(i), "Page " + std::to_string(i), body);
        }
        laptop.sync(remote.path());
        desktop.history.reset();
        for (int i = 0; i < kPages; ++i) {
            std::string body = desktop.read(page_id(i)).body;
            body.replace(body.rfind("\n\n") + 2, std::string::npos, "Third, desktop " + round + ".");
            desktop.save(page_id(i), "Page " + std::to_string(i), body);
        }
        killed_rounds += sync_killed_after(desktop_data, desktop.notes.state.trash_dir, remote.path(),
                                           std::chrono::milliseconds(delay_ms));

        // Every page still reads, and holds the desktop's edit, whatever the sync had done.
        for (int i = 0; i < kPages; ++i) {
            const Note note = desktop.read(page_id(i));
            ASSERT_NE(note.body.find("Third, desktop " + round + "."), std::string::npos) << page_id(i);
        }
        // The next start and sync complete the work on both sides.
        desktop.history = std::make_unique<PageHistory>(desktop_data, recorded_on_demand());
        desktop.notes.state.note_changes = nullptr;
        EXPECT_TRUE(desktop.sync(remote.path()).conflicts.empty());
        laptop.sync(remote.path());
        const std::string both = three_paragraphs("First, laptop " + round + ".", "Third, desktop " + round + ".");
        for (int i = 0; i < kPages; ++i) {
            ASSERT_EQ(desktop.read(page_id(i)).body, both) << page_id(i);
            ASSERT_EQ(laptop.read(page_id(i)).body, both) << page_id(i);
        }
        EXPECT_EQ(laptop.titles(), desktop.titles());
        EXPECT_EQ(laptop.titles().size(), static_cast<std::size_t>(kPages));
    }
    // Most rounds end in a kill; the last ones may finish first on a fast machine.
    EXPECT_GE(killed_rounds, 1);
}

extern "C" char** environ;

// A git server over HTTPS on this computer, as a hosting service runs one: git's own
// http-backend behind a TLS server with a certificate of its own, asking for a user name and
// password (Basic) on every request.
class GitHttpsServer {
public:
    static constexpr const char* kUser = "me";
    static constexpr const char* kPassword = "s3cret";

    GitHttpsServer() {
        const fs::path cert = dir_.path() / "cert.pem";
        const fs::path key = dir_.path() / "key.pem";
        const std::string make_cert =
            "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1"
            " -addext subjectAltName=DNS:127.0.0.1,IP:127.0.0.1 -keyout '" +
            key.string() + "' -out '" + cert.string() + "' 2>/dev/null";
        if (std::system(make_cert.c_str()) != 0) throw std::runtime_error("openssl could not make a certificate");
        cert_ = cert;
        git_repository* bare = nullptr;
        git_repository_init(&bare, (dir_.path() / "notes.git").c_str(), 1);
        git_repository_free(bare);

        server_ = std::make_unique<httplib::SSLServer>(cert.c_str(), key.c_str());
        const auto handler = [this](const httplib::Request& request, httplib::Response& response) {
            serve(request, response);
        };
        server_->Get(R"(/notes\.git/.*)", handler);
        server_->Post(R"(/notes\.git/.*)", handler);
        port_ = server_->bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_->listen_after_bind(); });
    }
    ~GitHttpsServer() {
        server_->stop();
        thread_.join();
    }

    std::string url() const { return "https://127.0.0.1:" + std::to_string(port_) + "/notes.git"; }
    const fs::path& certificate() const { return cert_; }
    std::size_t refused() const { return refused_; }

private:
    void serve(const httplib::Request& request, httplib::Response& response) {
        if (request.get_header_value("Authorization") != "Basic bWU6czNjcmV0") {  // me:s3cret
            ++refused_;
            response.status = 401;
            response.set_header("WWW-Authenticate", "Basic realm=\"notes\"");
            return;
        }
        std::string query;
        for (const auto& [name, value] : request.params) query += (query.empty() ? "" : "&") + name + "=" + value;
        run_backend(request, query, response);
    }

    // Runs git http-backend as a CGI program, the body in and the answer out through files.
    void run_backend(const httplib::Request& request, const std::string& query, httplib::Response& response) {
        std::lock_guard guard(backend_mutex_);
        const fs::path in = dir_.path() / "request.body";
        const fs::path out = dir_.path() / "response.cgi";
        write_file_atomically(in, request.body);
        std::vector<std::string> env = {
            "PATH=" + std::string(std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin"),
            "HOME=" + dir_.path().string(),
            "GIT_CONFIG_NOSYSTEM=1",
            "GIT_PROJECT_ROOT=" + dir_.path().string(),
            "GIT_HTTP_EXPORT_ALL=1",
            "REMOTE_USER=me",
            "REMOTE_ADDR=127.0.0.1",
            "REQUEST_METHOD=" + request.method,
            "PATH_INFO=" + request.path,
            "QUERY_STRING=" + query,
            "CONTENT_TYPE=" + request.get_header_value("Content-Type"),
            "CONTENT_LENGTH=" + std::to_string(request.body.size()),
        };
        std::vector<char*> envp;
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        char git[] = "git";
        char backend[] = "http-backend";
        char* argv[] = {git, backend, nullptr};
        pid_t pid = 0;
        const int rc = posix_spawnp(&pid, "git", &actions, nullptr, argv, envp.data());
        posix_spawn_file_actions_destroy(&actions);
        int status = 0;
        if (rc != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) {
            response.status = 500;
            return;
        }
        const std::string answer = read_file(out);
        const auto split = answer.find("\r\n\r\n");
        const std::string head = answer.substr(0, split);
        std::string content_type = "application/octet-stream";
        response.status = 200;
        std::istringstream lines(head);
        for (std::string line; std::getline(lines, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            const auto colon = line.find(": ");
            if (colon == std::string::npos) continue;
            const std::string name = line.substr(0, colon), value = line.substr(colon + 2);
            if (name == "Status")
                response.status = std::stoi(value);
            else if (name == "Content-Type")
                content_type = value;
            else
                response.set_header(name, value);
        }
        response.set_content(split == std::string::npos ? std::string() : answer.substr(split + 4), content_type);
    }

    TempDir dir_;
    fs::path cert_;
    std::unique_ptr<httplib::SSLServer> server_;
    int port_ = 0;
    std::thread thread_;
    std::mutex backend_mutex_;
    std::atomic<std::size_t> refused_ = 0;
};

std::string sync_error(Device& device, const SyncTarget& target) {
    try {
        device.sync(target);
    } catch (const AppError& e) {
        return e.text();
    }
    return "";
}

TEST_F(SyncTest, AnHttpsRemoteAsksForThePasswordAndChecksItsCertificate) {
    git::Library library;
    GitHttpsServer server;
    laptop.save("plan", "Plan", "Sent over https.");
    const SyncTarget right{server.url(), "me", "s3cret"};

    // A certificate nobody vouches for is refused before any password is sent.
    EXPECT_EQ(sync_error(laptop, right),
              "Couldn't fetch from the remote: the server's certificate is not one this computer trusts "
              "(self-signed, expired, or made out to another name).");
    EXPECT_EQ(server.refused(), 0u);

    // Once the certificate is trusted (as a hosting service's is), the password decides.
    git::check(git_libgit2_opts(GIT_OPT_SET_SSL_CERT_LOCATIONS, server.certificate().c_str(), nullptr),
               "Couldn't trust the certificate");
    EXPECT_EQ(sync_error(laptop, {server.url(), "me", ""}),
              "Couldn't fetch from the remote: the remote asks for a password; enter it in Settings, Sync.");
    const std::string refused = sync_error(laptop, {server.url(), "me", "wrong password"});
    EXPECT_EQ(refused, "Couldn't fetch from the remote: the remote refused the user name and password.");
    EXPECT_EQ(refused.find("wrong password"), std::string::npos);

    EXPECT_TRUE(laptop.sync(right).sent);
    desktop.save("list", "List", "Written on the desktop.");
    EXPECT_TRUE(desktop.sync(right).sent);
    EXPECT_EQ(desktop.read("plan").body, "Sent over https.");
    laptop.sync(right);
    EXPECT_EQ(laptop.read("list").body, "Written on the desktop.");
}

TEST(SyncRemote, RefusesAddressesItDoesNotSyncWith) {
    struct Case {
        const char* remote;
        const char* error;  // empty: accepted
    };
    const Case cases[] = {
        {"https://git.example.org/me/notes.git", ""},
        {"ssh://git@example.org/me/notes.git", ""},
        {"git@example.org:me/notes.git", ""},
        {"/home/me/notes.git", ""},
        {"", "Enter the address of the remote to sync with."},
        {"http://example.org/notes.git",
         "The remote's address must start with https:// or ssh://, or name a folder on this computer."},
        {"https://me:secret@example.org/notes.git", "Put the password in its own field, not in the remote's address."},
        {"notes.git", "The remote's address must start with https:// or ssh://, or name a folder on this computer."},
        {"https://example.org/a\nb", "The remote's address can't hold line breaks or tabs."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.remote);
        try {
            validate_remote(c.remote);
            EXPECT_STREQ(c.error, "");
        } catch (const AppError& e) {
            EXPECT_EQ(e.text(), c.error);
        }
    }
}

TEST(NoteMerge, HeaderFieldsMergeOneByOneAndBodiesLineByLine) {
    const std::string base = "---\nid: p\ntitle: Plan\ncursor: 1\nupdatedAt: 2025-01-01T00:00:00Z\n---\nA\n\nB\n";
    const std::string ours = "---\nid: p\ntitle: Plan\ncursor: 5\nupdatedAt: 2025-01-02T00:00:00Z\n---\nA2\n\nB\n";
    const std::string theirs =
        "---\nid: p\ntitle: Plan\nsubject: Home\ncursor: 9\nupdatedAt: 2025-01-03T00:00:00Z\n---\nA\n\nB2\n";
    const auto merged = merge_note_texts(base, ours, theirs);
    ASSERT_TRUE(merged);
    const Note note = parse_note(*merged, {});
    EXPECT_EQ(note.body, "A2\n\nB2\n");
    EXPECT_EQ(note.meta.subject, "Home");
    EXPECT_EQ(note.meta.cursor, 5u);  // this device's view
    EXPECT_EQ(note.meta.updated_at, "2025-01-03T00:00:00Z");

    const std::string retitled = "---\nid: p\ntitle: Other\nupdatedAt: 2025-01-03T00:00:00Z\n---\nA\n\nB\n";
    const std::string renamed = "---\nid: p\ntitle: Another\nupdatedAt: 2025-01-03T00:00:00Z\n---\nA\n\nB\n";
    EXPECT_FALSE(merge_note_texts(base, retitled, renamed));
    EXPECT_FALSE(merge_note_texts(std::nullopt, ours, theirs));  // both made it: no common text

    const auto copy = conflict_copy(theirs, "0123456789abcdef");
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->id, "p-conflict-0123456789");
    EXPECT_EQ(parse_note(copy->text, {}).meta.title, "Plan (conflict 2025-01-03)");
}

std::string base64(std::string_view bytes) {
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    out.resize(static_cast<std::size_t>(n));
    return out;
}

TEST(KnownHosts, TrustsOnlyAListedKeyForTheHost) {
    const std::string key = std::string("\0\0\0\x0bssh-ed25519\0\0\0\x20", 19) + std::string(32, 'k');
    const std::string other = std::string("\0\0\0\x0bssh-ed25519\0\0\0\x20", 19) + std::string(32, 'z');
    const std::string salt = "0123456789abcdefghij";
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    const std::string host = "hashed.example.org";
    HMAC(EVP_sha1(), salt.data(), static_cast<int>(salt.size()), reinterpret_cast<const unsigned char*>(host.data()),
         host.size(), digest, &length);
    const std::string hashed =
        "|1|" + base64(salt) + "|" + base64(std::string(reinterpret_cast<char*>(digest), length));
    const std::string known =
        "# comment\n"
        "git.example.org,10.0.0.1 ssh-ed25519 " +
        base64(key) + " me@laptop\n" + hashed + " ssh-ed25519 " + base64(key) + "\n" + "*.corp.example ssh-ed25519 " +
        base64(key) + "\n";
    EXPECT_EQ(check_known_host_in(known, "git.example.org", key), HostKeyCheck::Known);
    EXPECT_EQ(check_known_host_in(known, "hashed.example.org", key), HostKeyCheck::Known);
    EXPECT_EQ(check_known_host_in(known, "build.corp.example", key), HostKeyCheck::Known);
    EXPECT_EQ(check_known_host_in(known, "git.example.org", other), HostKeyCheck::Changed);
    EXPECT_EQ(check_known_host_in(known, "elsewhere.example.org", key), HostKeyCheck::Unknown);
    EXPECT_EQ(check_known_host_in("", "git.example.org", key), HostKeyCheck::Unknown);
}

}  // namespace
}  // namespace duzarer::testing
