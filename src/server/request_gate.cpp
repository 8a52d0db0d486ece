/*
 * Reads every loopback request in full on one polling thread before any worker answers it. admit
 * queues an accepted socket under the mutex and signals an eventfd. run takes the queue, polls
 * every connection with the nearest deadline as its timeout, and receive moves each connection
 * through Head, Body and Draining. check_request_head validates the head, requires the token for
 * any body and rewrites the head for the HTTP library. A complete request moves into a new
 * Connection posted to the TaskQueue; if the answer keeps the connection open, it comes back
 * through admit with the bytes read past that request.
 */
#include "server/request_gate.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>

#include "core/app_error.h"
#include "core/json.h"

namespace duzarer {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::string_view kHeadEnd = "\r\n\r\n";
// Each recv reads at most this much into a stack buffer in receive; with kReadsPerTurn this caps
// one connection's turn at 1 MiB.
constexpr std::size_t kReadChunk = 64 * 1024;
// Reads per connection before the others get their turn: a fast upload must not keep the
// gate from every other connection.
constexpr int kReadsPerTurn = 16;
// How long a refused connection is drained before it is closed: closing with unread input
// would reset it, and the client would see a broken connection instead of the answer.
constexpr std::chrono::milliseconds kDrainTime{2000};

// Header names and the Expect and Content-Type values are compared in lowercase, so
// "Content-Length" and "content-length" match.
std::string lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

std::string_view trim_blanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

HeadCheck refuse(int status, std::string reason) {
    HeadCheck check;
    check.refuse_status = status;
    check.refuse_reason = std::move(reason);
    return check;
}

// Any status not listed, such as the 500 sent for a failed upload folder or file write, is sent as
// Internal Server Error.
std::string_view status_text(int status) {
    switch (status) {
        case 400:
            return "Bad Request";
        case 401:
            return "Unauthorized";
        case 408:
            return "Request Timeout";
        case 413:
            return "Payload Too Large";
        case 431:
            return "Request Header Fields Too Large";
        case 501:
            return "Not Implemented";
        default:
            return "Internal Server Error";
    }
}

// A short answer written without waiting: it fits the socket's buffer, and a client that
// does not read it loses only its own answer.
void send_refusal(int fd, int status, std::string_view reason) {
    const std::string body = Json(std::string(reason)).dump();
    const std::string text =
        "HTTP/1.1 " + std::to_string(status) + " " + std::string(status_text(status)) +
        "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
        "\r\nCache-Control: no-store\r\nX-Content-Type-Options: nosniff\r\nConnection: close\r\n\r\n" + body;
    // MSG_NOSIGNAL keeps a peer that has already closed from raising SIGPIPE, and MSG_DONTWAIT
    // keeps a full buffer from blocking the gate thread; a short or failed send is ignored.
    [[maybe_unused]] const auto sent = ::send(fd, text.data(), text.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
}

// Whole mebibytes, rounded down: 256u << 20 gives "256 MB" and 1u << 30 gives "1024 MB".
std::string megabytes(std::size_t bytes) { return std::to_string(bytes >> 20) + " MB"; }

}  // namespace

// Only unequal lengths return early, so the timing can reveal the length and nothing more; an
// empty token header is refused here whenever the token is not empty.
bool same_secret(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    for (std::size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

// The first part whose name is exactly name followed by '=' wins: for "x=1; tok=abc" and "tok",
// the result is "abc". A part "tok=" yields an empty view, which reads the same as no cookie at
// all.
std::string_view cookie_value(std::string_view cookie_header, std::string_view name) {
    while (!cookie_header.empty()) {
        // Without a ';', find returns npos and min turns it into the rest of the header;
        // remove_prefix is clamped in the same way, so the last part empties the view and ends the
        // loop.
        const std::size_t end = std::min(cookie_header.find(';'), cookie_header.size());
        std::string_view part = cookie_header.substr(0, end);
        cookie_header.remove_prefix(std::min(end + 1, cookie_header.size()));
        while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
        if (part.size() > name.size() && part.starts_with(name) && part[name.size()] == '=')
            return part.substr(name.size() + 1);
    }
    return {};
}

HeadCheck check_request_head(std::string_view head, std::string_view token, const GateLimits& limits) {
    // receive passes the head up to and including its blank line, so any other ending means a
    // malformed head.
    if (!head.ends_with(kHeadEnd)) return refuse(400, "Bad Request");
    const std::size_t line_end = head.find("\r\n");
    const std::string_view request_line = head.substr(0, line_end);
    const std::size_t first_space = request_line.find(' ');
    const std::size_t second_space = request_line.find(' ', first_space + 1);
    // A request line needs a non-empty method, a non-empty target and an HTTP/1.x version after
    // the second space: "GET  HTTP/1.1" fails because its second space comes straight after the
    // first.
    if (first_space == 0 || first_space == std::string_view::npos || second_space == std::string_view::npos ||
        second_space == first_space + 1 || !request_line.substr(second_space + 1).starts_with("HTTP/1."))
        return refuse(400, "Bad Request");
    const std::string_view method = request_line.substr(0, first_space);
    const std::string_view target = request_line.substr(first_space + 1, second_space - first_space - 1);
    // The query string is removed only for the upload-path test; the replayed request line keeps
    // the full target.
    const std::string_view path = target.substr(0, target.find('?'));

    HeadCheck check;
    std::optional<std::size_t> length;
    std::string token_header;
    std::string content_type;
    std::string kept_lines;
    // The header lines, each without its CRLF; the blank line that ends the head is left out.
    std::string_view rest = head.substr(line_end + 2, head.size() - line_end - 2 - 2);
    while (!rest.empty()) {
        const std::size_t end = rest.find("\r\n");
        const std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 2);
        const std::size_t colon = line.find(':');
        // No name, or a continuation line (obsolete folding): not a head to guess about.
        if (colon == std::string_view::npos || colon == 0 || line.front() == ' ' || line.front() == '\t')
            return refuse(400, "Bad Request");
        const std::string name = lower(trim_blanks(line.substr(0, colon)));
        const std::string_view value = trim_blanks(line.substr(colon + 1));
        if (name == "content-length") {
            // At most 18 digits keeps stoull from overflowing. A repeated Content-Length is
            // accepted only when it equals the first one.
            if (value.empty() || value.size() > 18 || value.find_first_not_of("0123456789") != std::string_view::npos)
                return refuse(400, "Bad Request");
            const std::size_t parsed = std::stoull(std::string(value));
            if (length && *length != parsed) return refuse(400, "Bad Request");
            length = parsed;
            continue;  // written again below
        }
        // Chunked or other encoded bodies are never read; only a declared length tells the gate
        // where a request ends.
        if (name == "transfer-encoding") return refuse(501, "Request bodies need a Content-Length.");
        if (name == "expect") {
            check.expects_continue = lower(value) == "100-continue";
            continue;  // answered here, not again by the library
        }
        if (name == "x-duzarer-token") token_header = std::string(value);
        if (name == "content-type") content_type = lower(value);
        kept_lines.append(line).append("\r\n");
    }

    check.body_length = length.value_or(0);
    // A head with no body passes without a token. Any body, even a single byte, needs a matching
    // token header, and this is checked before the size limit.
    if (check.body_length > 0 && !same_secret(token_header, token)) return refuse(401, "Unauthorized");
    // Only a POST to this exact path with an octet-stream type is written to a file;
    // "application/octet-stream; x=y" also counts.
    check.body_to_file =
        method == "POST" && path == "/ipc/save_asset_raw" && content_type.starts_with("application/octet-stream");
    const std::size_t limit = check.body_to_file ? limits.upload_bytes : limits.body_bytes;
    // With the default limits, a 300 MiB body held in memory exceeds 256 MiB and gets a 413 saying
    // "at most 256 MB", while the same size as a raw upload is under 1 GiB and is accepted.
    if (check.body_length > limit)
        return refuse(413, "This is too large for the app to take at once: at most " + megabytes(limit) + ".");

    check.replay_head.append(request_line).append("\r\n").append(kept_lines);
    // A Content-Length line is written only when the client sent one; for a file body it is 0, so
    // the library reads no body from the replayed bytes.
    if (length) {
        check.replay_head.append("Content-Length: ")
            .append(std::to_string(check.body_to_file ? 0 : check.body_length))
            .append("\r\n");
    }
    check.replay_head.append("\r\n");
    return check;
}

// One client socket; the destructor closes fd unless it was set to -1 when the socket was handed
// on.
struct RequestGate::Connection {
    enum class Phase { Head, Body, Draining };

    Connection(int socket, std::string bytes, Clock::time_point until)
        : fd(socket), buffer(std::move(bytes)), deadline(until) {}
    ~Connection() {
        if (fd >= 0) ::close(fd);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    int fd;
    std::string buffer;  // received and not yet taken
    Clock::time_point deadline;
    Phase phase = Phase::Head;
    std::string request;        // the replayed head, then the body when it is held in memory
    std::size_t body_left = 0;  // bytes of the body still to come
    std::shared_ptr<IncomingFile> body_file;
};

RequestGate::RequestGate(GateLimits limits, std::string token, std::function<std::filesystem::path()> upload_folder,
                         Answer answer)
    : limits_(limits), token_(std::move(token)), upload_folder_(std::move(upload_folder)), answer_(std::move(answer)) {
    // admit and stop write to this eventfd to interrupt the poll in run, and take_admitted reads
    // it to reset the count.
    wake_fd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake_fd_ < 0) throw AppError::io(std::error_code(errno, std::system_category()));
    // The workers exist before the thread starts, because receive may post to them as soon as a
    // request is complete.
    workers_ = std::make_unique<TaskQueue>(limits_.workers);
    thread_ = std::thread([this] { run(); });
}

RequestGate::~RequestGate() {
    stop();
    ::close(wake_fd_);
}

void RequestGate::admit(int fd) { admit(fd, {}); }

// Once stopping_ is set, the socket is closed here rather than queued, since run takes nothing
// more. fd becomes -1 when the queue owns it, which is how the check below tells the two cases
// apart.
void RequestGate::admit(int fd, std::string leftover) {
    {
        const std::lock_guard lock(mutex_);
        if (!stopping_) {
            admitted_.emplace_back(fd, std::move(leftover));
            fd = -1;
        }
    }
    if (fd >= 0) {
        ::close(fd);
        return;
    }
    wake();
}

void RequestGate::stop() {
    {
        const std::lock_guard lock(mutex_);
        // Only the first call goes on. The gate thread is joined before the workers are destroyed.
        // A worker that finishes later and keeps its connection calls admit, which closes that
        // connection because stopping_ is set.
        if (stopping_) return;
        stopping_ = true;
    }
    wake();
    if (thread_.joinable()) thread_.join();
    workers_.reset();  // requests being answered finish; their connections close
    const std::lock_guard lock(mutex_);
    // Closes sockets queued after the thread's last take_admitted.
    for (const auto& [fd, unused] : admitted_) ::close(fd);
    admitted_.clear();
}

void RequestGate::wake() {
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(wake_fd_, &one, sizeof one);
}

void RequestGate::take_admitted(std::vector<std::unique_ptr<Connection>>& connections) {
    std::vector<std::pair<int, std::string>> taken;
    {
        const std::lock_guard lock(mutex_);
        // The queue is swapped out under the lock, so sockets are set up without holding it.
        taken.swap(admitted_);
    }
    std::uint64_t count;
    // One read resets the eventfd counter, clearing every pending wake-up at once; the count
    // itself is not used.
    [[maybe_unused]] const auto drained = ::read(wake_fd_, &count, sizeof count);
    for (auto& [fd, leftover] : taken) {
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        // A returned connection also gets a fresh head deadline, so a kept-alive connection left
        // idle gets a 408 and is closed after head_time.
        auto connection = std::make_unique<Connection>(fd, std::move(leftover), Clock::now() + limits_.head_time);
        // A request that came in with the previous one may be complete already.
        // Refused (closed with the object) or handed over to a worker.
        if (!connection->buffer.empty() && !receive(*connection)) continue;
        connections.push_back(std::move(connection));
    }
}

void RequestGate::run() {
    std::vector<std::unique_ptr<Connection>> connections;
    std::vector<pollfd> polled;
    for (;;) {
        {
            const std::lock_guard lock(mutex_);
            if (stopping_) break;
        }
        take_admitted(connections);

        // Slot 0 is the eventfd, so connection i sits at polled[i + 1].
        polled.assign(1, pollfd{wake_fd_, POLLIN, 0});
        auto next_deadline = Clock::time_point::max();
        for (const auto& connection : connections) {
            polled.push_back({connection->fd, POLLIN, 0});
            next_deadline = std::min(next_deadline, connection->deadline);
        }
        int timeout = -1;
        if (next_deadline != Clock::time_point::max()) {
            const auto wait = std::chrono::ceil<std::chrono::milliseconds>(next_deadline - Clock::now());
            // The timeout is capped at one minute and is never negative: a deadline already past
            // gives 0, poll returns at once, and the expired connection is handled below. With no
            // connections it stays -1, and only a wake ends the wait.
            timeout = static_cast<int>(std::clamp<long long>(wait.count(), 0, 60'000));
        }
        // EINTR starts another round; any other poll failure ends the thread.
        if (::poll(polled.data(), polled.size(), timeout) < 0 && errno != EINTR) break;

        const auto now = Clock::now();
        std::vector<std::unique_ptr<Connection>> still_open;
        for (std::size_t i = 0; i < connections.size(); ++i) {
            auto& connection = connections[i];
            // Hang-ups and errors count as ready, so that recv reports the end or the error.
            const bool ready = (polled[i + 1].revents & (POLLIN | POLLHUP | POLLERR)) != 0;
            // Done with: closed with the object, or handed over to a worker.
            if (ready && !receive(*connection)) continue;
            // The deadline is checked even after receive returns true, so a client that trickles
            // in data cannot extend its time. For a Draining connection, the deadline ends the
            // drain without sending anything.
            if (now >= connection->deadline) {
                if (connection->phase != Connection::Phase::Draining)
                    send_refusal(connection->fd, 408, "The request took too long to arrive.");
                continue;
            }
            still_open.push_back(std::move(connection));
        }
        connections.swap(still_open);
    }
    // Closes whatever is still waiting for its request.
}

bool RequestGate::receive(Connection& connection) {
    char chunk[kReadChunk];
    // What came with the previous request first, then what the socket holds.
    int reads = 0;
    // When bytes are already buffered, the first pass parses them before any recv.
    for (bool from_socket = connection.buffer.empty();; from_socket = true) {
        if (from_socket) {
            // After 16 reads the turn ends with the connection kept open, and poll brings it back.
            if (++reads > kReadsPerTurn) return true;
            const ssize_t got = ::recv(connection.fd, chunk, sizeof chunk, 0);
            // A result of 0 means the peer closed, and the connection is dropped whatever its
            // phase.
            if (got == 0) return false;
            if (got < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
            // While draining, incoming bytes are read and discarded until the peer closes or the
            // drain time runs out.
            if (connection.phase == Connection::Phase::Draining) continue;
            connection.buffer.append(chunk, static_cast<std::size_t>(got));
        }

        if (connection.phase == Connection::Phase::Head) {
            const std::size_t end = connection.buffer.find(kHeadEnd);
            const std::size_t head_size = end == std::string::npos ? connection.buffer.size() : end;
            // A head that is still incomplete but already past head_bytes is refused without
            // waiting for its end: with the default, a 70 KiB head with no blank line yet gets a
            // 431.
            if (end == std::string::npos || head_size > limits_.head_bytes) {
                if (head_size <= limits_.head_bytes) continue;
                send_refusal(connection.fd, 431, "The request head is too large.");
                connection.phase = Connection::Phase::Draining;
                ::shutdown(connection.fd, SHUT_WR);
                connection.buffer.clear();
                connection.deadline = Clock::now() + kDrainTime;
                continue;
            }
            // A refused head comes back in Draining, so the loop keeps reading and dropping input.
            if (!start_body(connection, end + kHeadEnd.size())) {
                if (connection.phase == Connection::Phase::Draining) continue;
                return false;
            }
        }

        if (connection.phase == Connection::Phase::Body) {
            // Bytes beyond body_left stay in the buffer, since they belong to the next request on
            // the same connection.
            const std::size_t take = std::min(connection.body_left, connection.buffer.size());
            try {
                if (connection.body_file)
                    connection.body_file->write(std::string_view(connection.buffer).substr(0, take));
                else
                    connection.request.append(connection.buffer, 0, take);
            } catch (const AppError& e) {
                send_refusal(connection.fd, 500, e.text());
                return false;
            }
            connection.buffer.erase(0, take);
            connection.body_left -= take;
            if (connection.body_left > 0) continue;
            // Complete: a worker answers it. The connection object leaves the gate with it.
            auto handed =
                std::make_shared<Connection>(connection.fd, std::move(connection.buffer), connection.deadline);
            connection.fd = -1;
            handed->request = std::move(connection.request);
            handed->body_file = std::move(connection.body_file);
            // The lambda holds handed by shared pointer, which keeps the socket open until the
            // answer is written even after the gate drops its own entry.
            workers_->post([this, handed] {
                GatedRequest request{std::move(handed->request), std::move(handed->body_file)};
                if (!answer_(handed->fd, request)) return;
                // A kept connection returns to the gate with the bytes read past this request,
                // which take_admitted parses first. The fd is cleared so that handed's destructor
                // does not close it; when answer_ returns false, that destructor closes it.
                admit(std::exchange(handed->fd, -1), std::move(handed->buffer));
            });
            // Returning false tells run to stop polling this connection, which now belongs to a
            // worker.
            return false;
        }
    }
}

bool RequestGate::start_body(Connection& connection, std::size_t head_end) {
    HeadCheck check = check_request_head(std::string_view(connection.buffer).substr(0, head_end), token_, limits_);
    // The upload folder is created and the file opened only for an accepted head, so a refused
    // request writes nothing to disk.
    if (check.refuse_status == 0 && check.body_to_file) {
        try {
            const auto folder = upload_folder_();
            std::error_code ec;
            std::filesystem::create_directories(folder, ec);
            if (ec) throw AppError::io(ec);
            connection.body_file = std::make_shared<IncomingFile>(folder);
        } catch (const AppError& e) {
            // A folder or file failure becomes a 500 refusal carrying the error text, and is then
            // handled like any other refusal.
            check = refuse(500, e.text());
        }
    }
    if (check.refuse_status != 0) {
        send_refusal(connection.fd, check.refuse_status, check.refuse_reason);
        // Whatever the client still sends is read and dropped for a moment, so that it sees
        // the answer rather than a reset connection.
        ::shutdown(connection.fd, SHUT_WR);
        connection.phase = Connection::Phase::Draining;
        connection.buffer.clear();
        // The drain gets its own two-second deadline in place of the head deadline.
        connection.deadline = Clock::now() + kDrainTime;
        return false;
    }
    // The go-ahead is sent only after every check has passed and only when a body is to follow, so
    // a refused client never receives it.
    if (check.expects_continue && check.body_length > 0) {
        constexpr std::string_view go_on = "HTTP/1.1 100 Continue\r\n\r\n";
        [[maybe_unused]] const auto sent =
            ::send(connection.fd, go_on.data(), go_on.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    }
    // The bytes after the head are kept, because they are the start of the body.
    connection.buffer.erase(0, head_end);
    connection.request = std::move(check.replay_head);
    connection.body_left = check.body_length;
    connection.phase = Connection::Phase::Body;
    // The body's time counts whole mebibytes rounded down, plus one: with the defaults, a 10 MiB
    // body gets 5 s + 11 × 1 s = 16 s.
    const auto mebibytes = static_cast<long long>(check.body_length >> 20) + 1;
    connection.deadline = Clock::now() + limits_.head_time + limits_.time_per_mebibyte * mebibytes;
    return true;
}

}  // namespace duzarer
