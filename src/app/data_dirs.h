#pragma once

#include <filesystem>
#include <optional>

namespace duzarer {

inline constexpr const char* kAppIdentifier = "com.kel-vara.desktop";

// HOME when set and non-empty, otherwise the user database's home directory.
std::optional<std::filesystem::path> home_dir();
// HOME/Library/Application Support/com.kel-vara.desktop. Throws AppError when no home folder exists.
std::filesystem::path resolve_app_data_dir();
// HOME/Documents/Duzarer, or the application-data folder when Documents cannot be determined.
std::filesystem::path resolve_data_dir();
// HOME/Documents, when it can be determined.
std::optional<std::filesystem::path> documents_dir();

} // namespace duzarer
