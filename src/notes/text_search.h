#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "core/json.h"
#include "core/sqlite.h"

namespace duzarer {

inline constexpr std::size_t kDefaultTextSearchLimit = 50;
inline constexpr std::size_t kMaxTextSearchLimit = 1000;

// The full-text query for what the user typed: every word quoted, so that no character of
// theirs can act as query syntax, all of them required, the last one also as a prefix (the
// user may still be typing it). Empty when the text holds no word. Throws AppError::validation
// when the text is too long to be a search.
std::string match_expression(std::string_view text);

// The words of a page as the index keeps them, packed, and back; unpack_words gives nothing
// for bytes that pack_words did not make.
std::string pack_words(std::string_view words);
std::optional<std::string> unpack_words(std::string_view packed);

// Makes the ranking that search_text uses for large numbers of matches and unpack_words
// known to the connection; open_index calls it.
void open_text_search(Database& db);

// The notes whose title or body words hold every word of text, best first: notes whose title
// holds them all (by BM25 over the title), then the others by BM25 (title words weighing more
// than body words); past a few thousand matches only the most recently added are scored. Each record has
// id, title, kind, folder, subject, tags and updatedAt as the summaries give them, and
// snippet: a short plain text around the best match with each matched word between
// kMatchStart and kMatchEnd. The caller holds the index lock.
Json search_text(Database& db, std::string_view text, std::size_t limit);

}  // namespace duzarer
