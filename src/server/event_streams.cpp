/*
 * Holds the event-stream sockets in a list guarded by mutex_. open writes the response head, then
 * adds the socket. send writes each event to every socket under the lock and retires any that
 * fail. A background thread polls an eventfd plus every socket, drops streams whose clients
 * closed, writes keep-alives when due, and closes retired descriptors. wake() bumps the eventfd so
 * that thread rebuilds its poll set. close_all joins the thread before closing the retired
 * descriptors.
 */
#include "server/event_streams.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "core/app_error.h"

namespace duzarer {
namespace {

constexpr std::string_view kHead =
    "HTTP/1.1 200 OK\r\n"
    "Content-Type: text/event-stream\r\n"
    "Cache-Control: no-store\r\n"
    "X-Content-Type-Options: nosniff\r\n"
    "Connection: close\r\n"
    "\r\n"
    ": connected\n\n";
constexpr std::string_view kKeepAlive = ": keep-alive\n\n";
// The limit for each wait for writability, not for a whole message. A client that keeps taking
// small pieces can stretch one write past it.
constexpr int kWriteTimeMs = 2000;

}  // namespace

EventStreams::EventStreams(std::chrono::milliseconds keep_alive) : keep_alive_(keep_alive) {
    // Non-blocking, so draining the counter never blocks when it is already zero.
    wake_fd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wake_fd_ < 0) throw AppError::io(std::error_code(errno, std::system_category()));
    // Started last, after wake_fd_ is valid, because run polls it at once.
    thread_ = std::thread([this] { run(); });
}

EventStreams::~EventStreams() {
    close_all();
    ::close(wake_fd_);
}

void EventStreams::retire(int fd) {
    ::shutdown(fd, SHUT_RDWR);
    retired_.push_back(fd);
}

void EventStreams::close_retired() {
    for (const int fd : retired_) ::close(fd);
    retired_.clear();
}

bool EventStreams::write_all(int fd, std::string_view text) {
    while (!text.empty()) {
        // MSG_NOSIGNAL keeps a closed client from raising SIGPIPE. MSG_DONTWAIT keeps a full
        // socket from blocking while the mutex is held.
        const ssize_t sent = ::send(fd, text.data(), text.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent > 0) {
            text.remove_prefix(static_cast<std::size_t>(sent));
            continue;
        }
        if (sent < 0 && errno == EINTR) continue;
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd p{fd, POLLOUT, 0};
            if (::poll(&p, 1, kWriteTimeMs) > 0 && (p.revents & POLLOUT) != 0) continue;
        }
        return false;
    }
    return true;
}

void EventStreams::open(int fd) {
    // The head is written before the lock is taken, so a slow new client does not stall send or
    // the keep-alive thread.
    if (!write_all(fd, kHead)) {
        ::close(fd);
        return;
    }
    {
        const std::lock_guard lock(mutex_);
        if (closed_) {
            ::close(fd);
            return;
        }
        // Example: with 32 streams open, a 33rd retires the oldest, so the count stays at 32.
        if (fds_.size() >= kMaxStreams) {
            retire(fds_.front());
            fds_.erase(fds_.begin());
        }
        fds_.push_back(fd);
    }
    // Wakes the thread so its next poll includes the new socket.
    wake();
}

void EventStreams::send(std::string_view event, std::string_view data) {
    std::string text = "event: ";
    text.append(event).append("\ndata: ").append(data).append("\n\n");
    const std::lock_guard lock(mutex_);
    // Writing under the lock blocks open and the thread's pruning while a slow client waits.
    std::erase_if(fds_, [&](int fd) {
        if (write_all(fd, text)) return false;
        retire(fd);
        return true;
    });
    // Wakes the thread so it closes the descriptors just retired.
    wake();
}

void EventStreams::close_all() {
    {
        const std::lock_guard lock(mutex_);
        if (closed_) return;
        closed_ = true;
        for (const int fd : fds_) retire(fd);
        fds_.clear();
    }
    wake();
    // Joining first guarantees the thread no longer polls the retired numbers before they are
    // closed.
    if (thread_.joinable()) thread_.join();
    const std::lock_guard lock(mutex_);
    close_retired();
}

std::size_t EventStreams::count() const {
    const std::lock_guard lock(mutex_);
    return fds_.size();
}

void EventStreams::wake() const {
    const std::uint64_t one = 1;
    // Any nonzero counter wakes poll, so a failed write adds nothing and is ignored.
    [[maybe_unused]] const auto written = ::write(wake_fd_, &one, sizeof one);
}

void EventStreams::run() {
    using Clock = std::chrono::steady_clock;
    auto next_keep_alive = Clock::now() + keep_alive_;
    for (;;) {
        // Rebuilt on every pass, so streams opened or removed since the last poll are reflected.
        std::vector<pollfd> polled{{wake_fd_, POLLIN, 0}};
        {
            const std::lock_guard lock(mutex_);
            if (closed_) return;
            for (const int fd : fds_) polled.push_back({fd, POLLIN, 0});
        }
        const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(next_keep_alive - Clock::now());
        // An overdue keep-alive gives a negative wait. It is clamped to 0 so poll returns at once.
        const int ready = ::poll(polled.data(), polled.size(), static_cast<int>(std::max<long long>(0, wait.count())));
        // On EINTR the revents are still zero, so the pass only checks the keep-alive time.
        if (ready < 0 && errno != EINTR) return;
        if (polled[0].revents != 0) {
            std::uint64_t count;
            // Reading resets the eventfd counter to zero. Otherwise poll would report it ready
            // again at once.
            [[maybe_unused]] const auto drained = ::read(wake_fd_, &count, sizeof count);
        }
        // A client says nothing on a stream: anything readable is its end (or junk, dropped).
        std::vector<int> ended;
        for (std::size_t i = 1; i < polled.size(); ++i) {
            if (polled[i].revents == 0) continue;
            char scratch[512];
            const ssize_t n = ::recv(polled[i].fd, scratch, sizeof scratch, MSG_DONTWAIT);
            // n == 0 is an orderly close. Would-block and interrupted reads leave the stream open,
            // and any bytes received are discarded.
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
                ended.push_back(polled[i].fd);
        }
        const bool keep_alive_due = Clock::now() >= next_keep_alive;
        if (keep_alive_due) next_keep_alive = Clock::now() + keep_alive_;
        const std::lock_guard lock(mutex_);
        if (closed_) return;
        // A descriptor in ended that was retired meanwhile is no longer in fds_. Here it is not
        // closed; close_retired closes it.
        std::erase_if(fds_, [&](int fd) {
            const bool gone = std::find(ended.begin(), ended.end(), fd) != ended.end() ||
                              (keep_alive_due && !write_all(fd, kKeepAlive));
            // Closed directly: it leaves fds_ under the lock, and only this thread was polling it.
            if (gone) ::close(fd);
            return gone;
        });
        // This thread no longer polls or reads the retired numbers, so they can go.
        close_retired();
    }
}

}  // namespace duzarer
