/*
 * Helpers the per-platform login items share: writing, testing and removing one per-user file, and
 * finding the running executable. Filesystem failures are reported as LaunchAtLoginError, whose
 * text is a plain description.
 */
#include "platform/login_item_file.h"

#include <cstdint>
#include <system_error>
#if defined(__APPLE__)
#include <mach-o/dyld.h>
#endif

#include "core/app_error.h"
#include "core/files.h"
#include "platform/launch_at_login.h"

namespace duzarer {

void write_login_item_file(const std::filesystem::path& file, const std::string& text) {
    std::error_code ec;
    // create_directories reports no error when the folder already exists, so only a real failure
    // throws.
    std::filesystem::create_directories(file.parent_path(), ec);
    if (ec) throw LaunchAtLoginError(AppError::describe(ec));
    try {
        write_file_atomically(file, text);
    } catch (const AppError& e) {
        throw LaunchAtLoginError(e.detail());
    }
}

bool login_item_file_exists(const std::filesystem::path& file) {
    std::error_code ec;
    const auto status = std::filesystem::status(file, ec);
    // A missing file, or a parent that is not a folder, simply means not enabled; any other error
    // leaves the answer unknown.
    if (ec && ec != std::errc::no_such_file_or_directory && ec != std::errc::not_a_directory)
        throw LaunchAtLoginError(AppError::describe(ec));
    return std::filesystem::is_regular_file(status);
}

void remove_login_item_file(const std::filesystem::path& file) {
    std::error_code ec;
    std::filesystem::remove(file, ec);
    if (ec && ec != std::errc::no_such_file_or_directory) throw LaunchAtLoginError(AppError::describe(ec));
}

std::filesystem::path running_executable() {
#if defined(__APPLE__)
    std::uint32_t size = 0;
    // With no buffer, this call only stores the needed size, terminating zero included.
    _NSGetExecutablePath(nullptr, &size);
    std::string buffer(size, '\0');
    if (_NSGetExecutablePath(buffer.data(), &size) != 0) throw LaunchAtLoginError("Couldn't find the running program.");
    // c_str() ends the path at the terminating zero instead of keeping it.
    return std::filesystem::path(buffer.c_str());
#else
    std::error_code ec;
    auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) throw LaunchAtLoginError("Couldn't find the running program: " + AppError::describe(ec));
    return path;
#endif
}

}  // namespace duzarer
