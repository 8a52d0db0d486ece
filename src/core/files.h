#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace duzarer {

// Reads a whole file as bytes. Only regular files are read; anything else (a named pipe, a
// device) is refused at once, never waited on. Throws AppError::io.
std::string read_file(const std::filesystem::path& path);
// The same into out, whose memory is reused, for reading many files in a row.
void read_file_into(const std::filesystem::path& path, std::string& out);

// Replaces a file's content so that a crash leaves either the old or the new file:
// writes a temporary file beside it (its name never ends in ".md"), flushes it to disk,
// renames it over the target and syncs the folder, so that the new file is there for good
// once this returns. A replaced file keeps its permission bits; a new one is created with
// `mode` (less the umask): private to the user by default, like all of the user's data.
// Throws AppError::io; the old file stays intact.
void write_file_atomically(const std::filesystem::path& path, std::string_view bytes, unsigned mode = 0600);
// Flushes a folder's entries (renames, new and removed files) to disk. Throws AppError::io.
void sync_folder(const std::filesystem::path& folder);

// True for the names write_file_atomically gives its temporary files:
// "." + the target's name + "." + 12 lower-case hexadecimal digits + ".tmp".
bool is_atomic_write_temporary_name(std::string_view name);
// Removes what interrupted atomic writes left in the folder (not below it): regular files
// with a temporary file's name that have not changed for a minute, so that a write in
// progress is never touched. Best effort: what cannot be removed stays. Returns how many
// files were removed.
std::size_t remove_stale_temporary_files(const std::filesystem::path& folder);

} // namespace duzarer
