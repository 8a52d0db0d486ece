#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace duzarer {

class IncomingFile;

// Assets are files in notes/assets, or one level deeper in a sub-folder, that note bodies
// refer to as "assets/{file}" or "assets/{subdir}/{file}". Every name piece that comes
// from outside is cleaned down to a few safe ASCII characters, so no reference can lead
// out of the assets folder.

// ASCII letters, digits, "_" and "-", at most 32; empty means no sub-folder.
std::string clean_asset_subdir(std::string_view subdir);
// ASCII letters and digits, at most 8, lower-cased; "png" when nothing is left.
std::string clean_asset_extension(std::string_view ext);
// ASCII letters, digits, "_" and "-", at most 64; empty means a fresh UUID is used.
std::string clean_asset_name(std::string_view name);

// Stores data as a new asset and returns its reference. A named asset is stored once:
// when its file exists already, nothing is written and the existing file's reference is
// returned. Throws AppError::io.
std::string save_asset(const std::filesystem::path& assets_dir, std::string_view data, std::string_view ext,
                       const std::optional<std::string>& name, const std::optional<std::string>& subdir);

// Names a file received into the assets folder (an upload) as a new asset, "{uuid}.{ext}",
// in the assets folder or in a sub-folder of it (cleaned like save_asset's), and returns its
// reference. Throws AppError::io.
std::string save_received_asset(const std::filesystem::path& assets_dir, IncomingFile& file, std::string_view ext,
                                std::string_view subdir);

// The extension a raw upload is stored with: the "x-ext" header when it is plain visible
// ASCII (tabs allowed), else "bin". Headers are keyed by lower-case name.
std::string raw_upload_extension(const std::map<std::string, std::string>& headers);
// The sub-folder a raw upload goes to: the "x-subdir" header, cleaned like save_asset's
// `subdir`; empty (the assets folder itself) when the header is missing.
std::string raw_upload_subdir(const std::map<std::string, std::string>& headers);

// The picture and media assets of the folder (or of a sub-folder), newest first; empty when
// the folder doesn't exist. Throws AppError::io.
std::vector<std::string> list_assets(const std::filesystem::path& assets_dir, const std::optional<std::string>& subdir);

// Whether a file extension, lower-cased, is a picture or a media type (the list_assets kinds).
bool is_listed_asset_extension(std::string_view lower_ext);
bool is_image_extension(std::string_view lower_ext);
bool is_media_extension(std::string_view lower_ext);

// The reference of a signature file, after checking its name: ASCII letters, digits, "-",
// "_" and ".", no "..". Throws AppError::validation("invalid signature name").
std::string signature_reference(std::string_view name);

// The lower-cased extension of a file name, without the dot ("" when it has none).
std::string lower_extension(const std::filesystem::path& file);

}  // namespace duzarer
