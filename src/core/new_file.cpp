/*
 * Writes a new file's bytes under a hidden random name in the target's folder, then hard-links
 * that name to the target, so the target appears complete or not at all. A TemporaryFile guard
 * unlinks the hidden name on every exit: return, failure or throw.
 */
#include "core/new_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "core/app_error.h"
#include "core/random.h"

namespace duzarer {
namespace {

std::error_code last_error() { return {errno, std::system_category()}; }

// Removes the temporary file however the write ends.
class TemporaryFile {
public:
    explicit TemporaryFile(std::filesystem::path path) : path_(std::move(path)) {}
    ~TemporaryFile() { ::unlink(path_.c_str()); }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

void write_all(int fd, std::string_view bytes) {
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t put = ::write(fd, p, left);
        if (put < 0) {
            if (errno == EINTR) continue;
            throw AppError::io(last_error());
        }
        p += put;
        left -= static_cast<std::size_t>(put);
    }
}

}  // namespace

bool create_new_file(const std::filesystem::path& path, std::string_view bytes) {
    std::error_code ec;
    // A dangling symbolic link counts as taken. This check only spares a useless write; the link
    // below decides, since a file may appear in between. An error here goes on to the write.
    if (std::filesystem::symlink_status(path, ec).type() != std::filesystem::file_type::not_found && !ec) return false;

    const TemporaryFile temp(path.parent_path() / ("." + random_hex(8) + ".partial"));
    // O_EXCL refuses an existing file, so a clash of random names fails instead of writing into
    // another file.
    const int fd = ::open(temp.path().c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) throw AppError::io(last_error());
    try {
        write_all(fd, bytes);
    } catch (...) {
        ::close(fd);
        throw;
    }
    // close can report a deferred write error, so it is checked before the file gets its name.
    if (::close(fd) != 0) throw AppError::io(last_error());
    if (::link(temp.path().c_str(), path.c_str()) != 0) {
        // The target appeared after the check above; the guard still removes the temporary file.
        if (errno == EEXIST) return false;
        throw AppError::io(last_error());
    }
    return true;
}

}  // namespace duzarer
