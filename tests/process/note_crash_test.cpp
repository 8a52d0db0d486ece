/*
 * Checks that a note save cut short by SIGKILL leaves no torn or extra note file. KillableServer
 * spawns the binary with posix_spawn under a chosen HOME and waits until its runtime file yields
 * the port and token; it can only be ended by SIGKILL. save posts save_note and reports whether it
 * got a 200. The test stores an old body first. Each round then starts a server, saves alternating
 * bodies from a thread, kills the process after a random delay and checks the note on disk.
 */
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

#include "core/files.h"
#include "core/json.h"
#include "notes/note_format.h"
#include "support/temp_dir.h"

extern char** environ;

namespace duzarer::testing {
namespace {

namespace fs = std::filesystem;

// One `duzarer serve` that is killed outright, never asked to stop.
class KillableServer {
public:
    explicit KillableServer(const fs::path& home) : home_(home) {
        // The wait loop treats this file's appearance as readiness, so a leftover copy would send
        // requests to a dead port.
        const auto runtime_file = home_ / "Library/Application Support/com.kel-vara.desktop/server.json";
        fs::remove(runtime_file);  // left behind by the previous kill
        const std::string home_var = "HOME=" + home_.string();
        std::string path_var = "PATH=/usr/bin:/bin";
        // The child gets only HOME and a short PATH, so all its data lands in the temporary home.
        std::vector<char*> envp = {const_cast<char*>(home_var.c_str()), path_var.data(), nullptr};
        std::string binary = DUZARER_BINARY;
        std::string serve = "serve";
        std::vector<char*> argv = {binary.data(), serve.data(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The child's stdout and stderr are discarded, because nothing here reads them.
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const int rc = posix_spawn(&pid_, binary.c_str(), &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) throw std::runtime_error("couldn't start duzarer");
        // Polls every 2 ms for up to 5000 tries, roughly 10 s. A file that exists but does not
        // parse yet is simply tried again.
        for (int i = 0; i < 5000; ++i) {
            if (fs::exists(runtime_file)) {
                try {
                    const Json info = Json::parse(read_file(runtime_file));
                    port_ = info.at("port").get<int>();
                    token_ = info.at("token").get<std::string>();
                    return;
                } catch (const std::exception&) {
                    // Not complete yet.
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // Kills before throwing, because the destructor does not run for an object whose
        // constructor threw.
        kill();
        throw std::runtime_error("duzarer did not start");
    }
    ~KillableServer() { kill(); }

    void kill() {
        // pid_ is -1 once the process is reaped, so a second kill() or the destructor does
        // nothing.
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

    bool save(const std::string& body) const {
        httplib::Client client("127.0.0.1", port_);
        // Short timeouts make requests to a killed server fail quickly, and a failure returns
        // false instead of throwing.
        client.set_connection_timeout(1, 0);
        client.set_read_timeout(5, 0);
        const auto res = client.Post("/ipc/save_note", {{"X-Duzarer-Token", token_}}, body, "application/json");
        return res && res->status == 200;
    }

private:
    fs::path home_;
    pid_t pid_ = -1;
    int port_ = 0;
    std::string token_;
};

std::string save_request(const std::string& body) {
    Json input = Json::object();
    input["id"] = "crash";
    input["title"] = "Crash";
    input["body"] = body;
    Json args = Json::object();
    args["input"] = input;
    return args.dump();
}

std::string large_body(char fill) {
    std::string body;
    // 16,000 lines of 64 bytes each come to 1,024,000 bytes.
    for (int line = 0; line < 16'000; ++line) body += std::string(63, fill) + "\n";  // about 1 MB
    return body;
}

// Saves a large note over and over while the process is killed at random moments: the
// note file always parses and holds either the old or the new body, never a mix.
TEST(NoteCrash, KilledSavesLeaveTheOldOrTheNewNote) {
    TempDir home;
    const auto note_file = home.path() / "Documents/Duzarer/notes/crash.md";
    const std::string old_body = large_body('o');
    const std::string new_body = large_body('n');
    const std::string requests[2] = {save_request(old_body), save_request(new_body)};
    {
        KillableServer first(home.path());
        // The block ends by killing the first server, so every round starts from a complete old
        // note.
        ASSERT_TRUE(first.save(requests[0]));
    }

    std::mt19937 random(std::random_device{}());
    // Each kill lands between 0 and 40 ms after the saver thread starts.
    std::uniform_int_distribution<int> delay_us(0, 40'000);
    int interrupted = 0;
    constexpr int kKills = 200;
    for (int kill = 0; kill < kKills; ++kill) {
        KillableServer server(home.path());
        std::atomic<bool> stop = false;
        std::thread saver([&] {
            // Alternating the bodies makes every save change the file. Results are ignored because
            // saves are expected to fail around the kill.
            for (int i = 0; !stop; ++i) server.save(requests[i % 2]);
        });
        std::this_thread::sleep_for(std::chrono::microseconds(delay_us(random)));
        server.kill();
        // Set after the kill, so the saver leaves once its current request fails.
        stop = true;
        saver.join();

        // parse_note must succeed on whatever the kill left behind.
        const Note note = parse_note(read_file(note_file), note_file);
        ASSERT_TRUE(note.body == old_body || note.body == new_body) << "after kill " << kill;
        ASSERT_EQ(note.meta.id, "crash");
        // A kill in the middle of a write leaves its temporary file behind, never a note.
        for (const auto& entry : fs::directory_iterator(note_file.parent_path())) {
            // Every other entry counts as one interrupted write and is removed so the next round
            // starts clean.
            if (entry.path() == note_file) continue;
            ASSERT_NE(entry.path().extension(), ".md") << entry.path();
            ++interrupted;
            fs::remove(entry.path());
        }
    }
    // Only reported, not asserted, because the random delays decide how many writes are cut short.
    std::cout << interrupted << " of " << kKills << " kills cut a write short\n";
}

}  // namespace
}  // namespace duzarer::testing
