#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace duzarer {

// The link open_external hands to the system: url trimmed of Unicode white space, when
// it begins with http://, https:// or mailto: in any letter case; nothing otherwise.
std::optional<std::string> accepted_external_link(std::string_view url);

}  // namespace duzarer
