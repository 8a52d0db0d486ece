#pragma once

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "core/files.h"

namespace duzarer {

// The state the app itself last left each note file in: the stamp of what it wrote, or gone
// when it moved the file away. A file still in that state was last changed by the app, so a
// watcher that sees it change does not report the app's own writes back as someone else's.
// Thread-safe.
class OwnWrites {
public:
    // The app has just written the file (or moved it into place).
    void wrote(const std::filesystem::path& file);
    // The app is about to move the file away.
    void removing(const std::filesystem::path& file);
    // Whether the file is as the app last left it. A file the app never touched is not.
    bool is_as_left(const std::filesystem::path& file) const;

private:
    mutable std::mutex mutex_;
    std::unordered_map<std::string, std::optional<FileStamp>> left_;  // by path; none: gone
};

}  // namespace duzarer
