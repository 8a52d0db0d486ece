/*
 * Turns a page title into a file name stem that file systems accept, then finds a free name for it
 * in a folder. The title is decoded to code points and refused characters are replaced. Its ends
 * are trimmed, and its length is capped first in characters, then in UTF-8 bytes.
 * export_destination_in then probes base.ext, base (1).ext and so on until no entry exists under
 * the name.
 */
#include "exports/export_destination.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <system_error>
#include <vector>

#include "app/data_dirs.h"
#include "core/app_error.h"

namespace duzarer {
namespace {

constexpr std::size_t kMaxNameCharacters = 120;
// Linux file names hold at most 255 bytes; 120 characters of a non-Latin script can be
// longer, so the name is also kept short enough for " (n).extension" to follow it.
constexpr std::size_t kMaxNameBytes = 200;

// Covers the C0 controls, DEL and the C1 range 0x80 to 0x9F; the U+0000 that decode substitutes
// for bad bytes lands here too.
bool is_control(UChar32 c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

// Besides '/', which no POSIX name may hold, these ASCII punctuation marks and all controls are
// replaced.
bool is_refused_in_file_names(UChar32 c) {
    switch (c) {
        case '"':
        case '*':
        case '/':
        case ':':
        case '<':
        case '>':
        case '?':
        case '\\':
        case '|':
            return true;
        default:
            return is_control(c);
    }
}

// The title as code points; bytes that are not UTF-8 become U+0000, which is refused.
std::vector<UChar32> decode(std::string_view text) {
    std::vector<UChar32> out;
    out.reserve(text.size());
    const auto* s = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    for (int32_t i = 0; i < length;) {
        UChar32 c;
        U8_NEXT(s, i, length, c);
        out.push_back(c < 0 ? 0 : c);
    }
    return out;
}

std::string encode(const std::vector<UChar32>& chars, std::size_t begin, std::size_t end) {
    std::string out;
    for (std::size_t i = begin; i < end; ++i) {
        uint8_t buffer[U8_MAX_LENGTH];
        int32_t n = 0;
        U8_APPEND_UNSAFE(buffer, n, chars[i]);  // decode() left only valid code points
        out.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(n));
    }
    return out;
}

}  // namespace

std::filesystem::path downloads_dir() {
    const auto home = home_dir();
    if (!home) throw AppError::other("Couldn't find the Downloads folder: no home folder is set for this user.");
    return *home / "Downloads";
}

std::string clean_export_name(std::string_view title) {
    std::vector<UChar32> chars = decode(title);
    for (auto& c : chars)
        if (is_refused_in_file_names(c)) c = '_';
    std::size_t begin = 0;
    std::size_t end = chars.size();
    while (begin < end && u_isUWhiteSpace(chars[begin])) ++begin;
    while (end > begin && u_isUWhiteSpace(chars[end - 1])) --end;
    while (begin < end && chars[begin] == '.') ++begin;
    while (end > begin && chars[end - 1] == '.') --end;
    // White space is trimmed before dots, so " .x. " ends as "x"; the character cap then keeps the
    // first 120 code points.
    if (end - begin > kMaxNameCharacters) end = begin + kMaxNameCharacters;
    // An empty title, or one of only blanks and dots, gets "note".
    if (begin == end) return "note";
    // Then drops one code point at a time until the name is at most 200 bytes. For example, 120
    // three-byte characters (360 bytes) end at 66 characters, or 198 bytes.
    std::string name = encode(chars, begin, end);
    while (name.size() > kMaxNameBytes) name = encode(chars, begin, --end);
    return name;
}

std::filesystem::path export_destination_in(const std::filesystem::path& folder, std::string_view title,
                                            std::string_view extension) {
    std::error_code ec;
    // An existing folder is no error for create_directories; any other failure throws before a
    // name is chosen.
    std::filesystem::create_directories(folder, ec);
    if (ec) throw AppError::io(ec);
    const std::string base = clean_export_name(title);
    const std::string suffix = "." + std::string(extension);
    // Anything at all, even a dangling link, makes a name taken.
    auto taken = [](const std::filesystem::path& p) {
        std::error_code e;
        const auto type = std::filesystem::symlink_status(p, e).type();
        // Checked before the error code, so a missing path counts as free rather than as a
        // failure.
        if (type == std::filesystem::file_type::not_found) return false;
        if (e) throw AppError::io(e);
        return true;
    };
    std::filesystem::path candidate = folder / (base + suffix);
    // When base.ext and base (1).ext exist, the result is base (2).ext. Only existence is checked
    // and nothing is created, so the name can be taken before the caller writes.
    for (unsigned n = 1; taken(candidate); ++n) candidate = folder / (base + " (" + std::to_string(n) + ")" + suffix);
    return candidate;
}

std::filesystem::path export_destination(std::string_view title, std::string_view extension) {
    return export_destination_in(downloads_dir(), title, extension);
}

}  // namespace duzarer
