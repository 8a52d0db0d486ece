#include "notes/link_queries.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <unordered_set>

#include "notes/index.h"
#include "notes/index_rows.h"
#include "notes/links.h"

namespace duzarer {
namespace {

// Resets the statement when the reading ends, also by an exception.
struct ResetOnExit {
    Statement& statement;
    ~ResetOnExit() { statement.reset(); }
};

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
// padded with zero bytes): most comparisons of times end there, without reading the texts
// themselves, which lie scattered through memory.
std::uint64_t leading_bytes(std::string_view text, std::size_t from) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < 8; ++i)
        value = value << 8 | (from + i < text.size() ? static_cast<unsigned char>(text[from + i]) : 0u);
    return value;
}

struct GraphRow {
    std::uint64_t updated[3];  // the first 24 bytes of updated_at, which hold a whole normalised time
    std::string_view updated_at, title, node;
    std::uint32_t place;  // in the notes' order
    bool favorite;
};

// The listing's order: favourites first, then newest, then title without ASCII case, then
// the notes' order.
bool comes_before(const GraphRow& a, const GraphRow& b) {
    if (a.favorite != b.favorite) return a.favorite;
    for (int w = 0; w < 3; ++w)
        if (a.updated[w] != b.updated[w]) return a.updated[w] > b.updated[w];
    if (const int updated = a.updated_at.compare(b.updated_at); updated != 0) return updated > 0;
    if (const int title = compare_nocase(a.title, b.title); title != 0) return title < 0;
    return a.place < b.place;
}

}  // namespace

std::string link_graph_json(Database& db) {
    TextStore store;
    std::vector<GraphRow> rows;
    std::size_t node_bytes = 0;
    {
        // Every note has its row: notes' count is read from a small index.
        Statement& count = db.cached("SELECT count(*) FROM notes");
        const ResetOnExit reset{count};
        if (count.step()) rows.reserve(static_cast<std::size_t>(count.integer(0)));
    }
    {
        // The rows come in the notes' order, their table's key.
        Statement& select = db.cached("SELECT favorite, updated_at, title, node FROM note_graph");
        const ResetOnExit reset{select};
        while (select.step()) {
            const std::string_view updated_at = store.keep(select.view(1));
            const std::string_view node = store.keep(select.view(3));
            node_bytes += node.size();
            rows.push_back({{leading_bytes(updated_at, 0), leading_bytes(updated_at, 8), leading_bytes(updated_at, 16)},
                            updated_at,
                            store.keep(select.view(2)),
                            node,
                            static_cast<std::uint32_t>(rows.size()),
                            select.integer(0) != 0});
        }
    }
    std::sort(rows.begin(), rows.end(), comes_before);
    std::string out;
    out.reserve(node_bytes + rows.size() + 2);
    out += '[';
    for (const GraphRow& row : rows) {
        if (out.size() > 1) out += ',';
        out += row.node;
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
