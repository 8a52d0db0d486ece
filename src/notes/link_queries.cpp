#include "notes/link_queries.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "core/json_text.h"
#include "core/text_map.h"
#include "core/unicode.h"
#include "notes/index.h"
#include "notes/index_rows.h"
#include "notes/links.h"

namespace duzarer {
namespace {

// Both tables are read in their own order, each once: sorting whole rows of the graph in
// SQLite costs more than the query itself, so the nodes are ordered here.
constexpr const char* kGraphNotes =
    "SELECT id, title, kind, folder, subject, tags_json, created_at, updated_at, favorite FROM notes";
constexpr const char* kGraphRefs = "SELECT note_id, links, attachments FROM note_refs";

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

// Appends a tags_json text as the array of the tags it holds. Texts in the shape the index's
// own writer gives (an array of strings with only the escapes it writes) are copied as they
// are; anything else is decoded and written again.
void append_tags(std::string& out, std::string_view tags_json) {
    const auto copied_as_written = [&] {
        if (tags_json.size() < 2 || tags_json.front() != '[' || tags_json.back() != ']') return false;
        if (!is_valid_utf8(tags_json)) return false;
        std::size_t i = 1;
        if (tags_json.size() == 2) return true;
        for (;;) {
            if (tags_json[i] != '"') return false;
            for (++i; i < tags_json.size() && tags_json[i] != '"'; ++i) {
                if (static_cast<unsigned char>(tags_json[i]) < 0x20) return false;
                if (tags_json[i] != '\\') continue;
                if (++i >= tags_json.size()) return false;
                if (std::string_view("\"\\bfnrt").find(tags_json[i]) != std::string_view::npos) continue;
                // \u00XX with lower-case digits, for control characters only
                if (tags_json.substr(i, 3) != "u00" || i + 4 >= tags_json.size() ||
                    std::string_view("01").find(tags_json[i + 3]) == std::string_view::npos ||
                    std::string_view("0123456789abcdef").find(tags_json[i + 4]) == std::string_view::npos)
                    return false;
                i += 4;
            }
            if (++i >= tags_json.size()) return false;
            if (tags_json[i] == ']') return i + 1 == tags_json.size();
            if (tags_json[i] != ',' || ++i >= tags_json.size()) return false;
        }
    };
    if (copied_as_written()) {
        out += tags_json;
        return;
    }
    out += '[';
    const std::vector<std::string> tags = decode_tags(std::string(tags_json));
    for (std::size_t i = 0; i < tags.size(); ++i) {
        if (i > 0) out += ',';
        append_json_string(out, tags[i]);
    }
    out += ']';
}

// SQLite's NOCASE order: bytes compared with ASCII letters folded, then the shorter first.
int compare_nocase(std::string_view a, std::string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const auto fold = [](char c) { return static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c + 32 : c); };
        if (fold(a[i]) != fold(b[i])) return fold(a[i]) < fold(b[i]) ? -1 : 1;
    }
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

}  // namespace

std::string link_graph_json(Database& db) {
    // Each note's kept links and attachments, by id, as views into one text.
    std::string refs_text;
    struct Span {
        std::size_t begin, size;
    };
    TextMap<std::pair<Span, Span>> refs;
    {
        Statement& rows = db.cached(kGraphRefs);
        const ResetOnExit reset{rows};
        while (rows.step()) {
            const auto keep = [&](std::string_view text) {
                refs_text += text;
                return Span{refs_text.size() - text.size(), text.size()};
            };
            const Span links = keep(rows.view(1));
            const Span attachments = keep(rows.view(2));
            refs.emplace(std::string(rows.view(0)), std::pair{links, attachments});
        }
    }
    const auto view = [&](Span span) { return std::string_view(refs_text).substr(span.begin, span.size); };

    // Every node written in table order, with what orders it.
    struct Node {
        bool favorite;
        Span updated_at, title;  // in keys
        Span json;               // in nodes
    };
    std::vector<Node> order;
    std::string keys;
    std::string nodes;
    {
        Statement& rows = db.cached(kGraphNotes);
        const ResetOnExit reset{rows};
        while (rows.step()) {
            const std::string_view id = rows.view(0);
            const std::string_view kind = rows.view(2);
            Node node{rows.integer(8) != 0, {}, {}, {nodes.size(), 0}};
            keys += rows.view(7);
            node.updated_at = {keys.size() - rows.view(7).size(), rows.view(7).size()};
            keys += rows.view(1);
            node.title = {keys.size() - rows.view(1).size(), rows.view(1).size()};
            append_field(nodes, "{\"id\":", id);
            append_field(nodes, ",\"title\":", rows.view(1));
            append_field(nodes, ",\"kind\":", kind);
            append_field(nodes, ",\"folder\":", rows.view(3));
            append_field(nodes, ",\"subject\":", rows.view(4));
            nodes += ",\"tags\":";
            append_tags(nodes, rows.view(5));
            append_field(nodes, ",\"createdAt\":", rows.view(6));
            append_field(nodes, ",\"updatedAt\":", rows.view(7));
            const auto kept = kind == "folder" ? refs.end() : refs.find(id);
            nodes += ",\"links\":";
            append_lines_array(nodes, kept == refs.end() ? std::string_view() : view(kept->second.first), id);
            nodes += ",\"attachments\":";
            append_lines_array(nodes, kept == refs.end() ? std::string_view() : view(kept->second.second), {});
            nodes += '}';
            node.json.size = nodes.size() - node.json.begin;
            order.push_back(node);
        }
    }
    // The listing's order: favourites first, then newest, then title without ASCII case.
    const std::string_view key_text = keys;
    std::stable_sort(order.begin(), order.end(), [&](const Node& a, const Node& b) {
        if (a.favorite != b.favorite) return a.favorite;
        const int updated = key_text.substr(a.updated_at.begin, a.updated_at.size)
                                .compare(key_text.substr(b.updated_at.begin, b.updated_at.size));
        if (updated != 0) return updated > 0;
        return compare_nocase(key_text.substr(a.title.begin, a.title.size),
                              key_text.substr(b.title.begin, b.title.size)) < 0;
    });
    std::string out;
    out.reserve(nodes.size() + order.size() + 2);
    out += '[';
    for (const Node& node : order) {
        if (out.size() > 1) out += ',';
        out.append(nodes, node.json.begin, node.json.size);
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
