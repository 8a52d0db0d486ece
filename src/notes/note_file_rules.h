#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace duzarer {

// Which entries of the notes folder the index takes as notes, and the line it prints on
// standard error for each one it leaves out. A full rebuild and any other way of filling
// the index apply the same rules, so that both give the same rows and the same lines.

// A regular file itself (a symbolic link is not followed) whose extension is exactly ".md".
// Everything else in the folder is passed over without a word.
bool is_note_file_entry(const std::filesystem::directory_entry& entry);
// The name part of that rule: the extension is exactly ".md", with something before it.
bool has_note_extension(std::string_view file_name);

// The line for a note file that is left out before it is read, or nothing when it can be
// read. A file name that is not valid UTF-8 cannot travel to the page and back as text,
// so such a note could be listed but never opened or deleted: it is left out instead.
std::optional<std::string> unreadable_name_line(const std::filesystem::path& path);

// Several files can hold the same id: a file manager's copy or a sync tool's conflict file
// keeps the header of the note it copies. The file named "<id>.md" holds the id, since
// saving writes there; among the others the name that sorts first, so that the choice never
// depends on the order in which the folder is listed. True when `candidate` holds the id
// rather than `holder`.
bool holds_id_before(const std::filesystem::path& candidate, const std::filesystem::path& holder, std::string_view id);

// The line for a file left out because another file holds its id. Both files are named;
// the one left out is not touched.
std::string id_taken_line(const std::filesystem::path& left_out, const std::filesystem::path& holder);

}  // namespace duzarer
