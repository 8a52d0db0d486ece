#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "commands/executors.h"
#include "core/incoming_file.h"

namespace duzarer {

// Any local process can open connections to the loopback server. The gate reads each
// request in full, head and body, on one thread that waits on every connection at once,
// before a worker thread sees it: a client that sends half a request holds no worker, and
// one that takes too long, or announces too much, is answered and dropped.
struct GateLimits {
    // A whole request head, counted from the moment the connection is ready for it.
    std::chrono::milliseconds head_time{5000};
    std::size_t head_bytes = 64 * 1024;
    // Bodies are held in memory, except raw uploads, which go to a file.
    std::size_t body_bytes = 256u << 20;
    std::size_t upload_bytes = 1u << 30;
    // A body may take the head time plus this long per mebibyte (on loopback a real client
    // sends hundreds of mebibytes a second).
    std::chrono::milliseconds time_per_mebibyte{1000};
    std::chrono::milliseconds write_time{5000};  // for each write of an answer
    unsigned workers = 16;
};

// What the gate concluded from a request head.
struct HeadCheck {
    int refuse_status = 0;  // 0: accepted
    std::string refuse_reason;
    std::size_t body_length = 0;
    bool body_to_file = false;
    bool expects_continue = false;
    // The head as the HTTP library is to read it: without "Expect", and with a
    // Content-Length of 0 when the body goes to a file.
    std::string replay_head;
};

// Checks a complete request head (up to and including its blank line). A body needs the
// token header: nothing is read, held or stored for a client that cannot call a command.
HeadCheck check_request_head(std::string_view head, std::string_view token, const GateLimits& limits);

// Compares without an early exit, so the time taken says nothing about the secret.
bool same_secret(std::string_view a, std::string_view b);
// The value of the named cookie in a Cookie header ("a=1; b=2"), or empty.
std::string_view cookie_value(std::string_view cookie_header, std::string_view name);

// A request read in full, ready for the HTTP library.
struct GatedRequest {
    std::string bytes;                        // head and, unless it went to a file, body
    std::shared_ptr<IncomingFile> body_file;  // a raw upload's body
};

class RequestGate {
public:
    // Answers one complete request on a worker thread, writing to the connection itself;
    // returns whether the connection stays open for another request.
    using Answer = std::function<bool(int fd, GatedRequest& request)>;

    RequestGate(GateLimits limits, std::string token, std::function<std::filesystem::path()> upload_folder,
                Answer answer);
    ~RequestGate();
    RequestGate(const RequestGate&) = delete;
    RequestGate& operator=(const RequestGate&) = delete;

    // Takes over an accepted connection.
    void admit(int fd);
    // Closes every connection; requests being answered finish first.
    void stop();

private:
    struct Connection;
    void admit(int fd, std::string leftover);
    void run();
    void take_admitted(std::vector<std::unique_ptr<Connection>>& connections);
    // Reads what is there; false when the connection is done with (closed or handed over).
    bool receive(Connection& connection);
    bool start_body(Connection& connection, std::size_t head_end);
    void hand_over(std::unique_ptr<Connection> connection);
    void wake();

    const GateLimits limits_;
    const std::string token_;
    const std::function<std::filesystem::path()> upload_folder_;
    const Answer answer_;

    std::mutex mutex_;
    std::vector<std::pair<int, std::string>> admitted_;  // fd, bytes already read
    bool stopping_ = false;
    int wake_fd_ = -1;
    std::unique_ptr<TaskQueue> workers_;
    std::thread thread_;
};

}  // namespace duzarer
