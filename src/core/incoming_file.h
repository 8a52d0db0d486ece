#pragma once

#include <filesystem>
#include <string_view>

namespace duzarer {

// A file being received into a folder, written piece by piece and invisible until it is
// given its name. Where the file system offers unnamed files (O_TMPFILE) it has no name at
// all, so an interrupted transfer leaves nothing behind; elsewhere it has a hidden
// temporary name, removed when the object goes without being named.
class IncomingFile {
public:
    // Throws AppError::io.
    explicit IncomingFile(const std::filesystem::path& folder);
    ~IncomingFile();
    IncomingFile(const IncomingFile&) = delete;
    IncomingFile& operator=(const IncomingFile&) = delete;

    // Throws AppError::io.
    void write(std::string_view bytes);
    std::size_t size() const { return size_; }
    const std::filesystem::path& folder() const { return folder_; }

    // Flushes the file to disk and gives it this name in its folder (or, for a name like
    // "sub/file", in an existing sub-folder of it), never replacing anything: false, with
    // nothing named, when the name is taken. Throws AppError::io.
    bool name_as(const std::string& file_name);

private:
    std::filesystem::path folder_;
    std::filesystem::path temporary_;  // empty for an unnamed file
    int fd_ = -1;
    std::size_t size_ = 0;
    bool named_ = false;
};

}  // namespace duzarer
