/*
 * Tests the updater: version comparison, which download links are trusted, strict decoding of
 * release and error replies, and the full check against a real HTTP server on the loopback
 * interface. LocalUpdateServer binds a free port, serves /api/update on its own thread and records
 * each request's target and User-Agent. The command tests show the order UpdaterState needs: a
 * check before a download, a download before an install, and a holder that throws leaves the state
 * unusable.
 */
#include "updater/updater.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <future>
#include <regex>
#include <thread>

#include "updater/update_protocol.h"
#include "updater/versions.h"

namespace duzarer::testing {
namespace {

TEST(Versions, ComparesPieceByPiece) {
    struct Case {
        const char* candidate;
        const char* current;
        bool newer;
    };
    // Per these cases, missing trailing pieces count as zero, a leading v or V is skipped, a word
    // piece such as beta never makes a version newer, and an unreadable candidate (empty,
    // negative, or one past the largest 64-bit unsigned value) is never newer.
    const Case cases[] = {
        {"1.10.0", "1.9.9", true},
        {"1.9.9", "1.10.0", false},
        {"V2.0", "1.99", true},
        {"vv2", "1.0", true},
        {"1.2", "1.2.0", false},
        {"1.2.0", "1.2", false},
        {"1.2.beta", "1.2.0", false},
        {"1.2.1", "1.2.beta", true},
        {" 1.1.1 ", "1.1.0", true},
        {"1.1.0", "1.1.0", false},
        {"+2", "1", true},
        {"1..1", "1.0.0", true},
        {"", "0", false},
        {"1.0.0.1", "1", true},
        {"18446744073709551616", "1", false},
        {"18446744073709551615", "18446744073709551614", true},
        {"-1", "0", false},
        {"1.1.0", "1.1.1", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(is_newer_version(c.candidate, c.current), c.newer) << c.candidate << " vs " << c.current;
}

TEST(UpdateProtocol, OnlyHttpsOnTheVendorDomainIsTrusted) {
    // The host must be the vendor domain or end in it at a dot boundary, with no user part,
    // backslash, query or percent-encoding standing in for the host; percent-encoding in the path
    // and an explicit port 443 are accepted.
    const std::pair<std::string, bool> cases[] = {
        {"https://kel-vara.com/download/Duzarer-1.2.0.dmg", true},
        {"https://downloads.kel-vara.com/Duzarer.dmg", true},
        {"https://a.b.kel-vara.com", true},
        {"HTTPS://KEL-VARA.COM/x", true},
        {"https://kel-vara.com:443/x", true},
        {"http://kel-vara.com/x", false},
        {"https://evilkel-vara.com/x", false},
        {"https://kel-vara.com.evil.com/x", false},
        {"https://kel-vara.com@evil.com/x", false},
        {"https://evil.com\\@kel-vara.com/x", false},
        {"https://evil.com/kel-vara.com", false},
        {"https://evil.com?.kel-vara.com", false},
        {"https://.kel-vara.com/x", false},
        {"ftp://kel-vara.com/x", false},
        {"kel-vara.com/x", false},
        {"https://kel-vara.com /x", false},
        {"", false},
        {"not a url", false},
        {"https://%6bel-vara.com/x", false},
        {"https://downloads.kel-vara%2ecom/x", false},
        {"https://kel-vara.com/Duzarer%201.2.dmg", true},
    };
    for (const auto& [url, trusted] : cases) EXPECT_EQ(is_trusted_download_url(url), trusted) << url;
}

TEST(UpdateProtocol, RepeatedKeysAndWrongTypesMakeTheReplyUnusable) {
    // Unknown keys, even nested ones like extra, are ignored rather than rejected.
    const auto full = decode_release(
        R"({"version":"1.2.0","updateAvailable":true,"url":"https://kel-vara.com/d","size":42,"type":"dmg",)"
        R"("fileName":"D.dmg","sha256":"ab","extra":{"x":[1]}})");
    ASSERT_TRUE(full);
    EXPECT_EQ(full->version, "1.2.0");
    EXPECT_EQ(full->update_available, true);
    EXPECT_EQ(full->size, 42u);
    EXPECT_EQ(full->file_name, "D.dmg");

    // A null updateAvailable leaves the flag empty instead of false, and a missing size reads as
    // 0.
    const auto minimal = decode_release(R"({"version":"1.0","updateAvailable":null})");
    ASSERT_TRUE(minimal);
    EXPECT_FALSE(minimal->update_available.has_value());
    EXPECT_EQ(minimal->size, 0u);

    // A repeated key, a wrong type, a missing or empty version, a negative, fractional or
    // 64-bit-overflowing size, a non-object, or a truncated, empty or HTML body rejects the whole
    // reply.
    for (const char* bad :
         {R"({"version":"1","version":"2"})", R"({"version":"1","url":"a","url":"b"})", R"({"version":1})",
          R"({"version":""})", R"({"size":1})", R"({"version":"1","size":"1"})", R"({"version":"1","size":-1})",
          R"({"version":"1","size":1.5})", R"({"version":"1","size":18446744073709551616})",
          R"({"version":"1","updateAvailable":1})", R"({"version":"1","url":5})", R"({"version":"1","sha256":[]})",
          R"(["version"])", R"({"version":"1")", "", "<html></html>"})
        EXPECT_FALSE(decode_release(bad).has_value()) << bad;

    // Only a single string-valued error key yields a sentence.
    EXPECT_EQ(decode_api_error(R"({"error":"Try later."})"), "Try later.");
    EXPECT_FALSE(decode_api_error(R"({"error":"a","error":"b"})").has_value());
    EXPECT_FALSE(decode_api_error(R"({"error":5})").has_value());
    EXPECT_FALSE(decode_api_error("<html>500 Internal Server Error</html>").has_value());

    EXPECT_EQ(status_with_reason(503), "503 Service Unavailable");
    EXPECT_EQ(status_with_reason(599), "599 <unknown status code>");
}

// A real HTTP server on 127.0.0.1, started by the test, standing in for the update server.
class LocalUpdateServer {
public:
    // The handler runs on the server's thread, so the request is recorded under the mutex that
    // last_target and last_agent also take on the test thread.
    explicit LocalUpdateServer(std::function<void(const httplib::Request&, httplib::Response&)> handler) {
        server_.Get("/api/update", [this, handler](const httplib::Request& req, httplib::Response& res) {
            {
                std::lock_guard guard(mutex_);
                last_target_ = req.target;
                last_agent_ = req.get_header_value("User-Agent");
            }
            handler(req, res);
        });
        // Binding before the thread starts gives the port at once, so address() works as soon as
        // the constructor returns.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // stop() only reaches a server that is already listening.
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~LocalUpdateServer() { stop(); }

    // Joining after stop means the destructor returns only once the listening thread has exited.
    void stop() {
        server_.stop();
        if (thread_.joinable()) thread_.join();
    }
    // Gives the client this server's loopback base URL, a fixed 5000 ms value and the read
    // time-out, which tests shorten to reach it quickly.
    UpdateServer address(std::chrono::seconds read_timeout = std::chrono::seconds(60)) const {
        return {"http://127.0.0.1:" + std::to_string(port_), std::chrono::milliseconds(5000), read_timeout};
    }
    std::string last_target() {
        std::lock_guard guard(mutex_);
        return last_target_;
    }
    std::string last_agent() {
        std::lock_guard guard(mutex_);
        return last_agent_;
    }

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::string last_target_;
    std::string last_agent_;
};

// The lambda keeps its own copies of status, body and type, since it runs on the server thread
// after this call has returned.
auto reply_with(int status, std::string body, std::string type = "application/json") {
    return [=](const httplib::Request&, httplib::Response& res) {
        res.status = status;
        res.set_content(body, type.c_str());
    };
}

// Returns the AppError's text, or a sentinel so a missing failure shows as a plain string
// mismatch.
std::string failure_of(UpdaterState& state) {
    try {
        check_for_update(state);
    } catch (const AppError& e) {
        return e.text();
    }
    return "no failure";
}

TEST(UpdateCheck, SuccessfulRepliesGiveTheResultInItsKeyOrder) {
    // With no updateAvailable in the reply, 1.1.1 against the current 1.1.0 is reported as an
    // update.
    LocalUpdateServer server(reply_with(200, R"({"version":"1.1.1","url":"https://kel-vara.com/d.dmg","size":1234})"));
    UpdaterState state(server.address());
    const Json result = check_for_update(state);
    EXPECT_EQ(result.dump(), R"({"currentVersion":"1.1.0","latestVersion":"1.1.1","updateAvailable":true,)"
                             R"("size":1234,"canInstall":false,"downloadUrl":"https://kel-vara.com/d.dmg"})");
    // The request: the fixed path, the query in order, and the product's User-Agent.
    EXPECT_EQ(server.address().base_url + server.last_target(), update_request_url(server.address()));
    // The regex pins the query order os, arch, current.
    EXPECT_TRUE(
        std::regex_match(server.last_target(), std::regex("/api/update\\?os=[a-z]+&arch=[a-z0-9_]+&current=1\\.1\\.0")))
        << server.last_target();
    EXPECT_EQ(server.last_agent(), update_user_agent());
    EXPECT_EQ(update_user_agent().rfind("Duzarer/1.1.0 (", 0), 0u);
}

TEST(UpdateCheck, TheServersVerdictWinsOverTheVersionComparison) {
    // 9.0.0 is far above the current version, yet the server's false stands; with no size the
    // result carries 0.
    LocalUpdateServer server(
        reply_with(200, R"({"version":"9.0.0","updateAvailable":false,"url":"http://kel-vara.com/x"})"));
    UpdaterState state(server.address());
    const Json result = check_for_update(state);
    EXPECT_EQ(result["updateAvailable"], false);
    EXPECT_EQ(result["size"], 0);
    EXPECT_TRUE(result["downloadUrl"].is_null());  // plain http is not trusted

    // With no verdict from the server, 1.0.9 is older than the current version, so no update is
    // reported.
    LocalUpdateServer older(reply_with(200, R"({"version":"1.0.9"})"));
    UpdaterState older_state(older.address());
    EXPECT_EQ(check_for_update(older_state)["updateAvailable"], false);
}

TEST(UpdateCheck, UnusableRepliesGiveTheirSentences) {
    struct Case {
        int status;
        std::string body;
        std::string type;
        std::string text;
    };
    // A 200 reply that fails decoding gives the generic sentence; other statuses use the server's
    // decoded error text when there is one, otherwise the code and its reason phrase.
    const Case cases[] = {
        {200, R"({"version":"1.2.0","size":"1234"})", "application/json",
         "The update server sent an unexpected reply."},
        {200, R"({"url":"https://kel-vara.com/x"})", "application/json", "The update server sent an unexpected reply."},
        {200, "<html>hello</html>", "text/html", "The update server sent an unexpected reply."},
        {500, R"({"error":"The release catalogue is being rebuilt."})", "application/json",
         "The release catalogue is being rebuilt."},
        {500, "<html><body>500 Internal Server Error</body></html>", "text/html",
         "The update server isn't available right now (500 Internal Server Error)."},
        {503, "", "text/plain", "The update server isn't available right now (503 Service Unavailable)."},
        {404, R"({"message":"no"})", "application/json",
         "The update server isn't available right now (404 Not Found)."},
        {302, "", "text/plain", "The update server isn't available right now (302 Found)."},
    };
    for (const auto& c : cases) {
        LocalUpdateServer server(reply_with(c.status, c.body, c.type));
        UpdaterState state(server.address());
        EXPECT_EQ(failure_of(state), c.text) << c.status << " " << c.body;
        // The failed check stored no release, so the download refuses too.
        EXPECT_THROW(download_update(state), AppError);
    }
}

TEST(UpdateCheck, AnOversizedReplyIsUnexpected) {
    // 2 << 20 is 2,097,152 bytes of padding in otherwise valid JSON, so the reply is rejected for
    // its size alone.
    LocalUpdateServer server(reply_with(200, R"({"version":"1.2.0","pad":")" + std::string(2 << 20, 'x') + "\"}"));
    UpdaterState state(server.address());
    EXPECT_EQ(failure_of(state), "The update server sent an unexpected reply.");
}

TEST(UpdateCheck, UnreachableServersAskTheUserToCheckTheConnection) {
    const std::string unreachable = "Couldn't reach the update server. Check your internet connection and try again.";
    UpdateServer refused;
    {
        // Binding and then destroying a server leaves a port nothing listens on.
        LocalUpdateServer closed(reply_with(200, "{}"));
        refused = closed.address();
    }  // the port is free again: connections are refused
    UpdaterState refused_state(refused);
    EXPECT_EQ(failure_of(refused_state), unreachable);

    // A server that accepts the request and never answers runs into the read time-out.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    // The handler waits until released or 20 seconds pass, far beyond the client's 1-second read
    // time-out.
    LocalUpdateServer silent([released](const httplib::Request&, httplib::Response& res) {
        released.wait_for(std::chrono::seconds(20));
        res.set_content("{}", "application/json");
    });
    UpdaterState silent_state(silent.address(std::chrono::seconds(1)));
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(failure_of(silent_state), unreachable);
    // The 15-second bound shows the read time-out, not the handler's wait, ended the check.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(15));
    // Releasing the handler lets the server's destructor stop and join without waiting out the 20
    // seconds.
    release.set_value();
}

TEST(UpdateCommands, DownloadAndInstallExplainThemselves) {
    LocalUpdateServer server(reply_with(200, R"({"version":"1.0.0"})"));
    UpdaterState state(server.address());
    const auto text_of = [](auto&& fn) {
        try {
            fn();
        } catch (const AppError& e) {
            return e.text();
        }
        return std::string("no failure");
    };
    // Before any check, download asks for one and install asks for a download.
    EXPECT_EQ(text_of([&] { download_update(state); }), "Check for the latest version first.");
    EXPECT_EQ(text_of([&] { install_update(state, 1); }), "Download the update first.");

    check_for_update(state);  // no update available: the explanation is the same
    EXPECT_EQ(text_of([&] { download_update(state); }),
              "This copy of Duzarer can't update itself. Install the new version from kel-vara.com.");
    // With 2 as the second argument the windows check comes before the download check; with 1 the
    // missing download is reported instead.
    EXPECT_EQ(text_of([&] { install_update(state, 2); }), "Close your other Duzarer windows first, then try again.");
    EXPECT_EQ(text_of([&] { install_update(state, 1); }), "Download the update first.");

    // A holder that fails unexpectedly breaks the lock for every later use.
    EXPECT_THROW(state.with([](std::optional<Release>&) -> int { throw std::runtime_error("boom"); }),
                 std::runtime_error);
    EXPECT_EQ(text_of([&] { download_update(state); }), "Updater state was poisoned.");
    EXPECT_EQ(failure_of(state), "Updater state was poisoned.");
}

}  // namespace
}  // namespace duzarer::testing
