/*
 * Decides which folder entries count as notes, words the lines for files that are left out, and
 * picks which of several files with the same id keeps that id.
 */
#include "notes/note_file_rules.h"

#include "core/unicode.h"

namespace duzarer {
namespace fs = std::filesystem;

// The size test needs at least one character before the extension, so a file named only ".md" is
// passed over.
bool has_note_extension(std::string_view file_name) { return file_name.size() > 3 && file_name.ends_with(".md"); }

bool is_note_file_entry(const fs::directory_entry& entry) {
    // The error_code form stops a failed status read from throwing, and such an entry is not taken
    // as a note.
    std::error_code ec;
    return entry.symlink_status(ec).type() == fs::file_type::regular &&
           has_note_extension(entry.path().filename().native());
}

std::optional<std::string> unreadable_name_line(const fs::path& path) {
    if (is_valid_utf8(path.filename().native())) return std::nullopt;
    return "Skipping " + path_to_text(path) + ": the file name is not valid UTF-8; rename the file to open it.";
}

bool holds_id_before(const fs::path& candidate, const fs::path& holder, std::string_view id) {
    const std::string own_name = std::string(id) + ".md";
    const bool candidate_owns = candidate.filename().native() == own_name;
    const bool holder_owns = holder.filename().native() == own_name;
    // For id "a", "a.md" wins over any other name. Between "a (1).md" and "a copy.md", the byte
    // order of the names gives the id to "a (1).md".
    if (candidate_owns != holder_owns) return candidate_owns;
    return candidate.filename().native() < holder.filename().native();
}

std::string id_taken_line(const fs::path& left_out, const fs::path& holder) {
    return "Skipping " + path_to_text(left_out) + ": " + path_to_text(holder) + " has the same id.";
}

}  // namespace duzarer
