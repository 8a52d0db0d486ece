#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace duzarer {

// The two background slots are "home" and "editor". Each slot's image is the file in the
// backgrounds folder whose name without its last extension is the slot, e.g. home.png.
struct Backgrounds {
    std::optional<std::string> home;
    std::optional<std::string> editor;
};

// Throws AppError::validation "Unknown background slot '{slot}'." for any other name.
void check_background_slot(std::string_view slot);

// Keeps ASCII letters and digits of ext, at most 8, lower-cased; "png" when none remain.
std::string clean_background_extension(std::string_view ext);

// Absolute paths of the current images; a slot without one, or an unlistable folder, gives nothing.
Backgrounds get_backgrounds(const std::filesystem::path& folder);

// Replaces the slot's image with data and returns the new file's absolute path. Throws AppError.
std::string set_background(const std::filesystem::path& folder, std::string_view slot, std::string_view data,
                           std::string_view ext);

// Removes the slot's images; a missing folder is not an error. Throws AppError.
void clear_background(const std::filesystem::path& folder, std::string_view slot);

}  // namespace duzarer
