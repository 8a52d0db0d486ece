/*
 * Draws bytes from getrandom and writes them as lower-case hex, two digits per byte. new_uuid_v4
 * sets the version and variant bits of 16 random bytes before splitting their hex into groups.
 */
#include "core/random.h"

#include <sys/random.h>

#include <cerrno>
#include <stdexcept>
#include <vector>

namespace duzarer {
namespace {

void fill_random(std::uint8_t* out, std::size_t n) {
    while (n > 0) {
        // getrandom may return fewer bytes than asked or be interrupted by a signal, so the loop
        // asks again until all n bytes are filled.
        const ssize_t got = getrandom(out, n, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error("the system's random source failed");
        }
        out += got;
        n -= static_cast<std::size_t>(got);
    }
}

std::string to_hex(const std::uint8_t* bytes, std::size_t n) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(n * 2);
    for (std::size_t i = 0; i < n; ++i) {
        // The high nibble comes first, so byte 0x4f becomes "4f".
        out.push_back(digits[bytes[i] >> 4]);
        out.push_back(digits[bytes[i] & 15]);
    }
    return out;
}

} // namespace

std::array<std::uint8_t, 16> random_16_bytes() {
    std::array<std::uint8_t, 16> bytes{};
    fill_random(bytes.data(), bytes.size());
    return bytes;
}

std::string random_hex(std::size_t byte_count) {
    std::vector<std::uint8_t> bytes(byte_count);
    fill_random(bytes.data(), bytes.size());
    return to_hex(bytes.data(), bytes.size());
}

std::string new_uuid_v4() {
    auto b = random_16_bytes();
    // Keeps the low four bits and sets the high four to 0100; for example, 0xab becomes 0x4b.
    b[6] = static_cast<std::uint8_t>((b[6] & 0x0f) | 0x40);  // version 4
    // Sets the top two bits to 10; for example, 0xff becomes 0xbf.
    b[8] = static_cast<std::uint8_t>((b[8] & 0x3f) | 0x80);  // RFC 4122 variant
    const std::string hex = to_hex(b.data(), b.size());
    // 32 hex digits cut at 8, 12, 16 and 20 give groups of 8-4-4-4-12, which is 36 characters with
    // the dashes.
    return hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" + hex.substr(16, 4) + "-" +
           hex.substr(20);
}

} // namespace duzarer
