#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace duzarer {

// What tells one version of a file from another without reading it. Every write changes the
// change time, which no program can set, and a rewrite through a temporary file changes the
// inode as well.
struct FileStamp {
    std::int64_t size = 0;
    std::int64_t modified_ns = 0;
    std::int64_t changed_ns = 0;
    std::uint64_t inode = 0;
    bool operator==(const FileStamp&) const = default;
};
// The stamp of a regular file itself (a symbolic link is not followed), or nothing when there
// is no regular file at path.
std::optional<FileStamp> stamp_file(const std::filesystem::path& path);
// The same for the entry named name in the open folder dir_fd.
std::optional<FileStamp> stamp_file_at(int dir_fd, const char* name);

// Reads a whole file as bytes. Only regular files are read; anything else (a named pipe, a
// device) is refused at once, never waited on. Throws AppError::io.
std::string read_file(const std::filesystem::path& path);
// The same into out, whose memory is reused, for reading many files in a row. When stamp is
// given it receives the stamp of the file that was opened, taken before it was read.
void read_file_into(const std::filesystem::path& path, std::string& out, FileStamp* stamp = nullptr);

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
