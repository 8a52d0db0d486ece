#include "updater/update_protocol.h"

#include <curl/curl.h>

#include <memory>
#include <set>
#include <vector>

namespace duzarer {
namespace {

// Parses a JSON object, refusing a key repeated within any one object.
std::optional<nlohmann::json> parse_object_without_repeats(std::string_view body) {
    std::vector<std::set<std::string>> open_objects;
    bool repeated = false;
    const auto watch = [&](int, nlohmann::json::parse_event_t event, nlohmann::json& parsed) {
        using Event = nlohmann::json::parse_event_t;
        if (event == Event::object_start) open_objects.emplace_back();
        else if (event == Event::object_end && !open_objects.empty()) open_objects.pop_back();
        else if (event == Event::key && !open_objects.empty() &&
                 !open_objects.back().insert(parsed.get<std::string>()).second)
            repeated = true;
        return true;
    };
    nlohmann::json value = nlohmann::json::parse(body.begin(), body.end(), watch, /*allow_exceptions=*/false);
    if (repeated || value.is_discarded() || !value.is_object()) return std::nullopt;
    return value;
}

// Reads an optional text member: absent or null gives nothing; any other type is an error.
bool optional_text(const nlohmann::json& object, const char* key, std::optional<std::string>& out) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) return true;
    if (!it->is_string()) return false;
    out = it->get<std::string>();
    return true;
}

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

std::optional<std::string> url_part(CURLU* handle, CURLUPart part) {
    char* raw = nullptr;
    if (curl_url_get(handle, part, &raw, 0) != CURLUE_OK || !raw) return std::nullopt;
    const std::unique_ptr<char, CurlTextDeleter> owned(raw);
    return std::string(raw);
}

const char* reason_phrase(long status) {
    switch (status) {
    case 100: return "Continue";
    case 101: return "Switching Protocols";
    case 102: return "Processing";
    case 200: return "OK";
    case 201: return "Created";
    case 202: return "Accepted";
    case 203: return "Non Authoritative Information";
    case 204: return "No Content";
    case 205: return "Reset Content";
    case 206: return "Partial Content";
    case 207: return "Multi-Status";
    case 208: return "Already Reported";
    case 226: return "IM Used";
    case 300: return "Multiple Choices";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 304: return "Not Modified";
    case 305: return "Use Proxy";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 402: return "Payment Required";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 406: return "Not Acceptable";
    case 407: return "Proxy Authentication Required";
    case 408: return "Request Timeout";
    case 409: return "Conflict";
    case 410: return "Gone";
    case 411: return "Length Required";
    case 412: return "Precondition Failed";
    case 413: return "Payload Too Large";
    case 414: return "URI Too Long";
    case 415: return "Unsupported Media Type";
    case 416: return "Range Not Satisfiable";
    case 417: return "Expectation Failed";
    case 418: return "I'm a teapot";
    case 421: return "Misdirected Request";
    case 422: return "Unprocessable Entity";
    case 423: return "Locked";
    case 424: return "Failed Dependency";
    case 426: return "Upgrade Required";
    case 428: return "Precondition Required";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    case 451: return "Unavailable For Legal Reasons";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    case 505: return "HTTP Version Not Supported";
    case 506: return "Variant Also Negotiates";
    case 507: return "Insufficient Storage";
    case 508: return "Loop Detected";
    case 510: return "Not Extended";
    case 511: return "Network Authentication Required";
    default: return "<unknown status code>";
    }
}

} // namespace

std::optional<Release> decode_release(std::string_view body) {
    const auto object = parse_object_without_repeats(body);
    if (!object) return std::nullopt;
    Release release;
    const auto version = object->find("version");
    if (version == object->end() || !version->is_string()) return std::nullopt;
    release.version = version->get<std::string>();
    if (const auto it = object->find("updateAvailable"); it != object->end() && !it->is_null()) {
        if (!it->is_boolean()) return std::nullopt;
        release.update_available = it->get<bool>();
    }
    if (const auto it = object->find("size"); it != object->end() && !it->is_null()) {
        if (!it->is_number_unsigned()) return std::nullopt;
        release.size = it->get<std::uint64_t>();
    }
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
    const std::unique_ptr<CURLU, CurlUrlDeleter> handle(curl_url());
    if (!handle) return false;
    const std::string text(url);
    if (curl_url_set(handle.get(), CURLUPART_URL, text.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) return false;
    const auto scheme = url_part(handle.get(), CURLUPART_SCHEME);
    const auto host = url_part(handle.get(), CURLUPART_HOST);
    if (!scheme || !host || ascii_lower(*scheme) != "https") return false;
    const std::string domain(kVendorDomain);
    const std::string name = ascii_lower(*host);
    return name == domain || (name.size() > domain.size() + 1 && name.ends_with("." + domain));
}

std::string status_with_reason(long status) { return std::to_string(status) + " " + reason_phrase(status); }

} // namespace duzarer
