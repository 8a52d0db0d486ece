/*
 * Starts the real server in its own process for each test and speaks HTTP to it on loopback, the
 * way the page does. The tests cover the token rules, the redirect that turns an address token
 * into a cookie, the page's security headers, error statuses, the runtime file's permissions and
 * lifetime, and uncompressed replies. Each test owns its ServerProcess, so its destructor stops
 * that server and removes its temporary home when the test ends.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/server_process.h"

namespace duzarer::testing {
namespace {

TEST(Transport, RefusesRequestsWithoutTheTokenOrWithAForeignHost) {
    ServerProcess server;
    auto c = server.client();

    // With no token header at all, a command is refused with 401 before its body is looked at.
    auto no_token = c.Post("/ipc/list_notes", "{}", "application/json");
    ASSERT_TRUE(no_token);
    EXPECT_EQ(no_token->status, 401);

    // A token header with the wrong value gets the same 401 as a missing one.
    auto wrong_token = c.Post("/ipc/list_notes", {{"X-Duzarer-Token", "nope"}}, "{}", "application/json");
    ASSERT_TRUE(wrong_token);
    EXPECT_EQ(wrong_token->status, 401);

    // The token here is correct, so the 403 comes from the Host check alone. A page served under a
    // different host name is refused even when it holds the token.
    auto foreign_host = c.Get("/", {{"Host", "evil.example:80"}, {"X-Duzarer-Token", server.token()}});
    ASSERT_TRUE(foreign_host);
    EXPECT_EQ(foreign_host->status, 403);

    // The cookie opens the page but never a command.
    auto cookie_only =
        c.Post("/ipc/list_notes", {{"Cookie", "duzarer_token_" + std::to_string(server.port()) + "=" + server.token()}},
               "{}", "application/json");
    ASSERT_TRUE(cookie_only);
    EXPECT_EQ(cookie_only->status, 401);
}

TEST(Transport, TokenInTheAddressSetsTheCookieAndServesThePage) {
    ServerProcess server;
    auto c = server.client();
    // The token in the query string is answered with a 303 redirect, not with the page, so the
    // token is swapped for a cookie. The cookie must be HttpOnly and SameSite=Strict.
    auto redirect = c.Get(("/?token=" + server.token()).c_str());
    ASSERT_TRUE(redirect);
    EXPECT_EQ(redirect->status, 303);
    const std::string cookie = redirect->get_header_value("Set-Cookie");
    EXPECT_NE(cookie.find("HttpOnly"), std::string::npos);
    EXPECT_NE(cookie.find("SameSite=Strict"), std::string::npos);

    // The cookie name carries the port because browsers share cookies across the ports of one
    // host. Each running server therefore reads only its own cookie.
    auto page = c.Get("/", {{"Cookie", "duzarer_token_" + std::to_string(server.port()) + "=" + server.token()}});
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    // The page comes back with the preferences object injected into its markup.
    EXPECT_NE(page->body.find("window.__DUZARER_PREFS__"), std::string::npos);
    const std::string policy = page->get_header_value("Content-Security-Policy");
    EXPECT_NE(policy.find("nonce-"), std::string::npos);
    // WebAssembly for the PDF engine's decoders, but no evaluation of text as code.
    EXPECT_NE(policy.find("script-src 'self' 'wasm-unsafe-eval' 'nonce-"), std::string::npos);
    // The search includes the leading quote, so the allowed 'wasm-unsafe-eval' does not match
    // here. In that source the character before "unsafe" is '-', not a quote.
    EXPECT_EQ(policy.find("'unsafe-eval'"), std::string::npos);
    EXPECT_NE(policy.find("worker-src 'self' blob:"), std::string::npos);
    EXPECT_EQ(page->get_header_value("X-Content-Type-Options"), "nosniff");
    // No CORS header is sent, so pages from other origins can't read the replies.
    EXPECT_FALSE(page->has_header("Access-Control-Allow-Origin"));
}

TEST(Transport, AnswersUnknownCommandsWith404AndBadArgumentsWith400) {
    ServerProcess server;
    // call adds the valid token, so the 404 is only about the command name. The reply body is a
    // JSON string that names the unknown command.
    const Reply unknown = server.call("no_such_command");
    EXPECT_EQ(unknown.status, 404);
    EXPECT_NE(unknown.body.get<std::string>().find("no_such_command"), std::string::npos);

    auto c = server.client();
    // A body that is not valid JSON is refused with 400, even with a valid token.
    auto bad_json = c.Post("/ipc/list_notes", {{"X-Duzarer-Token", server.token()}}, "{not json", "application/json");
    ASSERT_TRUE(bad_json);
    EXPECT_EQ(bad_json->status, 400);
}

TEST(Transport, RuntimeFileIsPrivateAndRemovedAtExit) {
    ServerProcess server;
    const auto runtime_file = server.app_data_dir() / "server.json";
    struct stat info {};
    ASSERT_EQ(::stat(runtime_file.c_str(), &info), 0);
    // Masking with 0777 keeps only the permission bits. 0600 means the owner alone may read or
    // write the file that holds the token.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    const Json json = Json::parse(read_file(runtime_file));
    EXPECT_EQ(json["url"], "http://127.0.0.1:" + std::to_string(server.port()) + "/");
    // The token must be 64 characters long.
    EXPECT_EQ(json["token"].get<std::string>().size(), 64u);

    // stop sends SIGTERM. An exit status of 0 means the server shut down cleanly, and that
    // shutdown must also delete server.json.
    EXPECT_EQ(server.stop(), 0);
    EXPECT_FALSE(std::filesystem::exists(runtime_file));
}

TEST(Transport, RepliesAreNeverCompressed) {
    ServerProcess server;
    auto c = server.client();
    // With decompression turned off, any Content-Encoding the server applied would reach the test
    // as-is.
    c.set_decompress(false);
    auto reply = c.Post("/ipc/list_notes",
                        {{"X-Duzarer-Token", server.token()}, {"Accept-Encoding", "br, gzip, deflate"}}, "{}",
                        "application/json");
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200);
    EXPECT_FALSE(reply->has_header("Content-Encoding"));
    // A fresh home has no notes, so list_notes answers with an empty JSON array.
    EXPECT_EQ(reply->body, "[]");
}

} // namespace
} // namespace duzarer::testing
