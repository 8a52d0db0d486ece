#pragma once

#include <string_view>

namespace duzarer {

// Whether candidate is a later version than current. Both are trimmed, lose leading "v"/"V"
// and are compared piece by piece between the dots as unsigned numbers; a piece that is
// not a plain decimal number counts as 0, and so does a missing one. "1.2.beta" == "1.2.0".
bool is_newer_version(std::string_view candidate, std::string_view current);

}  // namespace duzarer
