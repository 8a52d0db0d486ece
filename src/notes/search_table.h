#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/sqlite.h"

namespace duzarer {

// Searching needs, per note, its lower-cased title, subject and tags side by side. The index
// keeps them in a compact table of an in-memory database attached to the connection, so a
// search reads a few megabytes instead of every note row and a tag subquery per note. The
// table is written by the same statements and transactions as the notes table, so a rollback
// undoes both.
//
// The table search.note_search has the columns note_id (the note's id), title_text and
// subject_text (the lower-cased title and subject) and tag_texts (the lower-cased, trimmed
// tags, packed by pack_tags). The SQL functions registered with it:
//   contains_text(haystack, needle)     1 when needle's bytes occur in haystack
//   any_tag_contains(tag_texts, needle) 1 when some packed tag contains needle
//   any_tag_equals(tag_texts, needle)   1 when some packed tag equals needle
// Both sides are already lower-cased, so these give exactly what a case-insensitive
// LIKE '%needle%' with escaped wildcards gives.

// Registers the functions, attaches the in-memory database, makes the table and fills it
// from the notes and note_tags tables. Once per connection; throws AppError::db.
void open_search_table(Database& db);

// The tags, each behind its length, in one blob: texts of any content pack unambiguously.
std::string pack_tags(const std::vector<std::string>& tag_texts);

inline constexpr const char* kUpsertSearchRow =
    "INSERT OR REPLACE INTO search.note_search (note_id, title_text, subject_text, tag_texts) "
    "VALUES (?1, ?2, ?3, ?4)";
inline constexpr const char* kDeleteSearchRow = "DELETE FROM search.note_search WHERE note_id = ?1";
inline constexpr const char* kClearSearchRows = "DELETE FROM search.note_search";

}  // namespace duzarer
