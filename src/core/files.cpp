#include "core/files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

#include "core/app_error.h"
#include "core/random.h"

namespace duzarer {
namespace {

std::error_code last_error() { return {errno, std::system_category()}; }

// Closes a file descriptor when it goes out of scope.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

} // namespace

std::string read_file(const std::filesystem::path& path) {
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) throw AppError::io(last_error());
    std::string out;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            throw AppError::io(last_error());
        }
        if (got == 0) break;
        out.append(buffer, static_cast<std::size_t>(got));
    }
    return out;
}

void write_file_atomically(const std::filesystem::path& path, std::string_view bytes, unsigned mode) {
    const auto temp = path.parent_path() / ("." + path.filename().string() + "." + random_hex(6) + ".tmp");
    FileDescriptor fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
    if (fd.get() < 0) throw AppError::io(last_error());
    auto fail = [&](std::error_code ec) {
        ::close(fd.release());
        std::error_code ignored;
        std::filesystem::remove(temp, ignored);
        return AppError::io(ec);
    };
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t put = ::write(fd.get(), p, left);
        if (put < 0) {
            if (errno == EINTR) continue;
            throw fail(last_error());
        }
        p += put;
        left -= static_cast<std::size_t>(put);
    }
    if (::fsync(fd.get()) != 0) throw fail(last_error());
    if (::close(fd.release()) != 0) throw fail(last_error());
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        const auto ec = last_error();
        std::error_code ignored;
        std::filesystem::remove(temp, ignored);
        throw AppError::io(ec);
    }
}

} // namespace duzarer
