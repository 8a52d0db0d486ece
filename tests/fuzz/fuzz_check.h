#pragma once

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace duzarer::fuzz {

// A property that must hold for every input: when it does not, the fuzzer records the
// input as a crash.
inline void require(bool holds, const char* property) {
    if (holds) return;
    std::fprintf(stderr, "Property broken: %s\n", property);
    std::abort();
}

inline std::string_view as_text(const unsigned char* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

}  // namespace duzarer::fuzz
