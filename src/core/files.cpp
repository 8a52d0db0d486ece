#include "core/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <ctime>
#include <memory>
#include <system_error>
#include <utility>

#include "core/app_error.h"
#include "core/random.h"
#include "core/unique_dir.h"
#include "core/unique_fd.h"

namespace duzarer {
namespace {

std::error_code last_error() { return {errno, std::system_category()}; }

constexpr std::size_t kTemporaryRandomBytes = 6;
constexpr const char* kNotARegularFile =
    "This is not a regular file (a folder, pipe, socket or device), so it is not read.";
constexpr std::string_view kTemporarySuffix = ".tmp";

FileStamp stamp_of(const struct stat& info) {
    FileStamp stamp;
    stamp.size = static_cast<std::int64_t>(info.st_size);
    stamp.modified_ns = static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
    stamp.changed_ns = static_cast<std::int64_t>(info.st_ctim.tv_sec) * 1'000'000'000 + info.st_ctim.tv_nsec;
    stamp.inode = static_cast<std::uint64_t>(info.st_ino);
    return stamp;
}

}  // namespace

std::optional<FileStamp> stamp_file(const std::filesystem::path& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    return stamp_of(info);
}

std::optional<FileStamp> stamp_file_at(int dir_fd, const char* name) {
    struct stat info {};
    if (::fstatat(dir_fd, name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    return stamp_of(info);
}

std::string read_file(const std::filesystem::path& path) {
    std::string out;
    read_file_into(path, out);
    return out;
}

void read_file_into(const std::filesystem::path& path, std::string& out, FileStamp* stamp) {
    out.clear();
    // Without blocking: opening a named pipe for reading would wait for a writer forever.
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (fd.get() < 0) throw AppError::io(last_error());
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) throw AppError::io(last_error());
    if (!S_ISREG(info.st_mode)) throw AppError::io(kNotARegularFile);
    // Sized from the file's length, so that a file is read in one call and its end seen in
    // the next; a file that grows meanwhile is still read to its end.
    std::size_t initial = 4096;
    if (info.st_size > 0) initial = static_cast<std::size_t>(info.st_size) + 1;
    if (stamp) *stamp = stamp_of(info);
    out.resize(initial);
    std::size_t size = 0;
    for (;;) {
        if (size == out.size()) out.resize(2 * size);
        const ssize_t got = ::read(fd.get(), out.data() + size, out.size() - size);
        if (got < 0) {
            if (errno == EINTR) continue;
            out.clear();
            throw AppError::io(last_error());
        }
        if (got == 0) break;
        size += static_cast<std::size_t>(got);
    }
    out.resize(size);
}

void sync_folder(const std::filesystem::path& folder) {
    UniqueFd fd(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() < 0) throw AppError::io(last_error());
    // Some file systems cannot sync a folder at all; there is nothing more to do on them.
    if (::fsync(fd.get()) != 0 && errno != EINVAL) throw AppError::io(last_error());
}

void write_file_atomically(const std::filesystem::path& path, std::string_view bytes, unsigned mode) {
    const auto temp = path.parent_path() / ("." + path.filename().string() + "." + random_hex(kTemporaryRandomBytes) +
                                            std::string(kTemporarySuffix));
    // A file being replaced keeps its permission bits, exactly as the user set them.
    struct stat old {};
    const bool replacing = ::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    UniqueFd fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, replacing ? 0600 : mode));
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
    if (replacing && ::fchmod(fd.get(), old.st_mode & 07777) != 0) throw fail(last_error());
    if (::fsync(fd.get()) != 0) throw fail(last_error());
    if (::close(fd.release()) != 0) throw fail(last_error());
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        const auto ec = last_error();
        std::error_code ignored;
        std::filesystem::remove(temp, ignored);
        throw AppError::io(ec);
    }
    // The rename lives in the folder: until the folder is synced, a power cut can bring
    // back the old file, or none.
    sync_folder(path.parent_path());
}

bool is_atomic_write_temporary_name(std::string_view name) {
    constexpr std::size_t hex_digits = 2 * kTemporaryRandomBytes;
    // ".", at least one character of the target's name, ".", the digits, the suffix.
    if (name.size() < 3 + hex_digits + kTemporarySuffix.size() || name.front() != '.' ||
        !name.ends_with(kTemporarySuffix))
        return false;
    name.remove_suffix(kTemporarySuffix.size());
    const std::string_view digits = name.substr(name.size() - hex_digits);
    return digits.find_first_not_of("0123456789abcdef") == std::string_view::npos &&
           name[name.size() - hex_digits - 1] == '.';
}

std::size_t remove_stale_temporary_files(const std::filesystem::path& folder) {
    // The notes folder holds tens of thousands of files and this runs at every start: the
    // names are looked at as they are listed, and only temporary ones are looked at further.
    const UniqueDir dir = open_dir(folder);
    if (!dir) return 0;
    const int fd = ::dirfd(dir.get());
    const std::int64_t cutoff_s = static_cast<std::int64_t>(std::time(nullptr)) - 60;
    std::size_t removed = 0;
    while (const dirent* entry = ::readdir(dir.get())) {
        if (!is_atomic_write_temporary_name(entry->d_name)) continue;
        struct stat info {};
        if (::fstatat(fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode)) continue;
        if (static_cast<std::int64_t>(info.st_mtim.tv_sec) > cutoff_s) continue;
        if (::unlinkat(fd, entry->d_name, 0) == 0) ++removed;
    }
    return removed;
}

}  // namespace duzarer
