#pragma once

#include <filesystem>
#include <string>

namespace duzarer {

// Shared by the login-item implementations, which each keep one file per user.
// Writes text to file (creating its folders); throws LaunchAtLoginError.
void write_login_item_file(const std::filesystem::path& file, const std::string& text);
// Whether the file exists; throws LaunchAtLoginError when that cannot be told.
bool login_item_file_exists(const std::filesystem::path& file);
// Removes the file; a missing file is fine. Throws LaunchAtLoginError.
void remove_login_item_file(const std::filesystem::path& file);

// The path of the running executable (Linux: /proc/self/exe). Throws LaunchAtLoginError.
std::filesystem::path running_executable();

}  // namespace duzarer
