/*
 * Cleans asset names that come from outside, stores and lists asset files, and builds the
 * "assets/…" references that note bodies use. keep_only strips each external sub-folder, name and
 * extension to allowed ASCII characters and caps its length before it is joined to a path.
 * save_asset writes the bytes itself, while save_received_asset renames a file that is already
 * inside the assets folder. list_assets and the extension checks share the image and media tables,
 * and lower_extension does the lower-casing.
 */
#include "assets/assets.h"

#include <algorithm>
#include <array>
#include <system_error>

#include "core/app_error.h"
#include "core/incoming_file.h"
#include "core/new_file.h"
#include "core/random.h"

namespace duzarer {
namespace {

constexpr std::array<std::string_view, 8> kImageExtensions = {"png", "jpg", "jpeg", "webp",
                                                              "bmp", "svg", "avif", "ico"};
constexpr std::array<std::string_view, 20> kMediaExtensions = {"gif", "mp4", "webm", "mov",  "m4v",  "mkv", "avi",
                                                               "ogv", "av1", "mpg",  "mpeg", "wmv",  "mp3", "wav",
                                                               "ogg", "m4a", "flac", "aac",  "opus", "wma"};

bool is_ascii_alnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }
bool is_name_char(char c) { return is_ascii_alnum(c) || c == '_' || c == '-'; }

// Drops each character that keep rejects and stops once limit characters are kept, so dropped
// characters don't count toward the limit: keep_only("a/b..c", is_name_char, 32) gives "abc".
template <typename Keep>
std::string keep_only(std::string_view text, Keep keep, std::size_t limit) {
    std::string out;
    for (const char c : text) {
        if (out.size() == limit) break;
        if (keep(c)) out += c;
    }
    return out;
}

std::string reference(const std::string& subdir, const std::string& file) {
    return subdir.empty() ? "assets/" + file : "assets/" + subdir + "/" + file;
}

std::filesystem::path asset_folder(const std::filesystem::path& assets_dir, const std::string& subdir) {
    return subdir.empty() ? assets_dir : assets_dir / subdir;
}

template <std::size_t N>
bool contains(const std::array<std::string_view, N>& list, std::string_view item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

}  // namespace

std::string clean_asset_subdir(std::string_view subdir) { return keep_only(subdir, is_name_char, 32); }

std::string clean_asset_extension(std::string_view ext) {
    std::string out = keep_only(ext, is_ascii_alnum, 8);
    // Only ASCII A–Z are lower-cased, so "JPG" becomes "jpg", and an input like "." that cleans to
    // nothing becomes "png".
    std::transform(out.begin(), out.end(), out.begin(), [](char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; });
    return out.empty() ? "png" : out;
}

std::string clean_asset_name(std::string_view name) { return keep_only(name, is_name_char, 64); }

std::string save_asset(const std::filesystem::path& assets_dir, std::string_view data, std::string_view ext,
                       const std::optional<std::string>& name, const std::optional<std::string>& subdir) {
    const std::string folder_name = clean_asset_subdir(subdir.value_or(""));
    const std::string extension = clean_asset_extension(ext);
    std::string stem = clean_asset_name(name.value_or(""));
    // A name that cleans to empty, such as "../", falls back to a random UUID stem.
    if (stem.empty()) stem = new_uuid_v4();

    const auto folder = asset_folder(assets_dir, folder_name);
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) throw AppError::io(ec);
    const std::string file = stem + "." + extension;
    create_new_file(folder / file, data);  // a file already there is kept and reused
    return reference(folder_name, file);
}

std::string save_received_asset(const std::filesystem::path& assets_dir, IncomingFile& file, std::string_view ext,
                                std::string_view subdir) {
    std::error_code ec;
    // When either path can't be resolved, equivalent returns false with ec set, so the upload is
    // refused as well.
    if (!std::filesystem::equivalent(file.folder(), assets_dir, ec))
        throw AppError::io("The upload was received outside the assets folder.");
    const std::string extension = clean_asset_extension(ext);
    const std::string folder_name = clean_asset_subdir(subdir);
    if (!folder_name.empty()) {
        std::filesystem::create_directories(assets_dir / folder_name, ec);
        if (ec) throw AppError::io(ec);
    }
    // Draws a fresh UUID name and tries again whenever name_as returns false; the reference is
    // built only after a successful rename.
    for (;;) {
        const std::string name = new_uuid_v4() + "." + extension;
        if (file.name_as(folder_name.empty() ? name : folder_name + "/" + name)) return reference(folder_name, name);
    }
}

std::string raw_upload_extension(const std::map<std::string, std::string>& headers) {
    const auto it = headers.find("x-ext");
    if (it == headers.end()) return "bin";
    // A value holding control characters or non-ASCII bytes gives "bin"; a plain value is returned
    // uncleaned, and the save functions pass it through clean_asset_extension.
    const bool plain =
        std::all_of(it->second.begin(), it->second.end(), [](char c) { return c == '\t' || (c >= ' ' && c <= '~'); });
    return plain ? it->second : "bin";
}

std::string raw_upload_subdir(const std::map<std::string, std::string>& headers) {
    const auto it = headers.find("x-subdir");
    return it == headers.end() ? "" : clean_asset_subdir(it->second);
}

std::vector<std::string> list_assets(const std::filesystem::path& assets_dir,
                                     const std::optional<std::string>& subdir) {
    const std::string folder_name = clean_asset_subdir(subdir.value_or(""));
    const auto folder = asset_folder(assets_dir, folder_name);

    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec);
    // A missing folder lists as empty, and any other open error throws.
    if (ec == std::errc::no_such_file_or_directory) return {};
    if (ec) throw AppError::io(ec);

    struct Found {
        std::string name;
        std::filesystem::file_time_type modified;
    };
    std::vector<Found> found;
    for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
        std::error_code status_ec;
        // symlink_status does not follow links, so links, folders and special files are all
        // skipped.
        if (!std::filesystem::is_regular_file(it->symlink_status(status_ec))) continue;
        const auto& path = it->path();
        if (!is_listed_asset_extension(lower_extension(path))) continue;
        std::error_code time_ec;
        auto modified = std::filesystem::last_write_time(path, time_ec);
        // A file whose time can't be read gets the minimum time, so the newest-first sort places
        // it last.
        if (time_ec) modified = std::filesystem::file_time_type::min();  // unreadable times sort last
        found.push_back({path.filename().string(), modified});
    }
    // An error while advancing the iterator is thrown only here, after the loop ends.
    if (ec) throw AppError::io(ec);

    // Sorting is stable, so files with equal times keep the directory's listing order.
    std::stable_sort(found.begin(), found.end(),
                     [](const Found& a, const Found& b) { return a.modified > b.modified; });
    std::vector<std::string> out;
    out.reserve(found.size());
    for (const auto& f : found) out.push_back(reference(folder_name, f.name));
    return out;
}

bool is_image_extension(std::string_view lower_ext) { return contains(kImageExtensions, lower_ext); }
bool is_media_extension(std::string_view lower_ext) { return contains(kMediaExtensions, lower_ext); }
bool is_listed_asset_extension(std::string_view lower_ext) {
    return is_image_extension(lower_ext) || is_media_extension(lower_ext);
}

std::string signature_reference(std::string_view name) {
    // Dots are allowed but ".." is not, so "sig.v2.png" passes and "../x" is rejected.
    const bool valid = !name.empty() && name.find("..") == std::string_view::npos &&
                       std::all_of(name.begin(), name.end(), [](char c) { return is_name_char(c) || c == '.'; });
    if (!valid) throw AppError::validation("invalid signature name");
    return "assets/signatures/" + std::string(name);
}

std::string lower_extension(const std::filesystem::path& file) {
    std::string ext = file.extension().string();
    // Removes the leading dot: "photo.JPG" gives "jpg", while ".bashrc" has no extension for
    // std::filesystem and gives "".
    if (!ext.empty()) ext.erase(0, 1);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; });
    return ext;
}

}  // namespace duzarer
