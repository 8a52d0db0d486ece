#pragma once

#include <string>
#include <string_view>

namespace duzarer {

// The words of a note body as a reader sees them, for the full-text table and its snippets:
// the text of paragraphs, headings, lists, quotes, tables, code and links, without the
// Markdown and HTML syntax around it, without link targets and image sources, and without
// the JSON of diagrams. Entities are decoded; lines are joined by line feeds. The two
// private-use characters that mark matches in snippets (kMatchStart, kMatchEnd) are removed,
// so that a snippet's marks are always the search's own.
std::string body_words(std::string_view markdown);

// The text with the match marks removed, for titles.
std::string without_match_marks(std::string_view text);

inline constexpr std::string_view kMatchStart = "\xEE\x80\x80";  // U+E000
inline constexpr std::string_view kMatchEnd = "\xEE\x80\x81";    // U+E001

}  // namespace duzarer
