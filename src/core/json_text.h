#pragma once

#include <string>
#include <string_view>

namespace duzarer {

// Long replies are written as JSON text straight from the index rows: as JSON values they
// would take several times their size.

// Appends text as a JSON string, as the JSON library writes it: only '"', '\\' and control
// characters escaped, and invalid UTF-8 replaced by U+FFFD.
void append_json_string(std::string& out, std::string_view text);
// Appends key, written with its quotes and colon (and any comma before it), then text as above.
void append_json_field(std::string& out, std::string_view key, std::string_view text);

}  // namespace duzarer
