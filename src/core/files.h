#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace duzarer {

// Reads a whole file as bytes. Throws AppError::io.
std::string read_file(const std::filesystem::path& path);

// Replaces a file's content so that a crash leaves either the old or the new file:
// writes a temporary file beside it (its name never ends in ".md"), flushes it to disk
// and renames it over the target. Throws AppError::io; the old file stays intact.
void write_file_atomically(const std::filesystem::path& path, std::string_view bytes, unsigned mode = 0644);

} // namespace duzarer
