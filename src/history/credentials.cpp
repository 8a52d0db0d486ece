/*
 * Stores one sync password per remote, trying the libsecret keyring first. It falls back to a JSON
 * object of remote-to-password pairs in a file written with mode 0600. Keyring errors are never
 * thrown: a failed lookup reads the file, and a failed store or clear edits it. A successful store
 * or clear removes any copy left in the file.
 */
#include "history/credentials.h"

#include <libsecret/secret.h>

#include <memory>

#include "core/app_error.h"
#include "core/files.h"
#include "core/json.h"

namespace duzarer {
namespace {

const SecretSchema* schema() {
    // One string attribute, "remote", identifies each stored password; the entry with a null name
    // ends the attribute list.
    static const SecretSchema kSchema = {
        "com.kel-vara.desktop.sync",
        SECRET_SCHEMA_NONE,
        {{"remote", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
        0,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr};
    return &kSchema;
}

struct ErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};
using Error = std::unique_ptr<GError, ErrorFree>;

Json read_file_store(const std::filesystem::path& file) {
    try {
        Json stored = Json::parse(read_file(file));
        if (stored.is_object()) return stored;
    } catch (const std::exception&) {
        // Missing or unreadable: nothing kept.
    }
    // A missing, unreadable, unparsable or non-object file all read as an empty store.
    return Json::object();
}

}  // namespace

SyncCredentials::SyncCredentials(std::filesystem::path app_data_dir) : file_(app_data_dir / "sync-credentials.json") {}

bool SyncCredentials::keyring_available() const {
    GError* raw = nullptr;
    // A lookup with an empty remote only probes the service: an error means no keyring, and any
    // password found is freed unused.
    gchar* found = secret_password_lookup_sync(schema(), nullptr, &raw, "remote", "", nullptr);
    const Error error(raw);
    if (found) secret_password_free(found);
    return !error;
}

std::optional<std::string> SyncCredentials::password(const std::string& remote) const {
    GError* raw = nullptr;
    gchar* found = secret_password_lookup_sync(schema(), nullptr, &raw, "remote", remote.c_str(), nullptr);
    const Error error(raw);
    if (found) {
        std::string password = found;
        secret_password_free(found);
        return password;
    }
    // The keyring answered but holds nothing for this remote, so the file is not consulted.
    if (!error) return std::nullopt;
    const Json stored = read_file_store(file_);
    const auto it = stored.find(remote);
    if (it == stored.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

void SyncCredentials::set_password(const std::string& remote, const std::string& password) {
    GError* raw = nullptr;
    if (password.empty())
        secret_password_clear_sync(schema(), nullptr, &raw, "remote", remote.c_str(), nullptr);
    else
        secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, "Duzarer sync", password.c_str(), nullptr, &raw,
                                   "remote", remote.c_str(), nullptr);
    const Error error(raw);
    Json stored = read_file_store(file_);
    if (!error) {
        // Kept in the keyring: no copy stays in the file.
        if (stored.erase(remote) > 0) write_file_atomically(file_, stored.dump(), 0600);
        return;
    }
    if (password.empty())
        stored.erase(remote);
    else
        stored[remote] = password;
    write_file_atomically(file_, stored.dump(), 0600);
}

}  // namespace duzarer
