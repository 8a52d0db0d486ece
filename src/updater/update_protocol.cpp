/*
 * Decodes the update server's JSON replies strictly, decides whether a download address can be
 * trusted, and formats HTTP statuses for error sentences. Both decoders share one parser that
 * refuses a repeated key, so a reply cannot carry two values for one field. decode_release
 * requires a non-empty version string and checks the type of each optional member. The address
 * check first refuses characters and host escapes that parsers read differently. Then libcurl
 * splits the address, and its scheme and host are compared with the vendor's domain.
 */
#include "updater/update_protocol.h"

#include <curl/curl.h>

#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace duzarer {
namespace {

// Parses a JSON object, refusing a key repeated within any one object.
std::optional<nlohmann::json> parse_object_without_repeats(std::string_view body) {
    // One key set per object still open. A nested object pushes its own set, so a key counts as
    // repeated only within its own object: in {"a":{"a":1}} the inner "a" goes into a second set
    // and is allowed.
    std::vector<std::set<std::string>> open_objects;
    bool repeated = false;
    // The callback always returns true, so no value is dropped; it only watches the keys go by.
    const auto watch = [&](int, nlohmann::json::parse_event_t event, nlohmann::json& parsed) {
        using Event = nlohmann::json::parse_event_t;
        if (event == Event::object_start)
            open_objects.emplace_back();
        else if (event == Event::object_end && !open_objects.empty())
            open_objects.pop_back();
        else if (event == Event::key && !open_objects.empty() &&
                 !open_objects.back().insert(parsed.get<std::string>()).second)
            repeated = true;
        return true;
    };
    // With exceptions off, a syntax error yields a discarded value instead of throwing. The check
    // below turns that into nothing, and it does the same for a repeat or a top-level value that
    // is not an object.
    nlohmann::json value = nlohmann::json::parse(body.begin(), body.end(), watch, /*allow_exceptions=*/false);
    if (repeated || value.is_discarded() || !value.is_object()) return std::nullopt;
    return value;
}

// Reads an optional text member: absent or null gives nothing; any other type is an error.
bool optional_text(const nlohmann::json& object, const char* key, std::optional<std::string>& out) {
    const auto it = object.find(key);
    // Null counts as absent, so out keeps what it held, which is unset in a fresh Release.
    if (it == object.end() || it->is_null()) return true;
    if (!it->is_string()) return false;
    out = it->get<std::string>();
    return true;
}

// Only ASCII letters change, whatever the locale, which is all a scheme or host comparison needs.
std::string ascii_lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

struct CurlUrlDeleter {
    void operator()(CURLU* handle) const { curl_url_cleanup(handle); }
};
struct CurlTextDeleter {
    void operator()(char* text) const { curl_free(text); }
};

// curl allocates the text, and the unique_ptr frees it with curl_free after it is copied into the
// std::string. A part curl cannot give, such as a missing host, yields nothing.
std::optional<std::string> url_part(CURLU* handle, CURLUPart part) {
    char* raw = nullptr;
    if (curl_url_get(handle, part, &raw, 0) != CURLUE_OK || !raw) return std::nullopt;
    const std::unique_ptr<char, CurlTextDeleter> owned(raw);
    return std::string(raw);
}

// The standard reason phrases of HTTP status codes.
constexpr std::pair<long, const char*> kReasonPhrases[] = {
    {100, "Continue"},
    {101, "Switching Protocols"},
    {102, "Processing"},
    {200, "OK"},
    {201, "Created"},
    {202, "Accepted"},
    {203, "Non Authoritative Information"},
    {204, "No Content"},
    {205, "Reset Content"},
    {206, "Partial Content"},
    {207, "Multi-Status"},
    {208, "Already Reported"},
    {226, "IM Used"},
    {300, "Multiple Choices"},
    {301, "Moved Permanently"},
    {302, "Found"},
    {303, "See Other"},
    {304, "Not Modified"},
    {305, "Use Proxy"},
    {307, "Temporary Redirect"},
    {308, "Permanent Redirect"},
    {400, "Bad Request"},
    {401, "Unauthorized"},
    {402, "Payment Required"},
    {403, "Forbidden"},
    {404, "Not Found"},
    {405, "Method Not Allowed"},
    {406, "Not Acceptable"},
    {407, "Proxy Authentication Required"},
    {408, "Request Timeout"},
    {409, "Conflict"},
    {410, "Gone"},
    {411, "Length Required"},
    {412, "Precondition Failed"},
    {413, "Payload Too Large"},
    {414, "URI Too Long"},
    {415, "Unsupported Media Type"},
    {416, "Range Not Satisfiable"},
    {417, "Expectation Failed"},
    {418, "I'm a teapot"},
    {421, "Misdirected Request"},
    {422, "Unprocessable Entity"},
    {423, "Locked"},
    {424, "Failed Dependency"},
    {426, "Upgrade Required"},
    {428, "Precondition Required"},
    {429, "Too Many Requests"},
    {431, "Request Header Fields Too Large"},
    {451, "Unavailable For Legal Reasons"},
    {500, "Internal Server Error"},
    {501, "Not Implemented"},
    {502, "Bad Gateway"},
    {503, "Service Unavailable"},
    {504, "Gateway Timeout"},
    {505, "HTTP Version Not Supported"},
    {506, "Variant Also Negotiates"},
    {507, "Insufficient Storage"},
    {508, "Loop Detected"},
    {510, "Not Extended"},
    {511, "Network Authentication Required"},
};

// Linear search over the table. A code that is not listed, such as 299, gets the placeholder text.
const char* reason_phrase(long status) {
    for (const auto& [code, phrase] : kReasonPhrases)
        if (code == status) return phrase;
    return "<unknown status code>";
}

}  // namespace

std::optional<Release> decode_release(std::string_view body) {
    const auto object = parse_object_without_repeats(body);
    if (!object) return std::nullopt;
    Release release;
    const auto version = object->find("version");
    if (version == object->end() || !version->is_string()) return std::nullopt;
    release.version = version->get<std::string>();
    // An empty version string is refused as well, like a missing one.
    if (release.version.empty()) return std::nullopt;  // no version to compare with ours
    // update_available stays unset when the key is absent or null, so the caller can fall back to
    // its own version comparison.
    if (const auto it = object->find("updateAvailable"); it != object->end() && !it->is_null()) {
        if (!it->is_boolean()) return std::nullopt;
        release.update_available = it->get<bool>();
    }
    if (const auto it = object->find("size"); it != object->end() && !it->is_null()) {
        // Only an unsigned integer is accepted: a negative or fractional size makes the whole
        // reply unusable, while an absent or null size stays 0.
        if (!it->is_number_unsigned()) return std::nullopt;
        release.size = it->get<std::uint64_t>();
    }
    // A non-string value in any of these four members refuses the reply.
    if (!optional_text(*object, "url", release.url) || !optional_text(*object, "type", release.type) ||
        !optional_text(*object, "fileName", release.file_name) || !optional_text(*object, "sha256", release.sha256))
        return std::nullopt;
    return release;
}

std::optional<std::string> decode_api_error(std::string_view body) {
    const auto object = parse_object_without_repeats(body);
    if (!object) return std::nullopt;
    const auto it = object->find("error");
    if (it == object->end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

bool is_trusted_download_url(std::string_view url) {
    // Parsers disagree about spaces, control characters and backslashes (a browser reads
    // "\" as "/"), so an address holding any of them is never trusted.
    for (const char c : url) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte >= 0x7f || c == '\\') return false;
    }
    // The parser decodes percent escapes in a host name, so "%6bel-vara.com" would pass as the
    // vendor's host while the address shows another text; the update server never writes one.
    const auto authority_start = url.find("://");
    if (authority_start == std::string_view::npos) return false;
    const auto authority = url.substr(authority_start + 3);
    // Only the authority is checked for '%', that is the text up to the first '/', '?' or '#'.
    // Escapes in the path or query are allowed.
    if (authority.substr(0, authority.find_first_of("/?#")).find('%') != std::string_view::npos) return false;
    const std::unique_ptr<CURLU, CurlUrlDeleter> handle(curl_url());
    if (!handle) return false;
    const std::string text(url);
    // CURLU_NON_SUPPORT_SCHEME lets curl parse any scheme, so other schemes are refused by the
    // https comparison below rather than by a parse failure.
    if (curl_url_set(handle.get(), CURLUPART_URL, text.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) return false;
    const auto scheme = url_part(handle.get(), CURLUPART_SCHEME);
    const auto host = url_part(handle.get(), CURLUPART_HOST);
    if (!scheme || !host || ascii_lower(*scheme) != "https") return false;
    const std::string domain(kVendorDomain);
    const std::string name = ascii_lower(*host);
    // The host must equal the domain, or end with "." plus the domain and have at least one
    // character before that dot. "downloads." plus the domain passes, but "x" written directly
    // before the domain fails the suffix test.
    return name == domain || (name.size() > domain.size() + 1 && name.ends_with("." + domain));
}

// For a code that is not in the table, such as 299, the result is "299 <unknown status code>".
std::string status_with_reason(long status) { return std::to_string(status) + " " + reason_phrase(status); }

}  // namespace duzarer
