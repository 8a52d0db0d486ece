#include "notes/link_queries.h"

#include <algorithm>
#include <unordered_set>

#include "notes/index.h"
#include "notes/index_rows.h"
#include "notes/kept_json.h"
#include "notes/links.h"

namespace duzarer {
namespace {

// Resets the statement when the reading ends, also by an exception.
struct ResetOnExit {
    Statement& statement;
    ~ResetOnExit() { statement.reset(); }
};

}  // namespace

std::string link_graph_json(Database& db) {
    KeptJsonRows rows;
    rows.reserve(count_notes(db));  // every note has its node
    // The rows come in the notes' order, their table's key.
    Statement& select = db.cached("SELECT favorite, updated_at, title, node FROM note_graph");
    const ResetOnExit reset{select};
    while (select.step()) rows.add(select.integer(0) != 0, select.view(1), select.view(2), select.view(3));
    return rows.ordered_array();
}

std::vector<NoteSummary> backlinks_from_index(Database& db, std::string_view id) {
    if (!can_be_link_target(id)) return {};
    // Every kept target that starts with id: the byte 0xFF never occurs in UTF-8 text, so
    // id followed by it sorts after every text that starts with id.
    const std::string first(id);
    const std::string past_last = first + '\xFF';
    Statement& rows = db.cached(std::string("SELECT ") + kSummaryColumns + R"(, l.target
         FROM note_links l JOIN notes ON notes.id = l.note_id
         WHERE l.target >= ?1 AND l.target < ?2 AND notes.id <> ?1 AND notes.kind <> 'folder'
         ORDER BY favorite DESC, updated_at DESC, title COLLATE NOCASE ASC)");
    rows.bind_static(1, first).bind_static(2, past_last);
    const ResetOnExit reset{rows};
    std::vector<NoteSummary> found;
    std::unordered_set<std::string> taken;
    while (rows.step()) {
        if (!target_links_to(rows.text(14), id)) continue;
        NoteSummary summary = read_summary(rows);
        if (taken.insert(summary.id).second) found.push_back(std::move(summary));
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const NoteSummary& a, const NoteSummary& b) { return a.updated_at > b.updated_at; });
    return found;
}

}  // namespace duzarer
