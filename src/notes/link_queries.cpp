#include "notes/link_queries.h"

#include <algorithm>
#include <unordered_set>

#include "core/json_text.h"
#include "notes/index.h"
#include "notes/index_rows.h"
#include "notes/links.h"

namespace duzarer {
namespace {

constexpr const char* kGraphRows = R"(SELECT n.id, n.title, n.kind, n.folder, n.subject, n.tags_json, n.created_at,
                n.updated_at, r.links, r.attachments
         FROM notes n LEFT JOIN note_refs r ON r.note_id = n.id
         ORDER BY n.favorite DESC, n.updated_at DESC, n.title COLLATE NOCASE ASC)";

void append_field(std::string& out, std::string_view key, std::string_view text) {
    out += key;
    append_json_string(out, text);
}

// Appends the items of a line-feed joined list as a JSON array, leaving out `except`.
void append_lines_array(std::string& out, std::string_view joined, std::string_view except) {
    out += '[';
    bool first = true;
    while (!joined.empty()) {
        const std::size_t end = std::min(joined.find('\n'), joined.size());
        const std::string_view item = joined.substr(0, end);
        joined.remove_prefix(std::min(end + 1, joined.size()));
        if (item == except) continue;
        if (!first) out += ',';
        first = false;
        append_json_string(out, item);
    }
    out += ']';
}

// Resets the statement when the reading ends, also by an exception.
struct ResetOnExit {
    Statement& statement;
    ~ResetOnExit() { statement.reset(); }
};

}  // namespace

std::string link_graph_json(Database& db) {
    Statement& rows = db.cached(kGraphRows);
    const ResetOnExit reset{rows};
    std::string out = "[";
    while (rows.step()) {
        if (out.size() > 1) out += ',';
        const std::string id = rows.text(0);
        const std::string kind = rows.text(2);
        append_field(out, "{\"id\":", id);
        append_field(out, ",\"title\":", rows.text(1));
        append_field(out, ",\"kind\":", kind);
        append_field(out, ",\"folder\":", rows.text(3));
        append_field(out, ",\"subject\":", rows.text(4));
        out += ",\"tags\":[";
        const std::vector<std::string> tags = decode_tags(rows.text(5));
        for (std::size_t i = 0; i < tags.size(); ++i) {
            if (i > 0) out += ',';
            append_json_string(out, tags[i]);
        }
        out += ']';
        append_field(out, ",\"createdAt\":", rows.text(6));
        append_field(out, ",\"updatedAt\":", rows.text(7));
        const bool notebook = kind == "folder";
        out += ",\"links\":";
        append_lines_array(out, notebook ? std::string() : rows.text(8), id);
        out += ",\"attachments\":";
        append_lines_array(out, notebook ? std::string() : rows.text(9), {});
        out += '}';
    }
    out += ']';
    return out;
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
