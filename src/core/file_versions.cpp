/*
 * Records, for each note path, a fingerprint of the content the page holds and compares later
 * reads against it, all under one mutex.
 */
#include "core/file_versions.h"

#include <functional>

namespace duzarer {

std::uint64_t FileVersions::fingerprint(std::string_view bytes) {
    // The length with the hash: a different length is a different version, whatever the hash.
    return std::hash<std::string_view>{}(bytes) ^ (static_cast<std::uint64_t>(bytes.size()) * 0x9E3779B97F4A7C15ull);
}

void FileVersions::page_holds(const std::filesystem::path& path, std::string_view bytes) {
    const std::lock_guard lock(mutex_);
    held_[path.native()] = fingerprint(bytes);
}

void FileVersions::app_rewrote(const std::filesystem::path& path, std::string_view before, std::string_view after) {
    const std::lock_guard lock(mutex_);
    const auto it = held_.find(path.native());
    // Example: after page_holds(p, "a"), app_rewrote(p, "a", "b") moves the record to "b"; had the
    // file already become "c" outside, the record stays at "a" and changed_outside still reports
    // the change.
    if (it != held_.end() && it->second == fingerprint(before)) it->second = fingerprint(after);
}

bool FileVersions::changed_outside(const std::filesystem::path& path, std::string_view bytes) const {
    const std::lock_guard lock(mutex_);
    const auto it = held_.find(path.native());
    return it != held_.end() && it->second != fingerprint(bytes);
}

}  // namespace duzarer
