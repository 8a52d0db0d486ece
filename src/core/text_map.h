#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace duzarer {

// A hash table keyed by text that is looked up with views, without making a string.
struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};
template <typename Value>
using TextMap = std::unordered_map<std::string, Value, TextHash, std::equal_to<>>;

}  // namespace duzarer
