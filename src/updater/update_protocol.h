#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/json.h"

namespace duzarer {

// The vendor's web domain: host of the update server and of trusted download addresses.
inline constexpr std::string_view kVendorDomain = "kel-vara.com";

// The update server's reply to a successful request.
struct Release {
    std::string version;
    std::optional<bool> update_available;
    std::optional<std::string> url;
    std::uint64_t size = 0;
    std::optional<std::string> type;
    std::optional<std::string> file_name;
    std::optional<std::string> sha256;
};

// Decodes a Release; a repeated key, a value of the wrong type or a missing or empty version make
// the reply unusable (nothing). Unknown keys are ignored.
std::optional<Release> decode_release(std::string_view body);

// The "error" text of the server's ApiError reply, or nothing when the body is not one.
std::optional<std::string> decode_api_error(std::string_view body);

// Only https addresses on the vendor's domain or one of its sub-domains.
bool is_trusted_download_url(std::string_view url);

// "503 Service Unavailable"; "<unknown status code>" in place of the phrase when there is none.
std::string status_with_reason(long status);

}  // namespace duzarer
