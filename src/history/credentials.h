#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace duzarer {

// Where the sync's password is kept: the system keyring through libsecret, or, where no
// keyring service runs, a file only the user can read (0600) in the application-data folder.
// Never in settings.json, never in a log.
class SyncCredentials {
public:
    explicit SyncCredentials(std::filesystem::path app_data_dir);

    // The password kept for the remote, if any.
    std::optional<std::string> password(const std::string& remote) const;
    // Keeps the password for the remote; an empty one forgets it. Throws AppError.
    void set_password(const std::string& remote, const std::string& password);

    // True when the keyring answers; false when the file is used.
    bool keyring_available() const;
    const std::filesystem::path& fallback_file() const { return file_; }

private:
    std::filesystem::path file_;
};

}  // namespace duzarer
