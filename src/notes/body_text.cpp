#include "notes/body_text.h"

#include <array>
#include <cstdint>

namespace duzarer {
namespace {

bool is_space(char c) { return c == ' ' || c == '\t'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_ascii_punct(char c) {
    return (c >= '!' && c <= '/') || (c >= ':' && c <= '@') || (c >= '[' && c <= '`') || (c >= '{' && c <= '~');
}

std::string_view trim_left(std::string_view s) {
    while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
    return s;
}

void append_utf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// The text an entity stands for; white space of every width becomes a plain space.
bool decode_entity(std::string_view name, std::string& out) {
    struct Named {
        std::string_view name;
        std::string_view text;
    };
    static constexpr std::array<Named, 8> named = {{{"lt", "<"},
                                                    {"gt", ">"},
                                                    {"amp", "&"},
                                                    {"quot", "\""},
                                                    {"apos", "'"},
                                                    {"nbsp", " "},
                                                    {"emsp", " "},
                                                    {"ensp", " "}}};
    for (const auto& entry : named) {
        if (entry.name != name) continue;
        out += entry.text;
        return true;
    }
    if (name.size() < 2 || name[0] != '#') return false;
    const bool hex = name[1] == 'x' || name[1] == 'X';
    std::uint32_t cp = 0;
    const std::string_view digits = name.substr(hex ? 2 : 1);
    if (digits.empty() || digits.size() > 6) return false;
    for (char c : digits) {
        int value;
        if (is_digit(c))
            value = c - '0';
        else if (hex && c >= 'a' && c <= 'f')
            value = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F')
            value = c - 'A' + 10;
        else
            return false;
        cp = cp * (hex ? 16 : 10) + static_cast<std::uint32_t>(value);
    }
    if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    if (cp < 0x20 || cp == 0x2003 || cp == 0xA0)
        out += ' ';
    else
        append_utf8(out, cp);
    return true;
}

// Tags that only mark a run of text: removing them must not split the word they sit in.
bool is_inline_tag(std::string_view tag) {
    static constexpr std::array<std::string_view, 14> inline_tags = {
        "u", "mark", "span", "s", "b", "i", "em", "strong", "sub", "sup", "code", "a", "del", "strike"};
    std::size_t start = tag.size() > 1 && tag[1] == '/' ? 2 : 1;
    std::size_t end = start;
    while (end < tag.size() && (is_letter(tag[end]) || is_digit(tag[end]))) ++end;
    std::string name(tag.substr(start, end - start));
    for (char& c : name)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    for (const auto inline_tag : inline_tags)
        if (name == inline_tag) return true;
    return false;
}

// The length of the HTML tag at the start of s ("<…>", quotes respected), or 0 when s does
// not start with one.
std::size_t tag_length(std::string_view s) {
    if (s.size() < 3 || s[0] != '<' || !(is_letter(s[1]) || s[1] == '/' || s[1] == '!' || s[1] == '?')) return 0;
    char quote = 0;
    for (std::size_t i = 1; i < s.size(); ++i) {
        const char c = s[i];
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            return i + 1;
        }
    }
    return 0;
}

// The length of an autolink "<scheme:…>" at the start of s, or 0.
std::size_t autolink_length(std::string_view s) {
    if (s.size() < 4 || s[0] != '<' || !is_letter(s[1])) return 0;
    std::size_t i = 1;
    while (i < s.size() && (is_letter(s[i]) || is_digit(s[i]) || s[i] == '+' || s[i] == '.' || s[i] == '-')) ++i;
    if (i >= s.size() || s[i] != ':' || i < 3) return 0;
    for (; i < s.size(); ++i) {
        if (s[i] == '>') return i + 1;
        if (is_space(s[i]) || s[i] == '<') return 0;
    }
    return 0;
}

// The length of a link destination "(…)" at the start of s, brackets balanced and escapes
// skipped, or 0.
std::size_t destination_length(std::string_view s) {
    if (s.empty() || s[0] != '(') return 0;
    int depth = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\') {
            ++i;
        } else if (s[i] == '(') {
            ++depth;
        } else if (s[i] == ')' && --depth == 0) {
            return i + 1;
        }
    }
    return 0;
}

// Adds text to out with runs of white space as one space.
void append_text(std::string& out, std::string_view text) {
    for (char c : text) {
        if (is_space(c) || c == '\r') {
            if (!out.empty() && out.back() != ' ' && out.back() != '\n') out += ' ';
        } else {
            out += c;
        }
    }
}

// The words of one line's inline content.
void append_inline(std::string& out, std::string_view s) {
    std::string text;
    for (std::size_t i = 0; i < s.size();) {
        const char c = s[i];
        const std::string_view rest = s.substr(i);
        if (c == '\\' && i + 1 < s.size() && is_ascii_punct(s[i + 1])) {
            text += s[i + 1];
            i += 2;
        } else if (c == ']') {
            i += 1 + destination_length(rest.substr(1));
        } else if (c == '[' || c == '*' || c == '~' || c == '`' || (c == '!' && rest.starts_with("!["))) {
            ++i;
        } else if (c == '|') {
            text += ' ';
            ++i;
        } else if (c == '<') {
            if (const std::size_t link = autolink_length(rest)) {
                text += rest.substr(1, link - 2);
                i += link;
            } else if (const std::size_t tag = tag_length(rest)) {
                if (!is_inline_tag(rest.substr(0, tag))) text += ' ';
                i += tag;
            } else {
                text += c;
                ++i;
            }
        } else if (c == '&') {
            const std::size_t end = rest.find(';');
            if (end != std::string_view::npos && end > 1 && end <= 10 && decode_entity(rest.substr(1, end - 1), text)) {
                i += end + 1;
            } else {
                text += c;
                ++i;
            }
        } else {
            text += c;
            ++i;
        }
    }
    append_text(out, without_match_marks(text));
}

// A thematic break ("---") or a table's separator row ("| --- | :-: |").
bool is_rule_or_separator(std::string_view line) {
    std::size_t marks = 0;
    for (char c : line) {
        if (c == '-' || c == '*' || c == '_') {
            ++marks;
        } else if (c != '|' && c != ':' && !is_space(c)) {
            return false;
        }
    }
    return marks >= 3;
}

// Removes quote markers, list markers, task boxes and heading marks from the line's start.
std::string_view strip_block_marks(std::string_view t) {
    for (;;) {
        t = trim_left(t);
        if (t.starts_with('>')) {
            t.remove_prefix(1);
            continue;
        }
        if (t.starts_with("- ") || t.starts_with("* ") || t.starts_with("+ ")) {
            t.remove_prefix(2);
            continue;
        }
        std::size_t digits = 0;
        while (digits < t.size() && digits < 9 && is_digit(t[digits])) ++digits;
        if (digits > 0 && t.size() > digits + 1 && (t[digits] == '.' || t[digits] == ')') && t[digits + 1] == ' ') {
            t.remove_prefix(digits + 2);
            continue;
        }
        if (t.size() >= 3 && t[0] == '[' && t[2] == ']' && (t[1] == ' ' || t[1] == 'x' || t[1] == 'X') &&
            (t.size() == 3 || t[3] == ' ')) {
            t.remove_prefix(3);
            continue;
        }
        break;
    }
    std::size_t hashes = 0;
    while (hashes < t.size() && t[hashes] == '#') ++hashes;
    if (hashes >= 1 && hashes <= 6 && (hashes == t.size() || t[hashes] == ' ')) t.remove_prefix(hashes);
    return t;
}

void end_line(std::string& out) {
    while (!out.empty() && out.back() == ' ') out.pop_back();
    if (!out.empty() && out.back() != '\n') out += '\n';
}

}  // namespace

std::string without_match_marks(std::string_view text) {
    // Byte by byte, dropping a mark as soon as the output ends with one: stray bytes on both
    // sides of a removed mark can join into a new one, which goes as well.
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        out += c;
        static_assert(kMatchStart.size() == kMatchEnd.size());
        if (out.ends_with(kMatchStart) || out.ends_with(kMatchEnd)) out.resize(out.size() - kMatchStart.size());
    }
    return out;
}

std::string body_words(std::string_view markdown) {
    std::string out;
    std::string fence;        // the marker run of the open code block, when one is open
    bool skip_block = false;  // the open block is a diagram: its JSON holds no words
    while (!markdown.empty()) {
        const std::size_t end = std::min(markdown.find('\n'), markdown.size());
        std::string_view line = markdown.substr(0, end);
        markdown.remove_prefix(std::min(end + 1, markdown.size()));
        if (line.ends_with('\r')) line.remove_suffix(1);
        const std::string_view t = trim_left(line);

        if (!fence.empty()) {
            if (t.starts_with(fence) && trim_left(t.substr(fence.size())).empty()) {
                fence.clear();
            } else if (!skip_block) {
                append_text(out, without_match_marks(line));
                end_line(out);
            }
            continue;
        }
        if (t.starts_with("```") || t.starts_with("~~~")) {
            std::size_t run = 0;
            while (run < t.size() && t[run] == t[0]) ++run;
            fence = std::string(t.substr(0, run));
            std::string_view info = trim_left(t.substr(run));
            while (!info.empty() && is_space(info.back())) info.remove_suffix(1);
            skip_block = info == "diagram";
            continue;
        }
        if (is_rule_or_separator(t)) continue;
        append_inline(out, strip_block_marks(t));
        end_line(out);
    }
    if (!out.empty() && out.back() == '\n') out.pop_back();
    // Each piece is free of marks, but stray bytes at the end of one and the start of the next
    // (around dropped markup) can join into a mark.
    if (out.find(kMatchStart) != std::string::npos || out.find(kMatchEnd) != std::string::npos)
        out = without_match_marks(out);
    return out;
}

}  // namespace duzarer
