/*
 * Checks an SSH server's host key against a known_hosts text in the OpenSSH format, and finds the
 * user's default private key. check_known_host reads ~/.ssh/known_hosts and hands the text to
 * check_known_host_in, which walks it line by line. names_host matches each line's host field,
 * either as a hashed name through HMAC-SHA1 or as comma-separated globs with negation; keys are
 * compared as decoded base64 blobs. An exact key returns Known at once, and a revoked key returns
 * Changed at once. A same-type key with another value only marks Changed, so a later line can
 * still match.
 */
#include "history/known_hosts.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <sstream>
#include <vector>

#include "app/data_dirs.h"
#include "core/app_error.h"
#include "core/files.h"

namespace duzarer {
namespace {

// Decodes standard base64 six bits at a time, giving out a byte whenever eight bits are buffered.
// It stops at the first '=' and returns nothing for any other character outside the alphabet.
// Leftover bits are dropped: two characters give 12 bits, so one byte comes out and four bits are
// discarded.
std::optional<std::string> base64_decode(std::string_view text) {
    static constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    unsigned value = 0;
    int bits = 0;
    for (const char c : text) {
        if (c == '=') break;
        const auto at = kAlphabet.find(c);
        if (at == std::string_view::npos) return std::nullopt;
        // Old bits shifted past the top of value are lost, which does no harm because only the
        // lowest pending bits are ever read.
        value = (value << 6) | static_cast<unsigned>(at);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<char>((value >> bits) & 0xFF));
        }
    }
    return out;
}

// "|1|salt|hash": HMAC-SHA1 of the host name keyed with the salt.
bool hashed_name_matches(std::string_view pattern, std::string_view host) {
    if (!pattern.starts_with("|1|")) return false;
    // The salt runs from just after "|1|" to the next bar, and the hash is everything after it; a
    // missing bar or an undecodable part means no match.
    const auto bar = pattern.find('|', 3);
    if (bar == std::string_view::npos) return false;
    const auto salt = base64_decode(pattern.substr(3, bar - 3));
    const auto hash = base64_decode(pattern.substr(bar + 1));
    if (!salt || !hash) return false;
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_sha1(), salt->data(), static_cast<int>(salt->size()), reinterpret_cast<const unsigned char*>(host.data()),
         host.size(), digest, &length);
    // A match needs the digest length, 20 bytes for SHA-1, to equal the stored hash size and every
    // byte to agree.
    return length == hash->size() && std::equal(hash->begin(), hash->end(), reinterpret_cast<const char*>(digest));
}

// Glob with * and ?, as in known_hosts patterns.
bool glob_matches(std::string_view pattern, std::string_view text) {
    // A '*' either matches nothing and moves on in the pattern, or takes one character of text and
    // tries again; '?' takes any one character; other characters must be equal, case included.
    if (pattern.empty()) return text.empty();
    if (pattern.front() == '*')
        return glob_matches(pattern.substr(1), text) || (!text.empty() && glob_matches(pattern, text.substr(1)));
    if (text.empty()) return false;
    if (pattern.front() == '?' || pattern.front() == text.front())
        return glob_matches(pattern.substr(1), text.substr(1));
    return false;
}

// Whether a comma-separated host list names the host (a "!" pattern excludes it).
bool names_host(std::string_view list, std::string_view host) {
    // A hashed field holds a single name, not a list, so the whole field goes to the HMAC check.
    if (list.starts_with("|1|")) return hashed_name_matches(list, host);
    bool matched = false;
    std::size_t start = 0;
    // Running while start <= size means a trailing empty pattern after a final comma is still
    // tried, and an empty pattern matches only an empty host.
    while (start <= list.size()) {
        auto end = list.find(',', start);
        if (end == std::string_view::npos) end = list.size();
        std::string_view pattern = list.substr(start, end - start);
        const bool negated = pattern.starts_with('!');
        if (negated) pattern.remove_prefix(1);
        if (glob_matches(pattern, host)) {
            // A negated match wins at once over any positive match, whether earlier or later in
            // the list.
            if (negated) return false;
            matched = true;
        }
        start = end + 1;
    }
    return matched;
}

}  // namespace

HostKeyCheck check_known_host_in(std::string_view known_hosts, std::string_view host, std::string_view key_blob) {
    HostKeyCheck result = HostKeyCheck::Unknown;
    std::istringstream lines{std::string(known_hosts)};
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string first, hosts, type, key;
        if (!(fields >> first) || first.starts_with('#')) continue;
        // Marker lines carry hosts, type and key after the marker. Only a revoked key for this
        // host counts, and it counts as Changed; cert-authority lines are passed over.
        if (first == "@revoked" || first == "@cert-authority") {
            if (!(fields >> hosts >> type >> key)) continue;
            // An undecodable key gives nothing, which never equals the blob.
            if (first == "@revoked" && names_host(hosts, host) && base64_decode(key) == std::string(key_blob))
                return HostKeyCheck::Changed;
            continue;
        }
        hosts = first;
        if (!(fields >> type >> key) || !names_host(hosts, host)) continue;
        const auto blob = base64_decode(key);
        if (!blob) continue;
        // An exact match returns at once, even if an earlier line had already marked Changed.
        if (*blob == key_blob) return HostKeyCheck::Known;
        // Listed with a key of the same kind but another value: not the server it was.
        const auto same_type = [&] {
            // The key type is the SSH wire string at the front of the blob: a four-byte big-endian
            // length followed by that many bytes. For example, bytes 00 00 00 0b are followed by
            // an 11-byte name. A blob too short for either part gives an empty type.
            auto read_type = [](std::string_view b) -> std::string {
                if (b.size() < 4) return {};
                const std::size_t n = (std::size_t{static_cast<unsigned char>(b[0])} << 24) |
                                      (std::size_t{static_cast<unsigned char>(b[1])} << 16) |
                                      (std::size_t{static_cast<unsigned char>(b[2])} << 8) |
                                      std::size_t{static_cast<unsigned char>(b[3])};
                return b.size() >= 4 + n ? std::string(b.substr(4, n)) : std::string();
            };
            return read_type(*blob) == read_type(key_blob);
        };
        // A key of another type for the same host leaves the result unchanged, since one host can
        // list several keys.
        if (same_type()) result = HostKeyCheck::Changed;
    }
    return result;
}

HostKeyCheck check_known_host(std::string_view host, std::string_view key_blob) {
    const auto home = home_dir();
    // A missing home folder or an unreadable file both give Unknown, not an error.
    if (!home) return HostKeyCheck::Unknown;
    std::string text;
    try {
        text = read_file(*home / ".ssh" / "known_hosts");
    } catch (const AppError&) {
        return HostKeyCheck::Unknown;
    }
    return check_known_host_in(text, host, key_blob);
}

std::optional<std::filesystem::path> default_ssh_key() {
    const auto home = home_dir();
    if (!home) return std::nullopt;
    // Tried in this order; the first regular file wins, and a stat error counts as absent.
    for (const char* name : {"id_ed25519", "id_ecdsa", "id_rsa"}) {
        const auto key = *home / ".ssh" / name;
        std::error_code ec;
        if (std::filesystem::is_regular_file(key, ec)) return key;
    }
    return std::nullopt;
}

}  // namespace duzarer
