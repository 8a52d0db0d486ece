/*
 * Launches the built server binary as a child process with a private HOME, a minimal PATH, and
 * stdout and stderr sent to files in that home. run_until_exit is for starts that are expected to
 * fail: it polls until the child stops on its own. ServerProcess instead polls until the server
 * writes server.json under its app data folder, then reads the port and token from that file. Its
 * client and call helpers use that port and token. The destructor calls stop, which sends SIGTERM
 * and reaps the child; pid_ is then set to -1, so calling stop again only returns the saved
 * status.
 */
#pragma once

#include <httplib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/files.h"
#include "core/json.h"
#include "support/temp_dir.h"

extern char** environ;

namespace duzarer::testing {

// Starts build/duzarer with the given arguments, HOME set to home, and its output going to
// home/stdout.txt and home/stderr.txt. Returns the process id.
inline pid_t spawn_duzarer(const std::filesystem::path& home, std::vector<std::string> args) {
    // The child's environment is built from scratch, so it sees only HOME and PATH and nothing
    // from the test runner's environment.
    const std::string home_var = "HOME=" + home.string();
    std::vector<std::string> env_strings = {home_var, "PATH=/usr/bin:/bin"};
    std::vector<char*> envp;
    // envp and argv hold pointers into env_strings, args and binary. Those strings must stay alive
    // and unchanged until posix_spawn returns.
    for (auto& s : env_strings) envp.push_back(s.data());
    envp.push_back(nullptr);
    // Copied into a mutable string because argv needs char*, not const char*.
    std::string binary = DUZARER_BINARY;
    std::vector<char*> argv = {binary.data()};
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string out_path = (home / "stdout.txt").string();
    const std::string err_path = (home / "stderr.txt").string();
    // These opens run in the child before the binary starts, so descriptors 1 and 2 point at the
    // files. O_TRUNC clears any output left by an earlier run in the same home.
    posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    // posix_spawn returns an error number instead of setting errno. pid holds a usable value only
    // when rc is 0.
    const int rc = posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) throw std::runtime_error("couldn't start duzarer");
    return pid;
}

// How a run of `duzarer serve` that was expected to stop on its own ended.
struct FailedStart {
    int exit_status = 0;
    std::string stdout_text;
    std::string stderr_text;
};

// Runs `duzarer serve` with HOME set to home and waits for it to stop by itself (at most
// 30 s, then it is killed and the status says so).
inline FailedStart run_until_exit(const std::filesystem::path& home) {
    const pid_t pid = spawn_duzarer(home, {"serve"});
    int status = 0;
    // 600 polls of 50 ms give the 30 s limit. waitpid with WNOHANG returns 0 while the child is
    // still running and returns pid once it has ended and its status has been filled in.
    for (int i = 0; i < 600 && ::waitpid(pid, &status, WNOHANG) != pid; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // On the last poll the child is killed, then reaped with a blocking wait so that status is
        // valid.
        if (i == 599) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
        }
    }
    // A signal death is reported as 128 plus the signal number, as shells do. For example, the
    // SIGKILL above (signal 9) gives 137.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), read_file(home / "stdout.txt"),
            read_file(home / "stderr.txt")};
}

// The answer to one command call over HTTP.
struct Reply {
    int status = 0;
    Json body;
};

// Runs `duzarer serve` with a temporary HOME, and talks to it as the page does.
class ServerProcess {
public:
    // An empty home means the server runs in this object's own temporary folder. That folder is
    // deleted when the object goes.
    explicit ServerProcess(std::filesystem::path home = {}) : home_(std::move(home)) {
        if (home_.empty()) home_ = temp_.path();
        start();
    }
    // The destructor body runs before the members are destroyed, so the child is stopped before
    // temp_ removes its home.
    ~ServerProcess() { stop(); }
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    const std::filesystem::path& home() const { return home_; }
    std::filesystem::path app_data_dir() const { return home_ / "Library/Application Support/com.kel-vara.desktop"; }
    std::filesystem::path data_dir() const { return home_ / "Documents/Duzarer"; }
    std::filesystem::path notes_dir() const { return data_dir() / "notes"; }
    int port() const { return port_; }
    const std::string& token() const { return token_; }
    // The text is stored in stdout_ so the returned reference stays valid after the call.
    const std::string& stdout_text() {
        stdout_ = read_file(home_ / "stdout.txt");
        return stdout_;
    }
    std::string stderr_text() const { return read_file(home_ / "stderr.txt"); }

    httplib::Client client() const {
        httplib::Client c("127.0.0.1", port_);
        // The 60 s read timeout lets slow commands finish before the client gives up.
        c.set_read_timeout(60, 0);
        return c;
    }

    Reply call(const std::string& command, const Json& args = Json::object(),
               const httplib::Headers& extra = {}) const {
        auto c = client();
        httplib::Headers headers = {{"X-Duzarer-Token", token_}};
        // httplib::Headers is a multimap, so extra headers are added next to the token and never
        // replace it.
        headers.insert(extra.begin(), extra.end());
        auto res = c.Post(("/ipc/" + command).c_str(), headers, args.dump(), "application/json");
        // A missing response means the connection itself failed, not an HTTP error status.
        if (!res) throw std::runtime_error("no answer from the server");
        // Every reply body is parsed as JSON, so a body that is not JSON makes this call throw.
        return {res->status, Json::parse(res->body)};
    }

    // Sends SIGTERM and waits; returns the exit status.
    int stop() {
        // pid_ is -1 when no child is running: never started, already stopped, or exited during
        // start-up.
        if (pid_ <= 0) return exit_status_;
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        exit_status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return exit_status_;
    }

private:
    void start() {
        pid_ = spawn_duzarer(home_, {"serve"});

        const auto runtime_file = app_data_dir() / "server.json";
        // Waits up to 600 × 50 ms = 30 s for server.json, checking on each pass whether the child
        // has died.
        for (int i = 0; i < 600; ++i) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                // The child has already been reaped here, so pid_ is cleared to keep stop from
                // signalling or waiting on a finished process.
                pid_ = -1;
                throw std::runtime_error("duzarer exited during start-up: " + read_file(home_ / "stderr.txt"));
            }
            if (std::filesystem::exists(runtime_file)) {
                const Json info = Json::parse(read_file(runtime_file));
                port_ = info.at("port").get<int>();
                token_ = info.at("token").get<std::string>();
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        throw std::runtime_error("duzarer did not write server.json in time");
    }

    TempDir temp_;
    std::filesystem::path home_;
    // -1 means there is no child to stop.
    pid_t pid_ = -1;
    // Stays -1 until stop has reaped the child.
    int exit_status_ = -1;
    int port_ = 0;
    std::string token_;
    std::string stdout_;
};

}  // namespace duzarer::testing
