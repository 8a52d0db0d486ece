#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace duzarer {

// JSON texts the index keeps per note (a summary, a graph node), gathered from their rows and
// joined into one array in the listing's order: rank first (higher first), then newest, then
// title without ASCII case as SQLite's NOCASE compares, then the order they were added in.
// The texts are copied out of the rows, which SQLite reuses as it steps.
class KeptJsonRows {
public:
    void reserve(std::size_t rows) { rows_.reserve(rows); }
    void add(std::int64_t rank, std::string_view updated_at, std::string_view title, std::string_view json);
    // The JSON array of the texts in order.
    std::string ordered_array();

private:
    struct Row {
        std::uint64_t updated[3];  // the first 24 bytes of updated_at, which hold a whole normalised time
        std::int64_t rank;
        std::string_view updated_at, title, json;
        std::uint32_t place;
    };
    std::string_view keep(std::string_view text);

    static constexpr std::size_t kBlockSize = 1 << 20;
    std::vector<std::unique_ptr<char[]>> blocks_;
    char* next_ = nullptr;
    std::size_t free_ = 0;
    std::size_t json_bytes_ = 0;
    std::vector<Row> rows_;
};

}  // namespace duzarer
