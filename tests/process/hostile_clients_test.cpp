// Local processes that talk to the loopback server badly or with bad intent: half-sent
// requests, announced bodies far too large, bodies without the token. None of them may
// stall the page's commands or make the server hold what it was not asked to hold.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "support/server_process.h"

namespace duzarer::testing {
namespace {

using namespace std::chrono_literals;

// A plain TCP connection to the server, for requests no HTTP library would send.
class RawConnection {
public:
    explicit RawConnection(int port) : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~RawConnection() { ::close(fd_); }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool connected() const { return connected_; }
    bool send(std::string_view text) const {
        return ::send(fd_, text.data(), text.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(text.size());
    }
    // Everything that arrives until `ending` is in it, the server closes, or the wait ends.
    std::string receive_until(std::string_view ending, std::chrono::milliseconds wait = 10s) const {
        std::string text;
        const auto until = std::chrono::steady_clock::now() + wait;
        while (text.find(ending) == std::string::npos) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
            pollfd p{fd_, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
            char buffer[4096];
            const ssize_t got = ::recv(fd_, buffer, sizeof buffer, 0);
            if (got <= 0) break;
            text.append(buffer, static_cast<std::size_t>(got));
        }
        return text;
    }

private:
    int fd_;
    bool connected_ = false;
};

std::string host_line(int port) { return "Host: 127.0.0.1:" + std::to_string(port) + "\r\n"; }

// Clients that each send a request head one header line every half second and never
// finish it, until told to stop.
class SlowClients {
public:
    SlowClients(int port, int count) {
        for (int i = 0; i < count; ++i) {
            threads_.emplace_back([this, port] {
                RawConnection connection(port);
                if (!connection.connected() || !connection.send("GET / HTTP/1.1\r\n" + host_line(port))) return;
                ++sending;
                while (!stop_) {
                    std::this_thread::sleep_for(500ms);
                    if (!connection.send("X-Slow: still here\r\n")) {
                        ++cut_off;
                        return;
                    }
                }
            });
        }
    }
    ~SlowClients() {
        stop_ = true;
        for (auto& t : threads_) t.join();
    }
    SlowClients(const SlowClients&) = delete;
    SlowClients& operator=(const SlowClients&) = delete;

    std::atomic<int> sending = 0;  // connected, head begun
    std::atomic<int> cut_off = 0;  // dropped by the server

private:
    std::atomic<bool> stop_ = false;
    std::vector<std::thread> threads_;
};

TEST(HostileClients, HalfSentHeadsNeitherStallCommandsNorStayOpen) {
    ServerProcess server;
    server.call("save_note", {{"input", {{"id", "n"}, {"title", "Note"}}}});

    constexpr int kSlowClients = 16;
    SlowClients slow(server.port(), kSlowClients);
    for (int waited = 0; waited < 100 && slow.sending < kSlowClients; ++waited) std::this_thread::sleep_for(50ms);
    ASSERT_EQ(slow.sending, kSlowClients);
    std::this_thread::sleep_for(1s);  // each has sent a few lines

    // The page's commands are answered meanwhile, each one in full.
    for (int i = 0; i < 5; ++i) {
        auto c = server.client();
        c.set_read_timeout(20, 0);
        const auto res = c.Post("/ipc/list_notes", {{"X-Duzarer-Token", server.token()}}, "{}", "application/json");
        ASSERT_TRUE(res) << "call " << i << " got no answer while half-sent heads were open";
        EXPECT_EQ(res->status, 200);
        EXPECT_EQ(Json::parse(res->body).size(), 1u);
    }

    // Each slow client is dropped once its head has taken too long, though it kept sending.
    for (int waited = 0; waited < 200 && slow.cut_off < kSlowClients; ++waited) std::this_thread::sleep_for(100ms);
    EXPECT_EQ(slow.cut_off, kSlowClients);
}

TEST(HostileClients, BodiesAreRefusedBeforeTheyAreRead) {
    ServerProcess server;
    const std::string token = "X-Duzarer-Token: " + server.token() + "\r\n";
    const struct {
        const char* what;
        std::string head;
        const char* status_line;
    } cases[] = {
        {"a JSON body over the limit", "POST /ipc/save_asset HTTP/1.1\r\n" + token + "Content-Length: 300000000000\r\n",
         "HTTP/1.1 413 "},
        {"a raw upload over the limit",
         "POST /ipc/save_asset_raw HTTP/1.1\r\n" + token +
             "Content-Type: application/octet-stream\r\nContent-Length: 5000000000\r\n",
         "HTTP/1.1 413 "},
        {"a body without the token", "POST /ipc/list_notes HTTP/1.1\r\nContent-Length: 100000\r\n", "HTTP/1.1 401 "},
        {"a body of unknown length", "POST /ipc/list_notes HTTP/1.1\r\n" + token + "Transfer-Encoding: chunked\r\n",
         "HTTP/1.1 501 "},
        {"two different lengths",
         "POST /ipc/list_notes HTTP/1.1\r\n" + token + "Content-Length: 2\r\nContent-Length: 3\r\n", "HTTP/1.1 400 "},
        {"a length that is not a number", "POST /ipc/list_notes HTTP/1.1\r\n" + token + "Content-Length: -1\r\n",
         "HTTP/1.1 400 "},
        {"a head without end", "GET / HTTP/1.1\r\nX-Long: " + std::string(100'000, 'a'), "HTTP/1.1 431 "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RawConnection connection(server.port());
        ASSERT_TRUE(connection.connected());
        // No body follows: the answer must come from the head alone.
        ASSERT_TRUE(connection.send(c.head + host_line(server.port()) + "\r\n"));
        const std::string answer = connection.receive_until("\r\n\r\n");
        EXPECT_TRUE(answer.starts_with(c.status_line)) << answer;
        EXPECT_NE(answer.find("Connection: close"), std::string::npos) << answer;
    }
    // The refusal of an oversized body is a sentence the page can show.
    RawConnection connection(server.port());
    ASSERT_TRUE(connection.send(cases[1].head + host_line(server.port()) + "\r\n"));
    const std::string answer = connection.receive_until("MB.\"");
    EXPECT_NE(answer.find("\"This is too large for the app to take at once: at most 1024 MB.\""), std::string::npos)
        << answer;
    EXPECT_EQ(server.call("list_notes").status, 200);
}

TEST(HostileClients, PipelinedAndContinuedRequestsAreAnswered) {
    ServerProcess server;
    const std::string head = "POST /ipc/get_subjects HTTP/1.1\r\n" + host_line(server.port()) +
                             "X-Duzarer-Token: " + server.token() +
                             "\r\nContent-Type: application/json\r\nContent-Length: 2\r\n";
    // Two requests in one write, on one connection.
    RawConnection pipelined(server.port());
    ASSERT_TRUE(pipelined.send(head + "\r\n{}" + head + "\r\n{}"));
    std::string both = pipelined.receive_until("[]");
    both += pipelined.receive_until("[]");
    EXPECT_EQ(std::count(both.begin(), both.end(), '['), 2) << both;

    // A client that waits for "100 Continue" before it sends the body.
    RawConnection careful(server.port());
    ASSERT_TRUE(careful.send(head + "Expect: 100-continue\r\n\r\n"));
    EXPECT_TRUE(careful.receive_until("\r\n\r\n").starts_with("HTTP/1.1 100 Continue\r\n\r\n"));
    ASSERT_TRUE(careful.send("{}"));
    const std::string answer = careful.receive_until("[]");
    EXPECT_TRUE(answer.starts_with("HTTP/1.1 200 ")) << answer;
    EXPECT_EQ(answer.find("100 Continue"), std::string::npos) << answer;
}

}  // namespace
}  // namespace duzarer::testing
