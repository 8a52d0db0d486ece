#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "notes/note.h"

namespace duzarer {

// A note file is a YAML header between two "---" lines, then the Markdown body.

// Reads a note file's text. Throws AppError: Other for a missing delimiter, Yaml for a
// header that is not a mapping, has a duplicate key or a value of the wrong type.
Note parse_note(std::string_view text, const std::filesystem::path& path);
// Only the header of a note file's text, with parse_note's rules and errors.
Frontmatter parse_note_header(std::string_view text);
// Only the header, as parse_note reads it.
Frontmatter parse_frontmatter(std::string_view yaml);
// The text of the file; parse_note reads every field and the body back unchanged.
std::string render_note(const Frontmatter& frontmatter, std::string_view body);

// Reads the whole file as UTF-8 and parses it. Unreadable or invalid UTF-8: AppError::io.
Note read_note_file(const std::filesystem::path& path);
// The same, leaving the file's text in `text` (for comparing versions of the file).
Note read_note_file(const std::filesystem::path& path, std::string& text);
// Only the header of a note file, with read_note_file's rules and errors; reads the file
// into buffer, so that one buffer can serve many files.
Frontmatter read_note_header_file(const std::filesystem::path& path, std::string& buffer);
// The note at path, or nothing when it cannot be read or parsed, for whatever reason.
std::optional<Note> load_note_if_present(const std::filesystem::path& path);
std::optional<Note> load_note_if_present(const std::filesystem::path& path, std::string& text);

// The trimmed title, or AppError::validation.
std::string validate_title(std::string_view title);
// A fresh random version-4 UUID.
std::string new_note_id();
// The current UTC time as YYYY-MM-DDTHH:MM:SSZ.
std::string now_timestamp();
// notes folder / (id + ".md"), the id taken verbatim.
std::filesystem::path note_file_path(const std::filesystem::path& notes_dir, std::string_view id);

}  // namespace duzarer
