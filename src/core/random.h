#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace duzarer {

// Bytes from the operating system's random source.
std::array<std::uint8_t, 16> random_16_bytes();
std::string random_hex(std::size_t byte_count);
// A random version-4 UUID, 36 lower-case characters in groups 8-4-4-4-12.
std::string new_uuid_v4();

} // namespace duzarer
