/*
 * Receives a file into a folder in steps. The constructor opens a file there with no name
 * (O_TMPFILE), or with a hidden random name when the file system refuses that. write appends bytes
 * and counts them. name_as syncs the data, hard-links the file under its final name and syncs that
 * folder. The destructor closes the descriptor and unlinks any hidden name.
 */
#include "core/incoming_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "core/app_error.h"
#include "core/files.h"
#include "core/random.h"

namespace duzarer {
namespace {

std::error_code last_error() { return {errno, std::system_category()}; }

}  // namespace

IncomingFile::IncomingFile(const std::filesystem::path& folder) : folder_(folder) {
    fd_ = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd_ >= 0) return;
    // Only these errors mean that O_TMPFILE is not supported, so only they fall back to a named
    // file. Any other error, such as a missing folder or no permission, is thrown.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) throw AppError::io(last_error());
    // The name is a dot, 16 hex digits and ".incoming". The dot hides it, and O_EXCL below fails
    // on a clash rather than opening another file.
    temporary_ = folder / ("." + random_hex(8) + ".incoming");
    fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd_ < 0) throw AppError::io(last_error());
}

IncomingFile::~IncomingFile() {
    if (fd_ >= 0) ::close(fd_);
    // The hidden name is unlinked even after a successful name_as, which is correct: the final
    // name is a second link to the same inode, so the data stays.
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
}

void IncomingFile::write(std::string_view bytes) {
    while (!bytes.empty()) {
        // write may put fewer bytes than asked, so the rest is written again, and a signal
        // interruption is retried.
        const ssize_t put = ::write(fd_, bytes.data(), bytes.size());
        if (put < 0) {
            if (errno == EINTR) continue;
            throw AppError::io(last_error());
        }
        bytes.remove_prefix(static_cast<std::size_t>(put));
        size_ += static_cast<std::size_t>(put);
    }
}

bool IncomingFile::name_as(const std::string& file_name) {
    if (named_) throw AppError::io("The received file has a name already.");
    // The data reaches the disk before it has a name, so a crash never leaves a named file with
    // missing content.
    if (::fsync(fd_) != 0) throw AppError::io(last_error());
    // An unnamed file gets its name by linking its /proc/self/fd entry with AT_SYMLINK_FOLLOW. A
    // hidden one gets a plain second link.
    const auto target = folder_ / file_name;
    // A link fails when the name is taken, so nothing is ever replaced.
    const int linked = temporary_.empty() ? ::linkat(AT_FDCWD, ("/proc/self/fd/" + std::to_string(fd_)).c_str(),
                                                     AT_FDCWD, target.c_str(), AT_SYMLINK_FOLLOW)
                                          : ::link(temporary_.c_str(), target.c_str());
    if (linked != 0) {
        // named_ stays false, so name_as may be called again with another name.
        if (errno == EEXIST) return false;
        throw AppError::io(last_error());
    }
    named_ = true;
    // The parent of target is synced, not folder_, since a name like "sub/file" lands in a
    // sub-folder.
    sync_folder(target.parent_path());
    return true;
}

}  // namespace duzarer
