#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace duzarer {

// The version of each note file that the page holds: what the app last gave it (get_note)
// or wrote for it (save_note). A save that would replace a file whose content is no longer
// that version would overwrite another program's edit, so the save keeps that edit first.
// Content is compared, not the modification time, which is too coarse to tell two writes
// in one clock tick apart, and which a mere touch changes without changing anything.
class FileVersions {
public:
    // The page now holds these bytes of the file.
    void page_holds(const std::filesystem::path& path, std::string_view bytes);
    // The app rewrote the file for fields the page does not hold (view state, pins, the
    // notebook's time): it holds the new bytes if it held the old ones; a change made
    // outside before stays a change.
    void app_rewrote(const std::filesystem::path& path, std::string_view before, std::string_view after);
    // Whether bytes differ from the version the page holds; false when it holds none.
    bool changed_outside(const std::filesystem::path& path, std::string_view bytes) const;

private:
    static std::uint64_t fingerprint(std::string_view bytes);

    mutable std::mutex mutex_;
    std::unordered_map<std::string, std::uint64_t> held_;  // path -> fingerprint of its content
};

}  // namespace duzarer
