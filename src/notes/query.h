#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/sqlite.h"
#include "notes/note.h"

namespace duzarer {

// Notes whose title, subject or a tag contains text, whose subject contains every subject
// filter and which have a tag containing each tag filter, all without case. Ranked by
// exact matches when anything filters, else favourites first; then newest, then title.
// The caller holds the index lock.
std::vector<NoteSummary> query_notes(Database& db, std::string_view text, const std::vector<std::string>& tags,
                                     const std::vector<std::string>& subjects);

// The same notes as one JSON array text, joined from the summaries the index keeps written:
// 100,000 summaries as JSON values would take several hundred megabytes for a text of about
// forty.
std::string query_notes_json(Database& db, std::string_view text, const std::vector<std::string>& tags,
                             const std::vector<std::string>& subjects);

// Escapes '\', '%' and '_' for a LIKE pattern with ESCAPE '\'.
std::string escape_like(std::string_view text);

}  // namespace duzarer
