/*
 * Computes where a page window sits on the right half of a work area, and reads the start-up
 * window preference from the settings file.
 */
#include "shell/placement.h"

#include <algorithm>

#include "core/json.h"
#include "prefs/preferences.h"

namespace duzarer {

Placement half_layout(const Rect& work_area, std::optional<Size> outer, std::optional<Size> inner) {
    // Example: a 1920-wide area gives 960; 1281 or less gives a fixed 640.
    const int target_width = work_area.width > 1281 ? work_area.width / 2 : 640;
    const int target_height = std::max(work_area.height, 480);
    int decoration_width = 0;
    int decoration_height = 0;
    if (outer && inner) {
        decoration_width = std::max(outer->width - inner->width, 0);
        decoration_height = std::max(outer->height - inner->height, 0);
    }
    Placement placement;
    // Clamped to at least 1 so large decorations never yield a zero or negative size.
    placement.inner = {std::max(target_width - decoration_width, 1), std::max(target_height - decoration_height, 1)};
    placement.x = work_area.x + work_area.width - target_width;
    placement.y = work_area.y;
    return placement;
}

bool startup_window_is_half(const std::filesystem::path& settings_file) {
    const auto settings = read_settings_object(settings_file);
    if (!settings) return false;
    const auto value = settings->find("vederuzo:startupWindow");
    // A missing key, or a value that is not a string, also means maximised.
    return value != settings->end() && value->is_string() && value->get<std::string>() == "half";
}

}  // namespace duzarer
