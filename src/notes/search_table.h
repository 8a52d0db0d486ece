#pragma once

#include <string>
#include <vector>

#include "core/sqlite.h"

namespace duzarer {

// Searching needs, per note, its lower-cased title, subject and tags side by side. The index
// keeps them in a compact table of an in-memory database attached to the connection, so a
// search reads a few megabytes instead of every note row and a tag subquery per note. The
// table is written by the same statements and transactions as the notes table, so a rollback
// undoes both.
//
// search.note_search has the columns note (the rowid of the note's row in notes, so that a
// search walks the notes in their table's order), title_text and subject_text (the
// lower-cased title and subject) and tag_texts (the lower-cased, trimmed tags joined by
// join_tags).
// Lower-cased texts are valid UTF-8, in which the byte 0xFF never occurs: it separates the
// tags, and no search text can match across two of them. The SQL functions:
//   contains_text(needle, haystack, ...)  1 when needle's bytes occur in one of the haystacks
//   has_tag(tag_texts, tag)               1 when one of the joined tags equals tag
// Both sides being lower-cased, these find exactly what a case-insensitive LIKE '%needle%'
// with escaped wildcards finds.

// Registers the functions and attaches the in-memory database with its tables. Once per
// connection; throws AppError::db.
void open_search_table(Database& db);

// Copies the index's rows into the search table unless it holds them already: a connection
// opened on an index with notes starts with an empty search table, and a rebuild, which
// writes every row itself, makes the copy unnecessary. Called before each search.
void fill_search_table_once(Database& db);
// Marks the search table as holding every row: for the rebuild, which empties and refills it.
void mark_search_table_filled(Database& db);

std::string join_tags(const std::vector<std::string>& tag_texts);

inline constexpr const char* kUpsertSearchRow =
    "INSERT OR REPLACE INTO search.note_search (note, title_text, subject_text, tag_texts) "
    "VALUES (?1, ?2, ?3, ?4)";
// Before the note's row goes.
inline constexpr const char* kDeleteSearchRow =
    "DELETE FROM search.note_search WHERE note = (SELECT rowid FROM notes WHERE id = ?1)";
inline constexpr const char* kClearSearchRows = "DELETE FROM search.note_search";

}  // namespace duzarer
