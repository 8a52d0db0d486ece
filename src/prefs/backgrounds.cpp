/*
 * Keeps at most one picture file per background slot in a folder, named after the slot plus a
 * cleaned extension. Setting a slot writes the new file first, then deletes the slot's other
 * files. Reading takes the first regular file whose stem matches. Clearing deletes every match.
 * Only "home" and "editor" pass the slot check.
 */
#include "prefs/backgrounds.h"

#include <system_error>
#include <vector>

#include "core/app_error.h"
#include "core/files.h"
#include "core/unicode.h"

namespace duzarer {
namespace {

bool is_slot_image_name(const std::filesystem::path& name, std::string_view slot) {
    // stem() drops only the last extension. "home.png" matches "home", but "home.old.png" has the
    // stem "home.old" and does not. A bare "home" with no extension also matches.
    return name.stem().string() == slot;
}

// Removes every file named after the slot but `keep`; removal failures are ignored.
void remove_slot_images(const std::filesystem::path& folder, std::string_view slot,
                        const std::filesystem::path& keep = {}) {
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec);
    if (ec) {
        if (ec == std::errc::no_such_file_or_directory) return;
        throw AppError::io(ec);
    }
    // Paths are collected first and removed after the listing ends, so the folder is not changed
    // while it is being iterated.
    std::vector<std::filesystem::path> doomed;
    for (const auto end = std::filesystem::directory_iterator(); it != end; it.increment(ec)) {
        if (is_slot_image_name(it->path().filename(), slot) && it->path().filename() != keep)
            doomed.push_back(it->path());
    }
    if (ec) throw AppError::io(ec);
    // Each removal overwrites ec and nothing reads it, so a file that can't be removed stays
    // without an error.
    for (const auto& path : doomed) std::filesystem::remove(path, ec);
}

std::optional<std::string> find_slot_image(const std::filesystem::path& folder, std::string_view slot) {
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec);
    if (ec) return std::nullopt;
    for (const auto end = std::filesystem::directory_iterator(); it != end; it.increment(ec)) {
        // is_regular_file skips a directory that happens to be named after the slot. When several
        // files match, the listing order decides which one is returned.
        if (is_slot_image_name(it->path().filename(), slot) && it->is_regular_file(ec))
            return path_to_text(std::filesystem::absolute(it->path(), ec));
    }
    return std::nullopt;
}

}  // namespace

void check_background_slot(std::string_view slot) {
    if (slot != "home" && slot != "editor")
        throw AppError::validation("Unknown background slot '" + std::string(slot) + "'.");
}

std::string clean_background_extension(std::string_view ext) {
    std::string out;
    for (const char c : ext) {
        // Example: "Tiff!x123456" gives "tiffx123", because '!' is dropped and the loop stops at 8
        // characters. ".JPG" gives "jpg". "" or "." gives "png".
        if (out.size() == 8) break;
        if (c >= 'A' && c <= 'Z')
            out.push_back(static_cast<char>(c - 'A' + 'a'));
        else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
            out.push_back(c);
    }
    return out.empty() ? "png" : out;
}

Backgrounds get_backgrounds(const std::filesystem::path& folder) {
    return {find_slot_image(folder, "home"), find_slot_image(folder, "editor")};
}

std::string set_background(const std::filesystem::path& folder, std::string_view slot, std::string_view data,
                           std::string_view ext) {
    check_background_slot(slot);
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) throw AppError::io(ec);
    const std::string extension = clean_background_extension(ext);
    // The slot is checked and the extension holds only letters and digits, so the name cannot
    // leave the folder.
    const auto file = std::filesystem::absolute(folder / (std::string(slot) + "." + extension), ec);
    if (ec) throw AppError::io(ec);
    // The new picture first: a write that fails (a full disk) leaves the old one in place.
    write_file_atomically(file, data);
    // Passing the new name spares it. For example, replacing home.jpg with home.png deletes
    // home.jpg and keeps home.png.
    remove_slot_images(folder, slot, file.filename());
    return path_to_text(file);
}

void clear_background(const std::filesystem::path& folder, std::string_view slot) {
    check_background_slot(slot);
    remove_slot_images(folder, slot);
}

}  // namespace duzarer
