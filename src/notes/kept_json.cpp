#include "notes/kept_json.h"

#include <algorithm>

namespace duzarer {
namespace {

// SQLite's NOCASE order: bytes compared with ASCII letters folded, then the shorter first.
int compare_nocase(std::string_view a, std::string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const auto fold = [](char c) { return static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c + 32 : c); };
        if (fold(a[i]) != fold(b[i])) return fold(a[i]) < fold(b[i]) ? -1 : 1;
    }
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

// The first eight bytes of a text from `from` as a number that orders as the bytes do
// (shorter texts padded with zero bytes): most comparisons of times end there, without
// reading the texts themselves, which lie scattered through memory.
std::uint64_t leading_bytes(std::string_view text, std::size_t from) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < 8; ++i)
        value = value << 8 | (from + i < text.size() ? static_cast<unsigned char>(text[from + i]) : 0u);
    return value;
}

}  // namespace

std::string_view KeptJsonRows::keep(std::string_view text) {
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

void KeptJsonRows::add(std::int64_t rank, std::string_view updated_at, std::string_view title, std::string_view json) {
    const std::string_view kept_updated = keep(updated_at);
    json_bytes_ += json.size();
    rows_.push_back({{leading_bytes(kept_updated, 0), leading_bytes(kept_updated, 8), leading_bytes(kept_updated, 16)},
                     rank,
                     kept_updated,
                     keep(title),
                     keep(json),
                     static_cast<std::uint32_t>(rows_.size())});
}

std::string KeptJsonRows::ordered_array() {
    std::sort(rows_.begin(), rows_.end(), [](const Row& a, const Row& b) {
        if (a.rank != b.rank) return a.rank > b.rank;
        for (int w = 0; w < 3; ++w)
            if (a.updated[w] != b.updated[w]) return a.updated[w] > b.updated[w];
        if (const int updated = a.updated_at.compare(b.updated_at); updated != 0) return updated > 0;
        if (const int title = compare_nocase(a.title, b.title); title != 0) return title < 0;
        return a.place < b.place;
    });
    std::string out;
    out.reserve(json_bytes_ + rows_.size() + 2);
    out += '[';
    for (const Row& row : rows_) {
        if (out.size() > 1) out += ',';
        out += row.json;
    }
    out += ']';
    return out;
}

}  // namespace duzarer
