/*
 * Keeps, per path, the stamp taken after the app's write, or an empty entry for a removal, and
 * compares a fresh stamp with it. Stamps are taken outside the lock.
 */
#include "core/own_writes.h"

namespace duzarer {

void OwnWrites::wrote(const std::filesystem::path& file) {
    const auto stamp = stamp_file(file);
    const std::lock_guard lock(mutex_);
    left_[file.native()] = stamp;
}

void OwnWrites::removing(const std::filesystem::path& file) {
    const std::lock_guard lock(mutex_);
    left_[file.native()] = std::nullopt;
}

bool OwnWrites::is_as_left(const std::filesystem::path& file) const {
    const auto stamp = stamp_file(file);
    const std::lock_guard lock(mutex_);
    const auto found = left_.find(file.native());
    // A missing file stamps as nullopt, equal to the entry removing left.
    return found != left_.end() && found->second == stamp;
}

}  // namespace duzarer
