#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "notes/note.h"

namespace duzarer {

// Reads the header of a note file (the YAML text between its two "---" lines) into
// Frontmatter. first_line is the file line the header starts on, for messages. Throws
// AppError::yaml for a header that is not a mapping, has a duplicate key or a value of the
// wrong type.
Frontmatter read_header(std::string_view yaml, std::size_t first_line);

// read_header has two readers. Headers in the shape this system writes them (one
// "key: value" line per known key, tags as "[]" or "- item" lines, one-line plain or
// quoted texts) are read line by line, which costs a small part of a YAML parse; that
// reader gives nothing for anything else (comments, anchors, flow collections, folded or
// multi-line values, unknown or repeated keys, wrong types), which then goes to libyaml,
// the one source of every error message. Both are here so that tests can hold them
// against each other.
std::optional<Frontmatter> read_written_header(std::string_view yaml);
Frontmatter read_header_with_libyaml(std::string_view yaml, std::size_t first_line);

}  // namespace duzarer
