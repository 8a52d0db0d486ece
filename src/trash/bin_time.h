#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace duzarer {

using UtcSeconds = std::chrono::sys_seconds;

// Reads an RFC 3339 date-time: YYYY-MM-DD, 'T', 't' or a space, HH:MM:SS with an optional
// fraction (dropped), then 'Z', 'z' or +HH:MM / -HH:MM. Anything else gives nothing.
std::optional<UtcSeconds> parse_rfc3339(std::string_view text);
// YYYY-MM-DDTHH:MM:SSZ in UTC.
std::string format_utc(UtcSeconds time);

}  // namespace duzarer
