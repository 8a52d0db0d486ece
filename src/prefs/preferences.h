#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace duzarer {

// Every preference key the page stores begins with this prefix.
inline constexpr std::string_view kPreferencePrefix = "vederuzo:";

// The settings file's text for these preferences: only keys with the prefix, each once,
// in ascending byte order, pretty-printed with two spaces ("{}" when none are left).
// Throws AppError::other "Couldn't encode settings: {e}".
std::string encode_preferences(const std::vector<std::pair<std::string, std::string>>& prefs);

// Replaces the settings file with the encoded preferences (temporary file, then rename).
// Keys not in prefs disappear. Throws AppError.
void save_preferences(const std::filesystem::path& settings_file,
                      const std::vector<std::pair<std::string, std::string>>& prefs);

// The settings file's top-level object, or nothing when the file is missing, unreadable,
// not JSON, or holds something other than an object. Keys come back in byte order.
std::optional<nlohmann::json> read_settings_object(const std::filesystem::path& settings_file);

// "window.__DUZARER_PREFS__ = {json};" with the settings object in compact form, or null.
std::string prefs_script(const std::filesystem::path& settings_file);

}  // namespace duzarer
