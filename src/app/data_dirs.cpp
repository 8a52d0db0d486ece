/*
 * Finds the user's home, from HOME when it is set and non-empty or else from the password database
 * entry for the current user. From that home it derives the Documents/Duzarer data folder, or the
 * application-data folder when Documents is unknown. Since documents_dir is empty only when there
 * is no home, that fallback then throws.
 */
#include "app/data_dirs.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "core/app_error.h"

namespace duzarer {

std::optional<std::filesystem::path> home_dir() {
    if (const char* home = std::getenv("HOME"); home && *home) return std::filesystem::path(home);
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf returns -1 when there is no fixed limit, and 16,384 bytes are used then.
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir &&
        *found->pw_dir)
        return std::filesystem::path(found->pw_dir);
    return std::nullopt;
}

std::filesystem::path resolve_app_data_dir() {
    const auto home = home_dir();
    if (!home) throw AppError::other("Couldn't find the home folder.");
    return *home / "Library" / "Application Support" / kAppIdentifier;
}

std::optional<std::filesystem::path> documents_dir() {
    const auto home = home_dir();
    if (!home) return std::nullopt;
    return *home / "Documents";
}

std::filesystem::path resolve_data_dir() {
    if (const auto documents = documents_dir()) return *documents / "Duzarer";
    return resolve_app_data_dir();
}

} // namespace duzarer
