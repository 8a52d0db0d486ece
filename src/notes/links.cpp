#include "notes/links.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <unordered_set>

#include "core/app_error.h"
#include "core/files.h"
#include "core/parallel.h"
#include "core/unicode.h"
#include "notes/note_format.h"

namespace duzarer {
namespace {

constexpr std::string_view kLinkScheme = "duzarer://";
constexpr std::string_view kTargetStops = "\"')<>]";  // besides white space
constexpr std::size_t kReaderThreads = 4;
constexpr std::size_t kMaxLayoutBytes = 16u * 1024 * 1024;

// Plain substring search (glibc's memmem is vectorised); npos when absent.
std::size_t find_text(std::string_view text, std::string_view needle, std::size_t from) {
    if (from > text.size()) return std::string_view::npos;
    const void* hit = ::memmem(text.data() + from, text.size() - from, needle.data(), needle.size());
    return hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - text.data()) : std::string_view::npos;
}

// The code point starting at byte i, and where the next one starts. Bytes that are not
// UTF-8 read as a negative value, which no character class below contains.
UChar32 code_point_at(std::string_view text, std::size_t& i) {
    const std::string_view window = text.substr(i, U8_MAX_LENGTH);  // ICU indexes with 32 bits
    const auto* s = reinterpret_cast<const uint8_t*>(window.data());
    int32_t at = 0;
    UChar32 c;
    U8_NEXT(s, at, static_cast<int32_t>(window.size()), c);
    i += static_cast<std::size_t>(at);
    return c;
}

// Where a run that stops at Unicode white space or at one of the stop characters ends.
std::size_t end_of_run(std::string_view text, std::size_t i, std::string_view stops) {
    while (i < text.size()) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            if (stops.find(static_cast<char>(byte)) != std::string_view::npos || u_isUWhiteSpace(byte)) return i;
            ++i;
            continue;
        }
        std::size_t next = i;
        if (u_isUWhiteSpace(code_point_at(text, next))) return i;
        i = next;
    }
    return i;
}

// Letters and digits in the Unicode sense, "-" and "_": the characters that may continue an id.
bool continues_an_id(UChar32 c) {
    if (c == '-' || c == '_') return true;
    if (c < 0) return false;
    if (u_hasBinaryProperty(c, UCHAR_ALPHABETIC)) return true;
    const auto type = u_charType(c);
    return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

// A list that keeps each text once, in order of first appearance.
class UniqueList {
public:
    void add(std::string_view item) {
        if (seen_.insert(item).second) items_.emplace_back(item);
    }
    std::vector<std::string> take() { return std::move(items_); }

private:
    std::unordered_set<std::string_view> seen_;  // views into the body, which outlives the list
    std::vector<std::string> items_;
};

// The body of the note file at path, or nothing when the file can't be read as UTF-8 or
// parsed. A file whose text contains none of the clues can't link or attach anything, so
// it is taken as an empty body without being parsed.
std::optional<std::string> note_body(const std::string& path, std::initializer_list<std::string_view> clues) {
    std::string text;
    try {
        text = read_file(path);
    } catch (const AppError&) {
        return std::nullopt;
    }
    const bool has_clue = std::any_of(clues.begin(), clues.end(), [&](std::string_view clue) {
        return find_text(text, clue, 0) != std::string_view::npos;
    });
    if (!has_clue) return std::string();
    if (!is_valid_utf8(text)) return std::nullopt;
    try {
        return parse_note(text, path).body;
    } catch (const AppError&) {
        return std::nullopt;
    }
}

}  // namespace

std::vector<std::string> extract_links(std::string_view body, std::string_view own_id) {
    UniqueList links;
    for (std::size_t hit = find_text(body, kLinkScheme, 0); hit != std::string_view::npos;) {
        const std::size_t start = hit + kLinkScheme.size();
        const std::size_t end = end_of_run(body, start, kTargetStops);
        if (end > start) links.add(body.substr(start, end - start));
        hit = find_text(body, kLinkScheme, start);
    }
    std::vector<std::string> out = links.take();
    std::erase(out, own_id);
    return out;
}

std::vector<std::string> extract_attachments(std::string_view body) {
    constexpr std::string_view kPrefix = "assets/";
    UniqueList references;
    for (const std::string_view pattern : {std::string_view("](assets/"), std::string_view("src=\"assets/")}) {
        for (std::size_t hit = find_text(body, pattern, 0); hit != std::string_view::npos;) {
            const std::size_t start = hit + pattern.size() - kPrefix.size();
            const std::size_t end = end_of_run(body, start, "\")");
            if (end - start > kPrefix.size()) references.add(body.substr(start, end - start));
            hit = find_text(body, pattern, hit + pattern.size());
        }
    }
    return references.take();
}

bool target_links_to(std::string_view target, std::string_view id) {
    if (id.empty() || !target.starts_with(id)) return false;
    std::size_t after = id.size();
    return after == target.size() || !continues_an_id(code_point_at(target, after));
}

bool can_be_link_target(std::string_view id) { return !id.empty() && end_of_run(id, 0, kTargetStops) == id.size(); }

bool links_to(std::string_view body, std::string_view id) {
    if (id.empty()) return false;
    std::string needle(kLinkScheme);
    needle += id;
    for (std::size_t hit = find_text(body, needle, 0); hit != std::string_view::npos;) {
        std::size_t after = hit + needle.size();
        if (after == body.size()) return true;
        const std::size_t next_search = after;
        if (!continues_an_id(code_point_at(body, after))) return true;
        hit = find_text(body, needle, next_search);
    }
    return false;
}

std::vector<NoteSummary> find_backlinks_in(const std::vector<NoteSummary>& notes, std::string_view id) {
    const std::string needle = std::string(kLinkScheme) + std::string(id);
    std::vector<char> links(notes.size(), false);
    for_each_index_in_parallel(notes.size(), kReaderThreads, [&](std::size_t i) {
        const NoteSummary& note = notes[i];
        if (note.id == id || note.kind == "folder") return;
        const auto body = note_body(note.path, {needle});
        links[i] = body && links_to(*body, id);
    });
    std::vector<NoteSummary> found;
    for (std::size_t i = 0; i < notes.size(); ++i)
        if (links[i]) found.push_back(notes[i]);
    std::stable_sort(found.begin(), found.end(),
                     [](const NoteSummary& a, const NoteSummary& b) { return a.updated_at > b.updated_at; });
    return found;
}

std::string load_graph_layout(const std::filesystem::path& file) {
    std::string text;
    try {
        text = read_file(file);
    } catch (const AppError& e) {
        std::error_code ec;
        if (std::filesystem::symlink_status(file, ec).type() == std::filesystem::file_type::not_found) return "";
        throw;
    }
    if (!is_valid_utf8(text)) throw AppError::io("stream did not contain valid UTF-8");
    return text;
}

void save_graph_layout(const std::filesystem::path& file, std::string_view json) {
    if (json.empty()) {
        std::error_code ec;
        std::filesystem::remove(file, ec);
        if (ec) throw AppError::io(ec);
        return;
    }
    if (json.size() > kMaxLayoutBytes || !Json::accept(json)) throw AppError::validation("Invalid graph layout.");
    write_file_atomically(file, json);
}

}  // namespace duzarer
