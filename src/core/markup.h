#pragma once

#include <string>
#include <string_view>

namespace duzarer {

// Escapes '&', '<' and '>' so that the text can stand as the content of an HTML or XML
// element (not inside an attribute value, where quotes would need escaping too).
std::string escape_markup_text(std::string_view text);

}  // namespace duzarer
