#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/sqlite.h"
#include "notes/note.h"

namespace duzarer {

// The link questions, answered from the links and attachments the index keeps for every
// note (see index_rows.h), without opening a note file. The caller holds the index lock.

// Every note in the listing's order as a graph node, written as JSON text: id, title, kind,
// folder, subject, tags, createdAt, updatedAt, links (the ids it links to, without its own)
// and attachments. Notebooks have neither links nor attachments.
std::string link_graph_json(Database& db);

// The notes other than id and other than notebooks that link to id, most recently updated
// first, equal times in the listing's order. For an id that no kept link target can hold
// whole (see can_be_link_target) the answer is empty: the caller asks the files instead.
std::vector<NoteSummary> backlinks_from_index(Database& db, std::string_view id);

}  // namespace duzarer
