/*
 * Performs the update check over HTTPS with libcurl and keeps the last decoded release in
 * UpdaterState. check_for_update builds the request address from the platform and own version,
 * then fetches at most one MiB. It turns a status outside 2xx into the server's error text or a
 * status sentence. It stores the release only once decoding succeeds. download_update and
 * install_update never succeed: they consult the shared state, then throw the sentence the page
 * shows.
 */
#include "updater/updater.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <mutex>

#include "updater/versions.h"

namespace duzarer {
namespace {

// Replies larger than 1 MiB are cut off by collect_body and treated as unusable.
constexpr std::size_t kLargestReply = 1024 * 1024;
constexpr const char* kUnreachable = "Couldn't reach the update server. Check your internet connection and try again.";

#if defined(__APPLE__)
constexpr const char* kUpdateOs = "macos";
#else
constexpr const char* kUpdateOs = "linux";
#endif
#if defined(__aarch64__)
constexpr const char* kUpdateArch = "aarch64";
#elif defined(__x86_64__)
constexpr const char* kUpdateArch = "x86_64";
#else
constexpr const char* kUpdateArch = "unknown";
#endif

struct CurlDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};

struct Reply {
    long status = 0;
    std::string body;
    bool too_large = false;
};

// This is the libcurl write callback. Returning fewer bytes than it was given aborts the transfer
// with CURLE_WRITE_ERROR, and fetch recognises that case through too_large. For example, with
// 1,048,000 bytes already held, a 1,000-byte chunk would pass 1,048,576, so the transfer stops.
std::size_t collect_body(char* data, std::size_t size, std::size_t count, void* target) {
    auto& reply = *static_cast<Reply*>(target);
    const std::size_t bytes = size * count;
    if (reply.body.size() + bytes > kLargestReply) {
        reply.too_large = true;
        return 0;  // ends the transfer
    }
    reply.body.append(data, bytes);
    return bytes;
}

// Letters, digits and - . _ * are kept as they are, a space becomes '+', and every other byte
// becomes %XX in upper-case hex. For example, '~' becomes %7E.
std::string form_encode(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) || c == '-' || c == '.' || c == '_' || c == '*')
            out += c;
        else if (c == ' ')
            out += '+';
        else {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
        }
    }
    return out;
}

// Only these codes get the advice to check the connection; any other failure reports curl's own
// text.
bool is_unreachable(CURLcode code) {
    switch (code) {
        case CURLE_COULDNT_CONNECT:
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_OPERATION_TIMEDOUT:
            return true;
        default:
            return false;
    }
}

Reply fetch(const UpdateServer& server) {
    static std::once_flag curl_ready;
    // curl_global_init has to run before any handle is made, and must not run concurrently;
    // call_once makes sure exactly one caller runs it.
    std::call_once(curl_ready, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    const std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl) throw AppError::other("Update failed: couldn't start the HTTP client");

    Reply reply;
    char error_text[CURL_ERROR_SIZE] = {};
    const std::string url = update_request_url(server);
    const std::string agent = update_user_agent();
    // Clamped to at least one second, whatever read_timeout holds.
    const long read_seconds = std::max<long>(1, static_cast<long>(server.read_timeout.count()));
    curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_USERAGENT, agent.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_PROTOCOLS_STR, "https,http");
    // Keeps curl from using signals for its timeouts, which matters when the check runs on a
    // worker thread.
    curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(server.connect_timeout.count()));
    // A read time-out: give up when less than one byte a second arrives for that long.
    curl_easy_setopt(curl.get(), CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_LOW_SPEED_TIME, read_seconds);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, collect_body);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &reply);
    curl_easy_setopt(curl.get(), CURLOPT_ERRORBUFFER, error_text);

    const CURLcode code = curl_easy_perform(curl.get());
    // The status is read even after a failure; it stays 0 when no response arrived.
    curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &reply.status);
    // Checked before the general error branch. An oversized reply then goes on with an empty body
    // and gives the "unexpected reply" sentence, or the status sentence, instead of "Update
    // failed".
    if (code == CURLE_WRITE_ERROR && reply.too_large) {
        reply.body.clear();  // an oversized reply is as unusable as a malformed one
        return reply;
    }
    if (code != CURLE_OK) {
        if (is_unreachable(code)) throw AppError::other(kUnreachable);
        // error_text holds curl's detailed message when curl filled it; otherwise the generic text
        // for the code is used.
        throw AppError::other(std::string("Update failed: ") + (*error_text ? error_text : curl_easy_strerror(code)));
    }
    return reply;
}

}  // namespace

std::string own_version() { return DUZARER_VERSION; }

std::string update_user_agent() { return "Duzarer/" + own_version() + " (" + kUpdateOs + "; " + kUpdateArch + ")"; }

std::string update_request_url(const UpdateServer& server) {
    return server.base_url + "/api/update?os=" + form_encode(kUpdateOs) + "&arch=" + form_encode(kUpdateArch) +
           "&current=" + form_encode(own_version());
}

Json check_for_update(UpdaterState& state) {
    const Reply reply = fetch(state.server());
    // Any status outside 200–299 lands here, including 0 from a reply that had no status line.
    if (reply.status < 200 || reply.status > 299) {
        if (const auto message = decode_api_error(reply.body)) throw AppError::other(*message);
        throw AppError::other("The update server isn't available right now (" + status_with_reason(reply.status) +
                              ").");
    }
    auto release = decode_release(reply.body);
    if (!release) throw AppError::other("The update server sent an unexpected reply.");

    Json result = Json::object();
    result["currentVersion"] = own_version();
    result["latestVersion"] = release->version;
    // The server's explicit flag wins. Without it, the two versions are compared locally.
    result["updateAvailable"] = release->update_available.value_or(is_newer_version(release->version, own_version()));
    result["size"] = release->size;
    // Always false: installing from inside the app is not offered.
    result["canInstall"] = false;
    result["downloadUrl"] =
        release->url && is_trusted_download_url(*release->url) ? Json(*release->url) : Json(nullptr);

    // Stored only after decoding succeeds, so a failed check leaves the previous release in place.
    state.with([&](std::optional<Release>& stored) { stored = std::move(*release); });
    return result;
}

void download_update(UpdaterState& state) {
    const bool checked = state.with([](std::optional<Release>& stored) { return stored.has_value(); });
    if (!checked) throw AppError::other("Check for the latest version first.");
    throw AppError::other("This copy of Duzarer can't update itself. Install the new version from " +
                          std::string(kVendorDomain) + ".");
}

void install_update(UpdaterState& state, std::size_t open_windows) {
    if (open_windows > 1) throw AppError::other("Close your other Duzarer windows first, then try again.");
    // Takes the lock only so that a poisoned state throws its own error before the usual sentence.
    state.with([](std::optional<Release>&) {});
    throw AppError::other("Download the update first.");
}

}  // namespace duzarer
