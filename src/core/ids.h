#pragma once

#include <string_view>

namespace duzarer {

// True when the text can be used as one file name directly inside a folder without
// leaving that folder or hiding the file: not empty, no path separator ('/' or '\'),
// not beginning with a dot (which also rules out "." and ".."), and no control
// character (U+0000 to U+001F, U+007F to U+009F).
bool is_plain_file_name(std::string_view name);

// Refuses an id that arrives from outside and is about to become a file name, when it
// could leave its folder or hide its file: throws AppError::validation "Invalid note id.".
// Ids the system makes, and ordinary hand-made ids, pass.
void check_id_for_file_name(std::string_view id);

}  // namespace duzarer
