// The event streams' own thread: keep-alive comments on a quiet stream, and streams whose
// client went away are let go.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "server/event_streams.h"

namespace duzarer::testing {
namespace {

using namespace std::chrono_literals;

// Collects whatever arrives on fd for a fixed time, polling in 20 ms steps. It stops early when
// the peer closes or recv fails, returning what was read so far.
std::string read_for(int fd, std::chrono::milliseconds time) {
    std::string text;
    const auto end = std::chrono::steady_clock::now() + time;
    while (std::chrono::steady_clock::now() < end) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0) continue;
        char buffer[1024];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    return text;
}

TEST(EventStreams, KeepQuietStreamsAliveSendEventsAndLetClosedOnesGo) {
    // The 50 ms period is short next to the 300 ms read below, which leaves the stream thread time
    // to send a keep-alive and to notice the closed peer.
    EventStreams streams(50ms);
    int kept[2], dropped[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, kept), 0);
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, dropped), 0);
    streams.open(kept[0]);
    streams.open(dropped[0]);
    EXPECT_EQ(streams.count(), 2u);

    ::close(dropped[1]);
    const std::string text = read_for(kept[1], 300ms);
    EXPECT_TRUE(text.starts_with("HTTP/1.1 200 OK\r\n")) << text;
    EXPECT_NE(text.find(": keep-alive\n\n"), std::string::npos) << text;
    EXPECT_EQ(streams.count(), 1u);

    streams.send("notes-changed", R"({"refresh":true})");
    EXPECT_NE(read_for(kept[1], 30ms).find("event: notes-changed\ndata: {\"refresh\":true}\n\n"), std::string::npos);
    streams.close_all();
    EXPECT_EQ(streams.count(), 0u);
    char byte;
    // recv returning 0 means an orderly end of stream, so close_all closed the server side.
    EXPECT_EQ(::recv(kept[1], &byte, 1, 0), 0);  // closed
    ::close(kept[1]);
}

}  // namespace
}  // namespace duzarer::testing
