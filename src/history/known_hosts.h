#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace duzarer {

enum class HostKeyCheck { Known, Changed, Unknown };

// Looks the SSH server's host key (its raw blob) up in the user's ~/.ssh/known_hosts, with
// plain and hashed ("|1|salt|hash") host names, as ssh itself does. A server is trusted only
// when its key is listed; a listed host with another key may be an impostor.
HostKeyCheck check_known_host(std::string_view host, std::string_view key_blob);
// The same against the lines of a known_hosts text.
HostKeyCheck check_known_host_in(std::string_view known_hosts, std::string_view host, std::string_view key_blob);

// The user's first private key among ~/.ssh/id_ed25519, id_ecdsa and id_rsa.
std::optional<std::filesystem::path> default_ssh_key();

}  // namespace duzarer
