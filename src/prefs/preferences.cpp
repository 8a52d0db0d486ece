/*
 * Saves and loads the page's preferences as a flat JSON object of strings. Saving filters and
 * orders the keys, then writes the file atomically. Loading turns any read or parse failure into
 * "nothing" instead of an error. prefs_script wraps the loaded object in a JavaScript assignment
 * for the entry page.
 */
#include "prefs/preferences.h"

#include <map>
#include <system_error>

#include "core/app_error.h"
#include "core/files.h"

namespace duzarer {

std::string encode_preferences(const std::vector<std::pair<std::string, std::string>>& prefs) {
    // std::map orders std::string keys by unsigned byte value; a later duplicate wins.
    std::map<std::string, std::string> kept;
    for (const auto& [key, value] : prefs) {
        // Example: [("vederuzo:a","1"), ("x","2"), ("vederuzo:a","3")] keeps only
        // {"vederuzo:a":"3"}.
        if (key.starts_with(kPreferencePrefix)) kept[key] = value;
    }
    nlohmann::json object = nlohmann::json::object();
    for (const auto& [key, value] : kept) object[key] = value;
    try {
        // dump throws a type error on a string that is not valid UTF-8, and the catch turns that
        // into an AppError.
        return object.dump(2);
    } catch (const nlohmann::json::exception& e) {
        throw AppError::other(std::string("Couldn't encode settings: ") + e.what());
    }
}

void save_preferences(const std::filesystem::path& settings_file,
                      const std::vector<std::pair<std::string, std::string>>& prefs) {
    const std::string text = encode_preferences(prefs);
    const auto folder = settings_file.parent_path();
    std::error_code ec;
    // An error from exists() is ignored. create_directories then reports any real problem.
    if (!folder.empty() && !std::filesystem::exists(folder, ec)) {
        std::filesystem::create_directories(folder, ec);
        if (ec) throw AppError::io(ec);
    }
    write_file_atomically(settings_file, text);
}

std::optional<nlohmann::json> read_settings_object(const std::filesystem::path& settings_file) {
    std::string text;
    try {
        text = read_file(settings_file);
    } catch (const AppError&) {
        return std::nullopt;
    }
    // nlohmann::json keeps object keys in a std::map: byte order at every level.
    nlohmann::json value = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    // With exceptions off, unparsable text yields a discarded value instead of throwing.
    if (value.is_discarded() || !value.is_object()) return std::nullopt;
    return value;
}

std::string prefs_script(const std::filesystem::path& settings_file) {
    // "null" stands in when no settings object could be read, so the script always assigns
    // something.
    std::string json = "null";
    if (const auto settings = read_settings_object(settings_file)) {
        json = settings->dump();
    }
    return "window.__DUZARER_PREFS__ = " + json + ";";
}

}  // namespace duzarer
