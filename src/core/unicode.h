#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace duzarer {

// Text helpers over UTF-8. Invalid sequences never crash them: they are kept as they are
// by trim and replaced by U+FFFD by the case mappings.
bool is_valid_utf8(std::string_view text);
// Lower-cases with the full Unicode mapping (e.g. "ẞ" → "ß", final sigma), not just ASCII.
std::string to_lower(std::string_view text);
// Removes leading and trailing Unicode White_Space characters.
std::string_view trim(std::string_view text);
bool is_blank(std::string_view text);
// True when the two texts are equal after full Unicode case folding ("Straße" = "STRASSE").
bool case_fold_equals(std::string_view a, std::string_view b);
// Full case folding, for keys that must compare without case.
std::string case_fold(std::string_view text);
// A path as UTF-8 text, with invalid sequences replaced by U+FFFD.
std::string path_to_text(const std::filesystem::path& path);
// Replaces invalid UTF-8 sequences by U+FFFD.
std::string to_valid_utf8(std::string_view text);

}  // namespace duzarer
