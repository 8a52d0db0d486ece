#pragma once

#include <filesystem>
#include <optional>

namespace duzarer {

struct Size {
    int width = 0;
    int height = 0;
    bool operator==(const Size&) const = default;
};

struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// Where a page window goes: its inner (content) size and the position of its outer
// top-left corner.
struct Placement {
    Size inner;
    int x = 0;
    int y = 0;
    bool operator==(const Placement&) const = default;
};

// The right half of the work area: half its width when it is wider than 1281 pixels
// (else 640), its full height but at least 480, flush with its top-right corner. The
// decorations (outer minus inner size) are taken off the inner size when both sizes
// are known.
Placement half_layout(const Rect& work_area, std::optional<Size> outer, std::optional<Size> inner);

// True only when the settings file is a JSON object whose "vederuzo:startupWindow" is
// exactly "half"; a missing or unreadable file, or any other value, means maximised.
bool startup_window_is_half(const std::filesystem::path& settings_file);

}  // namespace duzarer
