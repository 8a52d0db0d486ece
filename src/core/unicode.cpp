/*
 * UTF-8 helpers: a validator with an eight-byte ASCII fast path, plus case mapping, trimming and
 * repair built on ICU. The case mappings convert through ICU's UTF-16 strings, whose UTF-8 import
 * replaces ill-formed input. trim and to_valid_utf8 instead walk the bytes with ICU's U8 macros
 * and never convert. Each function takes a view and returns either a new string or, for trim, a
 * view into the caller's text.
 */
#include "core/unicode.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

namespace duzarer {
namespace {

bool is_ascii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

icu::UnicodeString from_utf8(std::string_view text) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

std::string to_utf8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

// Decodes the code point at i, advancing i; a negative result marks an invalid sequence.
UChar32 next_code_point(std::string_view text, int32_t& i) {
    UChar32 c = 0;
    const auto* s = reinterpret_cast<const uint8_t*>(text.data());
    // i must be below the text's length on entry; U8_NEXT moves it past the whole sequence or past
    // the ill-formed bytes, so callers' loops always advance.
    U8_NEXT(s, i, static_cast<int32_t>(text.size()), c);
    return c;
}

// Negative values from ill-formed sequences count as not white space, so trim stops at them and
// keeps those bytes.
bool is_white_space(UChar32 c) { return c >= 0 && u_hasBinaryProperty(c, UCHAR_WHITE_SPACE); }

}  // namespace

bool is_valid_utf8(std::string_view text) {
    // The well-formed byte sequences of the Unicode standard (no surrogates, nothing above
    // U+10FFFF, no overlong forms). Note files are mostly ASCII: that is skipped 8 bytes at
    // a time.
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        // Skip to the next byte above 0x7F, eight bytes at a time.
        for (std::uint64_t word; i + 8 <= n; i += 8) {
            std::memcpy(&word, s + i, 8);
            if (const std::uint64_t high = word & 0x8080808080808080ULL) {
                // On a little-endian load the first byte in memory is the lowest. For the bytes
                // 'a', 'b', 0xC3 the mask's lowest set bit is 23, and 23 / 8 = 2 moves i onto the
                // 0xC3.
                i += static_cast<std::size_t>(std::countr_zero(high)) / 8;  // little-endian
                break;
            }
        }
        // Reached only when the eight-byte loop consumed the text exactly; otherwise fewer than
        // eight bytes remain and are checked one at a time below.
        if (i == n) break;
        const unsigned char c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t length = 0;
        // Only the second byte's range depends on the lead byte; third and fourth bytes just need
        // the 10xxxxxx pattern.
        unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            if (c == 0xE0) low = 0xA0;   // overlong
            if (c == 0xED) high = 0x9F;  // surrogates
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            if (c == 0xF0) low = 0x90;   // overlong
            if (c == 0xF4) high = 0x8F;  // above U+10FFFF
        } else {
            // Bytes 0x80 to 0xBF cannot lead, 0xC0 and 0xC1 only start overlong two-byte forms,
            // and 0xF5 and above would pass U+10FFFF.
            return false;
        }
        // The n - i < length test rejects a sequence cut off by the end of the text before any
        // byte past it is read.
        if (n - i < length || s[i + 1] < low || s[i + 1] > high) return false;
        for (std::size_t k = 2; k < length; ++k)
            if ((s[i + k] & 0xC0) != 0x80) return false;
        i += length;
    }
    return true;
}

std::string to_lower(std::string_view text) {
    // ASCII input maps A to Z directly; only other text pays for the UTF-16 round trip.
    if (is_ascii(text)) {
        std::string out(text);
        for (char& c : out)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return out;
    }
    return to_utf8(from_utf8(text).toLower(icu::Locale::getRoot()));
}

std::string case_fold(std::string_view text) { return to_utf8(from_utf8(text).foldCase(U_FOLD_CASE_DEFAULT)); }

bool case_fold_equals(std::string_view a, std::string_view b) { return case_fold(a) == case_fold(b); }

std::string_view trim(std::string_view text) {
    const auto n = static_cast<int32_t>(text.size());
    int32_t begin = 0;
    while (begin < n) {
        int32_t next = begin;
        if (!is_white_space(next_code_point(text, next))) break;
        begin = next;
    }
    int32_t end = n;
    // Walks back from the end but never below begin, so an all-white-space text ends with begin ==
    // end and an empty view.
    while (end > begin) {
        int32_t start = end;
        UChar32 c = 0;
        U8_PREV(reinterpret_cast<const uint8_t*>(text.data()), begin, start, c);
        if (!is_white_space(c)) break;
        end = start;
    }
    // The result views the caller's text and is valid only as long as that text is.
    return text.substr(static_cast<std::size_t>(begin), static_cast<std::size_t>(end - begin));
}

bool is_blank(std::string_view text) { return trim(text).empty(); }

std::string to_valid_utf8(std::string_view text) {
    // Well-formed text is copied as it is, so the decoding loop below runs only when some sequence
    // is ill-formed.
    if (is_valid_utf8(text)) return std::string(text);
    std::string out;
    out.reserve(text.size());
    int32_t i = 0;
    const auto n = static_cast<int32_t>(text.size());
    while (i < n) {
        const int32_t start = i;
        const UChar32 c = next_code_point(text, i);
        if (c < 0) {
            // Each ill-formed sequence that U8_NEXT steps over becomes one U+FFFD; well-formed
            // code points keep their original bytes.
            out += "\xEF\xBF\xBD";
        } else {
            out.append(text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(i - start)));
        }
    }
    return out;
}

// On POSIX, native() holds the bytes the file system returned, which need not be UTF-8.
std::string path_to_text(const std::filesystem::path& path) { return to_valid_utf8(path.native()); }

}  // namespace duzarer
