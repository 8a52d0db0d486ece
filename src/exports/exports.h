#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace duzarer {

// The HTML document that word processors open as a Word document, with the title escaped
// and the body HTML inserted unchanged.
std::string word_document(std::string_view title, std::string_view html);

// Writes the Word document under a free name derived from the title in folder; returns its path.
std::filesystem::path export_doc_to(const std::filesystem::path& folder, std::string_view title, std::string_view html);

// Copies a note file byte for byte under a free name derived from its title in folder;
// returns the copy's path. Throws AppError::io when the file can't be read, the parse
// error when it is no note.
std::filesystem::path export_note_file_to(const std::filesystem::path& folder, const std::filesystem::path& note_file);

}  // namespace duzarer
