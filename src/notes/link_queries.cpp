#include "notes/link_queries.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <thread>
#include <unordered_set>

#include "core/json_text.h"
#include "core/parallel.h"
#include "core/unicode.h"
#include "notes/index.h"
#include "notes/index_rows.h"
#include "notes/links.h"

namespace duzarer {
namespace {

// Both tables are read in their own order, each once (note_refs's key is note_id): sorting
// whole rows of the graph in SQLite costs more than the query itself, so the nodes are
// ordered here.
constexpr const char* kGraphNotes =
    "SELECT id, title, kind, folder, subject, tags_json, created_at, updated_at, favorite FROM notes";
constexpr const char* kGraphRefs = "SELECT note_id, links, attachments FROM note_refs ORDER BY note_id";

// Writing the nodes as JSON takes about as long as reading them, and needs no database.
constexpr std::size_t kWriterThreads = 4;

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

// Texts copied out of the rows into blocks that never move, so that views into them stay
// valid while more are added.
class TextStore {
public:
    std::string_view keep(std::string_view text) {
        if (text.empty()) return {};
        if (free_ < text.size()) {
            const std::size_t size = std::max(kBlockSize, text.size());
            blocks_.push_back(std::make_unique_for_overwrite<char[]>(size));
            next_ = blocks_.back().get();
            free_ = size;
        }
        char* const at = next_;
        std::copy(text.begin(), text.end(), at);
        next_ += text.size();
        free_ -= text.size();
        return {at, text.size()};
    }

private:
    static constexpr std::size_t kBlockSize = 1 << 20;
    std::vector<std::unique_ptr<char[]>> blocks_;
    char* next_ = nullptr;
    std::size_t free_ = 0;
};

// The first eight bytes of a text as a number that orders as the bytes do (shorter texts
// padded with zero bytes): most comparisons of ids and times end there, without reading the
// texts themselves, which lie scattered through memory.
std::uint64_t leading_bytes(std::string_view text, std::size_t from = 0) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < 8; ++i)
        value = value << 8 | (from + i < text.size() ? static_cast<unsigned char>(text[from + i]) : 0u);
    return value;
}

struct GraphNode {
    std::string_view id, title, kind, folder, subject, tags_json, created_at, updated_at;
    std::string_view links, attachments;  // line-feed joined
    bool favorite = false;
};

// Gives each node its kept links and attachments. The kept rows come in id order (their
// table's key); the nodes are put in id order beside them and the two lists walked together.
void attach_refs(Database& db, TextStore& store, std::vector<GraphNode>& nodes) {
    struct ByIdKey {
        std::uint64_t leading;
        std::string_view id;
        std::uint32_t node;
    };
    std::vector<ByIdKey> by_id;
    by_id.reserve(nodes.size());
    for (std::uint32_t i = 0; i < nodes.size(); ++i)
        if (nodes[i].kind != "folder") by_id.push_back({leading_bytes(nodes[i].id), nodes[i].id, i});
    std::sort(by_id.begin(), by_id.end(), [](const ByIdKey& a, const ByIdKey& b) {
        return a.leading != b.leading ? a.leading < b.leading : a.id < b.id;
    });

    Statement& rows = db.cached(kGraphRefs);
    const ResetOnExit reset{rows};
    auto next = by_id.begin();
    while (next != by_id.end() && rows.step()) {
        const std::string_view id = rows.view(0);
        const std::uint64_t leading = leading_bytes(id);
        const auto before = [&](const ByIdKey& key) {
            return key.leading != leading ? key.leading < leading : key.id < id;
        };
        while (next != by_id.end() && before(*next)) ++next;
        if (next == by_id.end() || next->leading != leading || next->id != id) continue;
        GraphNode& node = nodes[next->node];
        node.links = store.keep(rows.view(1));
        node.attachments = store.keep(rows.view(2));
        ++next;
    }
}

// The listing's order: favourites first, then newest, then title without ASCII case, then
// the table's order.
std::vector<std::uint32_t> listing_order(const std::vector<GraphNode>& nodes) {
    struct OrderKey {
        std::uint64_t updated[3];
        std::uint32_t node;
        bool favorite;
    };
    std::vector<OrderKey> keys;
    keys.reserve(nodes.size());
    for (std::uint32_t i = 0; i < nodes.size(); ++i) {
        const std::string_view updated = nodes[i].updated_at;
        keys.push_back(
            {{leading_bytes(updated), leading_bytes(updated, 8), leading_bytes(updated, 16)}, i, nodes[i].favorite});
    }
    std::sort(keys.begin(), keys.end(), [&](const OrderKey& a, const OrderKey& b) {
        if (a.favorite != b.favorite) return a.favorite;
        for (int w = 0; w < 3; ++w)
            if (a.updated[w] != b.updated[w]) return a.updated[w] > b.updated[w];
        const GraphNode& x = nodes[a.node];
        const GraphNode& y = nodes[b.node];
        if (const int updated = x.updated_at.compare(y.updated_at); updated != 0) return updated > 0;
        if (const int title = compare_nocase(x.title, y.title); title != 0) return title < 0;
        return a.node < b.node;
    });
    std::vector<std::uint32_t> order;
    order.reserve(keys.size());
    for (const OrderKey& key : keys) order.push_back(key.node);
    return order;
}

void append_node(std::string& out, const GraphNode& node) {
    append_field(out, "{\"id\":", node.id);
    append_field(out, ",\"title\":", node.title);
    append_field(out, ",\"kind\":", node.kind);
    append_field(out, ",\"folder\":", node.folder);
    append_field(out, ",\"subject\":", node.subject);
    out += ",\"tags\":";
    append_tags(out, node.tags_json);
    append_field(out, ",\"createdAt\":", node.created_at);
    append_field(out, ",\"updatedAt\":", node.updated_at);
    out += ",\"links\":";
    append_lines_array(out, node.links, node.id);
    out += ",\"attachments\":";
    append_lines_array(out, node.attachments, {});
    out += '}';
}

}  // namespace

std::string link_graph_json(Database& db, std::size_t writer_threads) {
    TextStore store;
    std::vector<GraphNode> nodes;
    std::size_t text_bytes = 0;
    {
        Statement& count = db.cached("SELECT count(*) FROM notes");
        const ResetOnExit reset{count};
        if (count.step()) nodes.reserve(static_cast<std::size_t>(count.integer(0)));
    }
    {
        Statement& rows = db.cached(kGraphNotes);
        const ResetOnExit reset{rows};
        while (rows.step()) {
            const auto keep = [&](int column) {
                text_bytes += rows.view(column).size();
                return store.keep(rows.view(column));
            };
            GraphNode node{keep(0), keep(1), keep(2), keep(3), keep(4), keep(5), keep(6), keep(7), {}, {}, false};
            node.favorite = rows.integer(8) != 0;
            nodes.push_back(node);
        }
    }
    attach_refs(db, store, nodes);
    const std::vector<std::uint32_t> order = listing_order(nodes);

    // On a machine with processors to spare the nodes are written in parts on a few threads,
    // then joined; with few, the threads would only wait on one another. Each part gets room
    // for its nodes as they are usually written: large texts are mapped memory, where room
    // never written to takes no space.
    std::size_t refs_bytes = 0;
    for (const GraphNode& node : nodes) refs_bytes += node.links.size() + node.attachments.size();
    const std::size_t room = text_bytes + text_bytes / 4 + refs_bytes + refs_bytes / 2 + nodes.size() * 160 + 2;
    const std::size_t threads =
        writer_threads > 0 ? writer_threads
                           : std::clamp<std::size_t>(std::thread::hardware_concurrency() / 2, 1, kWriterThreads);
    std::vector<std::string> parts(threads);
    const std::size_t per_part = (order.size() + parts.size() - 1) / parts.size();
    for_each_index_in_parallel(parts.size(), threads, [&](std::size_t p) {
        std::string& part = parts[p];
        part.reserve(parts.size() == 1 ? room : room / parts.size() * 2);
        if (p == 0) part += '[';
        for (std::size_t k = p * per_part; k < std::min(order.size(), (p + 1) * per_part); ++k) {
            if (k > 0) part += ',';
            append_node(part, nodes[order[k]]);
        }
    });
    parts.back() += ']';
    if (parts.size() == 1) return std::move(parts.front());
    std::size_t size = 0;
    for (const std::string& part : parts) size += part.size();
    std::string out;
    out.reserve(size);
    for (std::string& part : parts) {
        out += part;
        part = std::string();  // given back at once
    }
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
