#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

namespace duzarer {

// The open server-sent event streams (GET /events). A stream's connection is taken over from
// the HTTP workers once its request has been admitted, so an open stream holds no worker and
// any number of them leave the commands their threads. One thread of its own writes a
// keep-alive comment to every stream each keep_alive and notices the streams their clients
// closed; events are written by the thread that sends them.
class EventStreams {
public:
    explicit EventStreams(std::chrono::milliseconds keep_alive = std::chrono::seconds(15));
    ~EventStreams();
    EventStreams(const EventStreams&) = delete;
    EventStreams& operator=(const EventStreams&) = delete;

    // Takes over the connection fd (closed by this object from now on) and answers with the
    // stream's head. Past kMaxStreams, the oldest stream is closed.
    void open(int fd);
    // Writes the event to every open stream; a stream that can't take it in time is closed.
    void send(std::string_view event, std::string_view data);
    // Closes every stream and refuses new ones. Safe to call twice.
    void close_all();
    std::size_t count() const;

    static constexpr std::size_t kMaxStreams = 32;

private:
    void run();
    void wake() const;
    // Ends a stream at once but keeps its descriptor open until the keep-alive thread closes
    // it: that thread may still be polling or reading the number, and a number closed under
    // it could be given to a new connection whose request it would then read.
    void retire(int fd);
    void close_retired();
    // Writes text in full within a short time; false when the client can't take it.
    static bool write_all(int fd, std::string_view text);

    const std::chrono::milliseconds keep_alive_;
    mutable std::mutex mutex_;
    std::vector<int> fds_;
    std::vector<int> retired_;
    bool closed_ = false;
    int wake_fd_ = -1;
    std::thread thread_;
};

}  // namespace duzarer
