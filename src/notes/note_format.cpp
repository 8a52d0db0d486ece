/*
 * Turns note files into Note values and back again. split_note cuts the text at the two "---"
 * lines, read_header fills the Frontmatter and the rest becomes the body. render_note writes the
 * fields in a fixed order and picks a plain, single-quoted or double-quoted YAML scalar for each
 * text, so that reading it back gives the same text. Alongside sit the file readers and small
 * helpers for titles, ids, timestamps and paths.
 */
#include "notes/note_format.h"

#include <ctime>
#include <set>

#include "core/app_error.h"
#include "core/files.h"
#include "core/random.h"
#include "core/unicode.h"
#include "notes/header_reader.h"

namespace duzarer {
namespace {

// ---------------------------------------------------------------------------------------
// Delimiters

constexpr std::string_view kBom = "\xEF\xBB\xBF";

// Strips every trailing carriage return and line feed.
std::string_view without_line_end(std::string_view line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    return line;
}

// The line starting at pos, including its line feed (the last line may have none).
std::string_view line_at(std::string_view text, std::size_t pos) {
    const auto end = text.find('\n', pos);
    return end == std::string_view::npos ? text.substr(pos) : text.substr(pos, end - pos + 1);
}

struct NoteParts {
    std::string_view yaml;  // between the delimiter lines
    std::string_view body;
};

// Finds the delimiters. Throws AppError::other when either is missing.
NoteParts split_note(std::string_view text) {
    // A leading byte-order mark is skipped, so a file saved with one still finds its opening line.
    if (text.starts_with(kBom)) text.remove_prefix(kBom.size());

    const std::string_view opening = line_at(text, 0);
    if (without_line_end(opening) != "---")
        throw AppError::other("Invalid note: missing opening '---' frontmatter delimiter.");

    const std::size_t yaml_start = opening.size();
    std::size_t pos = yaml_start;
    std::string_view closing;
    // The scan starts just after the opening line. The first line that reads "---" once its line
    // end is stripped closes the header, so any later "---" stays in the body.
    while (pos < text.size()) {
        const std::string_view line = line_at(text, pos);
        if (without_line_end(line) == "---") {
            closing = line;
            break;
        }
        pos += line.size();
    }
    // A found line always points into text, so a null data pointer means the loop ended without
    // finding one.
    if (closing.data() == nullptr) throw AppError::other("Invalid note: missing closing '---' frontmatter delimiter.");

    std::string_view body = text.substr(pos + closing.size());
    // One line break after the closing line is dropped. This matches the blank line render_note
    // writes before a non-empty body: after the header, a newline followed by Hello gives the body
    // Hello.
    if (body.starts_with("\r\n"))
        body.remove_prefix(2);
    else if (body.starts_with('\n'))
        body.remove_prefix(1);
    return {text.substr(yaml_start, pos - yaml_start), body};
}

// ---------------------------------------------------------------------------------------
// Writing the header

// Code points that a YAML reader would not keep as they are inside a quoted scalar.
bool needs_escape(char32_t c) {
    return c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F) || c == 0x2028 || c == 0x2029 || c == 0xFEFF ||
           c == 0xFFFE || c == 0xFFFF;
}

// Reads one code point at i and moves i past it without checking the continuation bytes; its
// callers here only pass text that passed is_valid_utf8. For the bytes E2 80 A8, the lead byte
// gives 2 extra bytes and the value 2, then (2<<6)|0 = 0x80, and then (0x80<<6)|0x28 = 0x2028.
char32_t decode(std::string_view s, std::size_t& i) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    int extra = b0 < 0x80 ? 0 : b0 < 0xE0 ? 1 : b0 < 0xF0 ? 2 : 3;
    char32_t c = extra == 0 ? b0 : extra == 1 ? (b0 & 0x1F) : extra == 2 ? (b0 & 0x0F) : (b0 & 0x07);
    ++i;
    for (; extra > 0; --extra, ++i) c = (c << 6) | (static_cast<unsigned char>(s[i]) & 0x3F);
    return c;
}

bool has_escapes(std::string_view s) {
    for (std::size_t i = 0; i < s.size();)
        if (needs_escape(decode(s, i))) return true;
    return false;
}

// Texts that a YAML reader would take for a null, a boolean or a number.
bool looks_special(std::string_view s) {
    static const std::set<std::string, std::less<>> words = {
        "~",   "null", "Null", "NULL", "true", "True", "TRUE", "false", "False", "FALSE", "y",  "Y",
        "yes", "Yes",  "YES",  "n",    "N",    "no",   "No",   "NO",    "on",    "On",    "ON", "off",
        "Off", "OFF",  ".inf", ".Inf", ".INF", ".nan", ".NaN", ".NAN",  "-.inf", "+.inf", "=",  "<<"};
    if (words.contains(s)) return true;
    // Numbers of YAML 1.1 and 1.2 (decimal, float, sexagesimal, 0x, 0o, 0b). Anything close
    // to one is quoted: quoting too much costs nothing, quoting too little changes a value.
    std::string_view r = s;
    if (r.starts_with('+') || r.starts_with('-')) r.remove_prefix(1);
    const auto only = [](std::string_view text, std::string_view allowed) {
        return !text.empty() && text.find_first_not_of(allowed) == std::string_view::npos;
    };
    // "0x1F", "-0b101" and "0o17" count as numbers here; "0x" alone fails both this test and the
    // decimal one below.
    if (r.size() > 2 && r[0] == '0' && (r[1] == 'x' || r[1] == 'o' || r[1] == 'b'))
        return only(r.substr(2), "0123456789abcdefABCDEF_");
    // Any digit plus only number characters counts: "1.5", "1:30", "1_000" and "1e" are all
    // quoted, while "v1.2" stays plain.
    return r.find_first_of("0123456789") != std::string_view::npos && only(r, "0123456789_.:eE+-");
}

// A plain scalar must read back as the same text. That rules out surrounding whitespace, a leading
// indicator character, a ": " or " #" that would start a mapping or a comment, and anything
// looks_special takes for another type. For example, "- x" and "yes" are refused and go
// single-quoted.
bool can_be_plain(std::string_view s) {
    if (s.empty() || trim(s).size() != s.size() || s.front() == ' ' || s.back() == ' ') return false;
    if (std::string_view("-?:,[]{}#&*!|>'\"%@`").find(s.front()) != std::string_view::npos) return false;
    if (s.find(": ") != std::string_view::npos || s.find(" #") != std::string_view::npos || s.back() == ':')
        return false;
    // Brackets are only ever written inside quotes, which keeps them out of the nesting check.
    if (s.find_first_of("\t[]{}") != std::string_view::npos) return false;
    return !looks_special(s);
}

std::string double_quoted(std::string_view s) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out = "\"";
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t start = i;
        const char32_t c = decode(s, i);
        if (c == '"')
            out += "\\\"";
        else if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\t')
            out += "\\t";
        else if (c == '\r')
            out += "\\r";
        else if (needs_escape(c)) {
            out += "\\u";
            for (int shift = 12; shift >= 0; shift -= 4) out += hex[(c >> shift) & 0xF];
        } else {
            out.append(s.substr(start, i - start));
        }
    }
    return out + "\"";
}

std::string single_quoted(std::string_view s) {
    std::string out = "'";
    for (char c : s) {
        // Inside single quotes YAML's only escape is a doubled quote, so O'Neil: x becomes
        // 'O''Neil: x'.
        if (c == '\'') out += '\'';
        out += c;
    }
    return out + "'";
}

// Text with characters that need escaping must use double quotes, since single quotes cannot
// escape anything. Otherwise plain is preferred, and single quotes take the rest. Invalid UTF-8 is
// refused here, with the key named in the message.
std::string scalar(std::string_view key, std::string_view value) {
    if (!is_valid_utf8(value)) throw AppError::yaml(std::string(key) + ": the text is not valid UTF-8");
    if (has_escapes(value)) return double_quoted(value);
    if (can_be_plain(value)) return std::string(value);
    return single_quoted(value);
}

void write_text(std::string& out, std::string_view key, std::string_view value) {
    out.append(key).append(": ").append(scalar(key, value)).push_back('\n');
}

void write_raw(std::string& out, std::string_view key, std::string_view value) {
    out.append(key).append(": ").append(value).push_back('\n');
}

const char* yes_no(bool b) { return b ? "true" : "false"; }

}  // namespace

Frontmatter parse_frontmatter(std::string_view yaml) {
    if (is_blank(yaml)) return {};
    return read_header(yaml, 1);
}

Note parse_note(std::string_view text, const std::filesystem::path& path) {
    const NoteParts parts = split_note(text);
    Note note;
    note.meta = is_blank(parts.yaml) ? Frontmatter{} : read_header(parts.yaml, 2);
    note.body = std::string(parts.body);
    note.path = path_to_text(path);
    return note;
}

Frontmatter parse_note_header(std::string_view text) {
    const NoteParts parts = split_note(text);
    return is_blank(parts.yaml) ? Frontmatter{} : read_header(parts.yaml, 2);
}

std::string render_note(const Frontmatter& f, std::string_view body) {
    std::string out = "---\n";
    write_text(out, "id", f.id);
    write_text(out, "title", f.title);
    write_text(out, "subject", f.subject);
    // An empty list is written in flow form, because a bare "tags:" would read back as null.
    if (f.tags.empty()) {
        out += "tags: []\n";
    } else {
        out += "tags:\n";
        for (const auto& tag : f.tags) out.append("- ").append(scalar("tags", tag)).push_back('\n');
    }
    // An empty kind, folder or last page, pinned false and position zero are left out; these are
    // the Frontmatter defaults for those fields.
    if (!f.kind.empty()) write_text(out, "kind", f.kind);
    if (!f.folder.empty()) write_text(out, "folder", f.folder);
    write_text(out, "language", f.language);
    write_text(out, "font", f.font);
    write_raw(out, "favorite", yes_no(f.favorite));
    if (f.pinned) write_raw(out, "pinned", "true");
    if (f.position != 0) write_raw(out, "position", std::to_string(f.position));
    write_raw(out, "wrap", yes_no(f.wrap));
    write_raw(out, "preview", yes_no(f.preview));
    write_text(out, "sidebar", f.sidebar);
    write_raw(out, "cursor", std::to_string(f.cursor));
    if (!f.last_page.empty()) write_text(out, "lastPage", f.last_page);
    write_text(out, "createdAt", f.created_at);
    write_text(out, "updatedAt", f.updated_at);
    out += "---\n";
    // The blank line before the body is the one split_note drops; an empty body ends the file at
    // the closing line.
    if (!body.empty()) out.append("\n").append(body);
    return out;
}

Note read_note_file(const std::filesystem::path& path) {
    std::string text;
    return read_note_file(path, text);
}

Note read_note_file(const std::filesystem::path& path, std::string& text) {
    read_file_into(path, text);
    if (!is_valid_utf8(text)) throw AppError::io("stream did not contain valid UTF-8");
    return parse_note(text, path);
}

Frontmatter read_note_header_file(const std::filesystem::path& path, std::string& buffer) {
    read_file_into(path, buffer);
    if (!is_valid_utf8(buffer)) throw AppError::io("stream did not contain valid UTF-8");
    return parse_note_header(buffer);
}

std::optional<Note> load_note_if_present(const std::filesystem::path& path) {
    std::string text;
    return load_note_if_present(path, text);
}

std::optional<Note> load_note_if_present(const std::filesystem::path& path, std::string& text) {
    // Only AppError and filesystem errors become an empty result; any other exception still
    // propagates.
    try {
        return read_note_file(path, text);
    } catch (const AppError&) {
        return std::nullopt;
    } catch (const std::filesystem::filesystem_error&) {
        return std::nullopt;
    }
}

std::string validate_title(std::string_view title) {
    const std::string_view trimmed = trim(title);
    // For example, "  Plan  " gives "Plan", while "Plan #2" is refused.
    if (trimmed.empty()) throw AppError::validation("Title is required.");
    if (trimmed.find_first_of("#$") != std::string_view::npos)
        throw AppError::validation("Title cannot contain the characters '#' or '$'.");
    return std::string(trimmed);
}

std::string new_note_id() { return new_uuid_v4(); }

std::string now_timestamp() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    // gmtime_r converts to UTC without gmtime's shared result buffer, and the 20-character result
    // fits the 32-byte buffer.
    gmtime_r(&now, &utc);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return buffer;
}

std::filesystem::path note_file_path(const std::filesystem::path& notes_dir, std::string_view id) {
    return notes_dir / (std::string(id) + ".md");
}

}  // namespace duzarer
