/*
 * Compares dotted version strings piece by piece as unsigned numbers, after trimming whitespace
 * and leading 'v' or 'V' marks.
 */
#include "updater/versions.h"

#include <charconv>
#include <cstdint>
#include <vector>

namespace duzarer {
namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::uint64_t piece_number(std::string_view piece) {
    // A leading '+' is dropped because from_chars would reject it, so "+3" counts as 3. "3a", an
    // empty piece or a piece too large for 64 bits counts as 0.
    if (!piece.empty() && piece.front() == '+') piece.remove_prefix(1);
    if (piece.empty()) return 0;
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
    if (error != std::errc() || end != piece.data() + piece.size()) return 0;
    return value;
}

std::vector<std::uint64_t> version_numbers(std::string_view text) {
    while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
    while (!text.empty() && (text.front() == 'v' || text.front() == 'V')) text.remove_prefix(1);
    std::vector<std::uint64_t> numbers;
    for (;;) {
        const auto dot = text.find('.');
        numbers.push_back(piece_number(text.substr(0, dot)));
        if (dot == std::string_view::npos) break;
        text.remove_prefix(dot + 1);
    }
    return numbers;
}

}  // namespace

bool is_newer_version(std::string_view candidate, std::string_view current) {
    const auto a = version_numbers(candidate);
    const auto b = version_numbers(current);
    // A missing piece reads as 0, so "1.2" equals "1.2.0". Pieces compare as numbers, so "1.10" is
    // newer than "1.9" because 10 > 9.
    for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
        const std::uint64_t x = i < a.size() ? a[i] : 0;
        const std::uint64_t y = i < b.size() ? b[i] : 0;
        if (x != y) return x > y;
    }
    return false;
}

}  // namespace duzarer
