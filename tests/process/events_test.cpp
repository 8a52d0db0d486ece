// GET /events on a running server: who may open it, what it says when other programs change
// note files, and that open streams neither starve commands nor hold up a clean exit.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>

#include "support/server_process.h"

namespace duzarer::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// One connection that sends a request and reads what comes back, as long as it comes.
class RawConnection {
public:
    // Connects to the loopback address and sends the whole request at once; a failed connect or a
    // short send throws, so a case fails where the connection is made. MSG_NOSIGNAL keeps a closed
    // peer from raising SIGPIPE in the test process.
    RawConnection(int port, const std::string& request) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            throw std::runtime_error("couldn't connect");
        if (::send(fd_, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size()))
            throw std::runtime_error("couldn't send");
    }
    // The object owns the socket; copying is deleted so the descriptor is closed once.
    ~RawConnection() { ::close(fd_); }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    // Reads until the text holds marker, the peer closes, or the time is up; returns all read.
    const std::string& read_until(std::string_view marker, std::chrono::milliseconds limit = 10s) {
        // received_ grows across calls, so a later call searches everything read so far, including
        // what an earlier call already returned.
        const auto end = std::chrono::steady_clock::now() + limit;
        while (received_.find(marker) == std::string::npos && !closed_) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (left.count() <= 0) break;
            pollfd p{fd_, POLLIN, 0};
            // Each poll waits at most the time left, so many small reads still end within limit; a
            // poll timeout or error ends the loop without marking the stream closed.
            if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
            char buffer[4096];
            const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
            // A recv of 0 is the peer closing; a negative result is taken the same way, so the
            // loop cannot spin on a broken socket.
            if (n <= 0)
                closed_ = true;
            else
                received_.append(buffer, static_cast<std::size_t>(n));
        }
        return received_;
    }
    bool closed() const { return closed_; }

private:
    int fd_;
    std::string received_;
    bool closed_ = false;
};

std::string events_request(int port, const std::string& extra_headers, const std::string& host = {}) {
    return "GET /events HTTP/1.1\r\nHost: " + (host.empty() ? "127.0.0.1:" + std::to_string(port) : host) + "\r\n" +
           "Accept: text/event-stream\r\n" + extra_headers + "\r\n";
}

std::string cookie_header(const ServerProcess& server) {
    // The cookie name carries the port, so each instance has its own; the leading other=1 makes
    // the server pick the token out of several cookies.
    return "Cookie: other=1; duzarer_token_" + std::to_string(server.port()) + "=" + server.token() + "\r\n";
}

void write_note(const fs::path& file, const std::string& id, const std::string& body) {
    // Writes a hidden ".name.part" file in the same directory and renames it over the target, so
    // the watcher sees the note complete in one step.
    const fs::path temporary = file.parent_path() / ("." + file.filename().string() + ".part");
    std::ofstream(temporary, std::ios::binary) << "---\nid: " << id << "\ntitle: " << id << "\n---\n" << body;
    fs::rename(temporary, file);
}

TEST(Events, OpenWithTheInstanceCookieOrTheTokenHeaderOnly) {
    ServerProcess server;
    const int port = server.port();
    struct Case {
        std::string headers;
        std::string host;
        std::string status;
    };
    // Cookie or header token gives 200; no token, a wrong token, or the token under another port's
    // cookie name gives 401; the right cookie with a foreign Host gives 403.
    const Case cases[] = {
        {cookie_header(server), "", "HTTP/1.1 200 OK\r\n"},
        {"X-Duzarer-Token: " + server.token() + "\r\n", "", "HTTP/1.1 200 OK\r\n"},
        {"", "", "HTTP/1.1 401"},
        {"X-Duzarer-Token: wrong\r\n", "", "HTTP/1.1 401"},
        {"Cookie: duzarer_token_1=" + server.token() + "\r\n", "", "HTTP/1.1 401"},  // another instance's name
        {cookie_header(server), "evil.example:" + std::to_string(port), "HTTP/1.1 403"},
    };
    for (const auto& c : cases) {
        RawConnection connection(port, events_request(port, c.headers, c.host));
        const std::string& text = connection.read_until("\r\n\r\n");
        EXPECT_TRUE(text.starts_with(c.status)) << c.headers << c.host << "\n" << text;
        // Only accepted streams are checked for the event-stream headers.
        if (c.status.find("200") == std::string::npos) continue;
        EXPECT_NE(text.find("Content-Type: text/event-stream\r\n"), std::string::npos) << text;
        EXPECT_NE(text.find("Cache-Control: no-store\r\n"), std::string::npos) << text;
    }
    // The token in the address opens the page only.
    RawConnection by_query(port, "GET /events?token=" + server.token() +
                                     " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n\r\n");
    EXPECT_TRUE(by_query.read_until("\r\n\r\n").starts_with("HTTP/1.1 401"));
}

TEST(Events, TellOfNotesChangedOutsideButNotOfTheAppsOwnSaves) {
    ServerProcess server;
    RawConnection stream(server.port(), events_request(server.port(), cookie_header(server)));
    // The ": connected" comment arrives once the stream is open; waiting for it makes sure the
    // stream is subscribed before any note changes.
    ASSERT_NE(stream.read_until(": connected\n\n").find("200 OK"), std::string::npos);

    const Reply saved = server.call("save_note", {{"input", {{"id", "mine"}, {"title", "Mine"}, {"body", "x"}}}});
    ASSERT_EQ(saved.status, 200) << saved.body;
    std::this_thread::sleep_for(600ms);  // past the watcher's quiet spell: a report would be out
    write_note(server.notes_dir() / "theirs.md", "theirs", "words from elsewhere");

    // "}\n\n" ends the first event whose data is a JSON object, so this waits for the first
    // report.
    const std::string& text = stream.read_until("}\n\n", 10s);
    const std::string expected =
        "event: notes-changed\ndata: {\"changed\":[\"theirs\"],\"removed\":[],\"refresh\":false}\n\n";
    EXPECT_NE(text.find(expected), std::string::npos) << text;
    // The save of "mine" through the server must appear in no event.
    EXPECT_EQ(text.find("mine"), std::string::npos) << text;
    // The index knows the page already.
    const Reply found = server.call("search_text", {{"query", "elsewhere"}});
    // The reply body is an array with exactly one record.
    ASSERT_EQ(found.body.size(), 1u) << found.body;
    EXPECT_EQ(found.body[0]["id"], "theirs");

    fs::remove(server.notes_dir() / "theirs.md");
    // A removal is reported with an empty changed list.
    EXPECT_NE(stream.read_until("\"removed\":[\"theirs\"]").find(R"("changed":[],"removed":["theirs"])"),
              std::string::npos);
}

TEST(Events, OpenStreamsLeaveCommandsTheirWorkersAndCloseAtAStop) {
    ServerProcess server;
    std::vector<std::unique_ptr<RawConnection>> streams;
    for (int i = 0; i < 24; ++i) {  // more than the server has workers
        streams.push_back(
            std::make_unique<RawConnection>(server.port(), events_request(server.port(), cookie_header(server))));
        // Each stream must be accepted before the next one opens, so all 24 are held open
        // together.
        ASSERT_NE(streams.back()->read_until(": connected\n\n").find("200 OK"), std::string::npos) << i;
    }
    // A command is still answered while every stream is open.
    EXPECT_EQ(server.call("list_notes").status, 200);

    // The stop must end with exit code 0; afterwards each stream must be closed by the server
    // within 5 seconds, since the marker "never sent" never arrives and only a close or the
    // timeout ends the read.
    EXPECT_EQ(server.stop(), 0);
    for (auto& stream : streams) {
        stream->read_until("never sent", 5s);
        EXPECT_TRUE(stream->closed());
    }
}

}  // namespace
}  // namespace duzarer::testing
