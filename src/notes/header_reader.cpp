/*
 * Turns a note's YAML header into a Frontmatter in one of two ways. read_header first tries
 * read_written_header, a line reader that accepts only headers shaped the way this system writes
 * them and returns nothing as soon as it is unsure. In that case the same text goes to
 * read_yaml_document. That path refuses deep bracket nesting, loads exactly one document through
 * the YamlParser and YamlDocument wrappers, and lets HeaderReader convert each known key. Every
 * error is an AppError::yaml whose line numbers are shifted by first_line, so they point into the
 * whole file.
 */
#include "notes/header_reader.h"

#include <yaml.h>

#include <array>
#include <charconv>
#include <cstdint>
#include <limits>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "core/app_error.h"
#include "core/unicode.h"

namespace duzarer {
namespace {

// ---------------------------------------------------------------------------------------
// Reading the header with libyaml

class YamlDocument {
public:
    YamlDocument() = default;
    // mark_loaded is called only after a successful yaml_parser_load, so the destructor frees only
    // a document that libyaml has filled.
    ~YamlDocument() {
        if (loaded_) yaml_document_delete(&doc_);
    }
    YamlDocument(const YamlDocument&) = delete;
    YamlDocument& operator=(const YamlDocument&) = delete;

    yaml_document_t* get() { return &doc_; }
    void mark_loaded() { loaded_ = true; }
    yaml_node_t* root() { return yaml_document_get_root_node(&doc_); }
    yaml_node_t* node(int id) { return yaml_document_get_node(&doc_, id); }

private:
    yaml_document_t doc_{};
    bool loaded_ = false;
};

class YamlParser {
public:
    explicit YamlParser(std::string_view text) {
        if (!yaml_parser_initialize(&parser_)) throw AppError::yaml("the YAML reader could not start");
        // libyaml reads the bytes of text in place, so the caller's text must outlive this parser.
        yaml_parser_set_input_string(&parser_, reinterpret_cast<const unsigned char*>(text.data()), text.size());
    }
    ~YamlParser() { yaml_parser_delete(&parser_); }
    YamlParser(const YamlParser&) = delete;
    YamlParser& operator=(const YamlParser&) = delete;

    yaml_parser_t* get() { return &parser_; }

private:
    yaml_parser_t parser_{};
};

// Line numbers in messages count lines of the file, not of the header.
struct Where {
    std::size_t first_line;  // file line of the header's first line, 1-based
    std::string at(const yaml_mark_t& mark) const {
        return " at line " + std::to_string(first_line + mark.line) + " column " + std::to_string(mark.column + 1);
    }
};

std::string reader_message(const yaml_parser_t& parser, const Where& where) {
    // Without a problem string there is no position to report, so only a generic sentence is
    // returned.
    if (!parser.problem) return "the header could not be read";
    std::string message = parser.problem + where.at(parser.problem_mark);
    if (parser.context) message += ", " + std::string(parser.context) + where.at(parser.context_mark);
    return message;
}

std::string_view scalar_text(const yaml_node_t& node) {
    return {reinterpret_cast<const char*>(node.data.scalar.value), node.data.scalar.length};
}

bool is_plain(const yaml_node_t& node) { return node.data.scalar.style == YAML_PLAIN_SCALAR_STYLE; }

// An empty value, "~" or "null" written plainly: the key counts as not given.
bool is_null(const yaml_node_t& node) {
    // Only plain scalars count as null: a quoted 'null' or "" stays the text it spells.
    if (node.type != YAML_SCALAR_NODE || !is_plain(node)) return false;
    const auto v = scalar_text(node);
    return v.empty() || v == "~" || v == "null" || v == "Null" || v == "NULL";
}

std::string describe(const yaml_node_t& node) {
    switch (node.type) {
        case YAML_SCALAR_NODE:
            return "'" + std::string(scalar_text(node)) + "'";
        case YAML_SEQUENCE_NODE:
            return "a sequence";
        case YAML_MAPPING_NODE:
            return "a mapping";
        default:
            return "nothing";
    }
}

class HeaderReader {
public:
    HeaderReader(YamlDocument& doc, Where where) : doc_(doc), where_(where) {}

    Frontmatter read(yaml_node_t& root) {
        // A header of a single scalar or list, such as "hello", is refused here, and the message
        // names what was found.
        if (root.type != YAML_MAPPING_NODE)
            throw AppError::yaml("the header must be a mapping of keys to values, found " + describe(root) +
                                 where_.at(root.start_mark));
        Frontmatter f;
        std::set<std::string, std::less<>> seen;
        // Pairs are walked in document order. Keys that are not scalars are skipped.
        for (auto* pair = root.data.mapping.pairs.start; pair < root.data.mapping.pairs.top; ++pair) {
            yaml_node_t* key = doc_.node(pair->key);
            yaml_node_t* value = doc_.node(pair->value);
            if (!key || !value || key->type != YAML_SCALAR_NODE) continue;  // not one of ours
            const std::string name(scalar_text(*key));
            // The duplicate check covers every scalar key, including unknown ones, so two
            // "colour:" entries also throw.
            if (!seen.insert(name).second)
                throw AppError::yaml("duplicate entry with key \"" + name + "\"" + where_.at(key->start_mark));
            read_field(f, name, *value);
        }
        return f;
    }

private:
    // Keys not listed here are ignored without error, and the fields they would set keep their
    // defaults.
    void read_field(Frontmatter& f, const std::string& key, const yaml_node_t& v) {
        if (key == "id")
            text(key, v, f.id);
        else if (key == "title")
            text(key, v, f.title);
        else if (key == "subject")
            text(key, v, f.subject);
        else if (key == "tags")
            text_list(key, v, f.tags);
        else if (key == "kind")
            text(key, v, f.kind);
        else if (key == "folder")
            text(key, v, f.folder);
        else if (key == "language")
            text(key, v, f.language);
        else if (key == "font")
            text(key, v, f.font);
        else if (key == "favorite")
            boolean(key, v, f.favorite);
        else if (key == "pinned")
            boolean(key, v, f.pinned);
        else if (key == "position")
            integer(key, v, f.position);
        else if (key == "wrap")
            boolean(key, v, f.wrap);
        else if (key == "preview")
            boolean(key, v, f.preview);
        else if (key == "sidebar")
            text(key, v, f.sidebar);
        else if (key == "cursor")
            integer(key, v, f.cursor);
        else if (key == "lastPage")
            text(key, v, f.last_page);
        else if (key == "createdAt")
            text(key, v, f.created_at);
        else if (key == "updatedAt")
            text(key, v, f.updated_at);
    }

    [[noreturn]] void wrong_type(const std::string& key, const yaml_node_t& v, const char* expected) const {
        throw AppError::yaml(key + ": expected " + expected + ", found " + describe(v) + where_.at(v.start_mark));
    }

    // Any scalar is taken as the text it spells (123 and true included).
    void text(const std::string& key, const yaml_node_t& v, std::string& out) const {
        if (is_null(v)) return;
        // Quoted and plain scalars both pass, so "title: 123" gives the text "123".
        if (v.type != YAML_SCALAR_NODE) wrong_type(key, v, "a text");
        out = std::string(scalar_text(v));
    }

    void text_list(const std::string& key, const yaml_node_t& v, std::vector<std::string>& out) const {
        if (is_null(v)) return;
        if (v.type != YAML_SEQUENCE_NODE) wrong_type(key, v, "a list of texts");
        for (auto* item = v.data.sequence.items.start; item < v.data.sequence.items.top; ++item) {
            const yaml_node_t* element = doc_.node(*item);
            // When an item's node is missing, the error is reported at the list's own position.
            if (!element || element->type != YAML_SCALAR_NODE) wrong_type(key, element ? *element : v, "a text");
            // A null item becomes an empty string, so "tags: [a, ~]" gives "a" and "".
            out.emplace_back(is_null(*element) ? std::string_view() : scalar_text(*element));
        }
    }

    void boolean(const std::string& key, const yaml_node_t& v, bool& out) const {
        if (is_null(v)) return;
        // Only plain, lowercase true or false are accepted. "True", "yes" and a quoted "true" all
        // throw.
        if (v.type == YAML_SCALAR_NODE && is_plain(v)) {
            const auto s = scalar_text(v);
            if (s == "true") return void(out = true);
            if (s == "false") return void(out = false);
        }
        wrong_type(key, v, "true or false");
    }

    // Plain decimal only, with an optional sign; out-of-range values are refused.
    template <typename Int>
    void integer(const std::string& key, const yaml_node_t& v, Int& out) const {
        if (is_null(v)) return;
        const char* expected = std::is_signed_v<Int> ? "a whole number" : "a whole number of zero or more";
        if (v.type != YAML_SCALAR_NODE || !is_plain(v)) wrong_type(key, v, expected);
        std::string_view s = scalar_text(v);
        const bool plus = s.starts_with('+');
        if (plus) s.remove_prefix(1);
        const bool digit_first = !s.empty() && s.front() >= '0' && s.front() <= '9';
        // from_chars rejects a leading '+', so it is removed first and a digit must follow it.
        // "+-5" is refused here instead of reading as -5. For unsigned fields a leading '-' fails
        // the digit check.
        if (s.empty() || ((plus || !std::is_signed_v<Int>)&&!digit_first)) wrong_type(key, v, expected);
        Int value{};
        const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
        // Overflow gets its own message, so "999999999999999999999" is reported as out of range,
        // not as the wrong type.
        if (ec == std::errc::result_out_of_range)
            throw AppError::yaml(key + ": the number " + describe(v) + " is out of range" + where_.at(v.start_mark));
        // Leftover characters such as "12abc" or "1.5" make the value a wrong type.
        if (ec != std::errc() || end != s.data() + s.size()) wrong_type(key, v, expected);
        out = value;
    }

    YamlDocument& doc_;
    Where where_;
};

// The YAML reader's time grows with the square of the flow nesting depth, so a hostile
// header of nested brackets could stall a rebuild for minutes. Real headers nest one level
// at most; deeper than this is refused before reading. Brackets inside quoted values and
// comments do not count.
constexpr int kMaxNesting = 64;

// The check runs over raw text before libyaml sees it. It follows quotes and comments only well
// enough to skip brackets inside them, and reports the file line of the first bracket past the
// limit.
void check_nesting(std::string_view yaml, const Where& where) {
    int depth = 0;
    std::size_t line = 0;
    char quote = 0;
    char previous = '\n';
    for (std::size_t i = 0; i < yaml.size(); ++i) {
        const char c = yaml[i];
        if (c == '\n') ++line;
        if (quote == '\'') {
            // Inside single quotes, two quotes stand for one and do not close the value.
            if (c == '\'' && i + 1 < yaml.size() && yaml[i + 1] == '\'')
                ++i;  // an escaped quote
            else if (c == '\'')
                quote = 0;
        } else if (quote == '"') {
            // Inside double quotes a backslash skips the next character, so \" does not close the
            // value.
            if (c == '\\')
                ++i;
            else if (c == '"')
                quote = 0;
        } else if ((c == '\'' || c == '"') && std::string_view(" \t\n[{,:-").find(previous) != std::string_view::npos) {
            quote = c;
        } else if (c == '#' && (previous == ' ' || previous == '\t' || previous == '\n')) {
            while (i + 1 < yaml.size() && yaml[i + 1] != '\n') ++i;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxNesting)
                throw AppError::yaml("the header nests brackets more than " + std::to_string(kMaxNesting) +
                                     " deep at line " + std::to_string(where.first_line + line));
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
        previous = c;
    }
}

Frontmatter read_yaml_document(std::string_view yaml, std::size_t first_line) {
    const Where where{first_line};
    // The nesting check comes before the parser is created, because the parse itself is the slow
    // step it guards against.
    check_nesting(yaml, where);
    YamlParser parser(yaml);
    YamlDocument doc;
    if (!yaml_parser_load(parser.get(), doc.get())) throw AppError::yaml(reader_message(*parser.get(), where));
    doc.mark_loaded();
    yaml_node_t* root = doc.root();
    // A header of comments or blank lines has no root node, and every field keeps its default.
    if (!root) return {};  // comments only: nothing given

    YamlDocument extra;
    // A second load from the same parser either reaches the end of the stream (no root) or finds
    // another document after a "---", which is refused.
    if (!yaml_parser_load(parser.get(), extra.get())) throw AppError::yaml(reader_message(*parser.get(), where));
    extra.mark_loaded();
    if (yaml_node_t* second = extra.root())
        throw AppError::yaml("the header must be a single YAML document" + where.at(second->start_mark));

    return HeaderReader(doc, where).read(*root);
}

// ---------------------------------------------------------------------------------------
// Reading headers as this system writes them, line by line

// Bytes that libyaml reads differently from plain text, or refuses: every control
// character (tab and carriage return included), the C1 controls, the byte order mark,
// U+FFFE, U+FFFF and the two Unicode line breaks U+2028 and U+2029. Invalid UTF-8 too.
bool only_ordinary_characters(std::string_view yaml) {
    // Printable ASCII and line feeds pass. Every other ASCII byte fails. Lead bytes of multi-byte
    // sequences are checked only for the listed characters, and the final is_valid_utf8 catches
    // malformed sequences.
    const std::size_t n = yaml.size();
    for (std::size_t i = 0; i < n; ++i) {
        const auto c = static_cast<unsigned char>(yaml[i]);
        if (c >= 0x20 && c < 0x7F) continue;
        if (c == '\n') continue;
        if (c < 0x80) return false;
        const auto next = [&](std::size_t k) { return i + k < n ? static_cast<unsigned char>(yaml[i + k]) : 0; };
        // C2 followed by 80–9F encodes U+0080–U+009F, the C1 controls. next returns 0 past the
        // end, so a lone trailing C2 also fails.
        if (c == 0xC2 && next(1) <= 0x9F) return false;
        if (c == 0xE2 && next(1) == 0x80 && (next(2) == 0xA8 || next(2) == 0xA9)) return false;
        // EF BB BF is the byte order mark. EF BF BE and EF BF BF are U+FFFE and U+FFFF.
        if (c == 0xEF && ((next(1) == 0xBB && next(2) == 0xBF) || (next(1) == 0xBF && next(2) >= 0xBE))) return false;
    }
    return is_valid_utf8(yaml);
}

// A one-line scalar as libyaml reads it, or nothing when the line reader is not sure.
struct Scalar {
    // plain views into the header text, while quoted owns the decoded text of a quoted value.
    std::string_view plain;  // set for a plain scalar
    std::string quoted;      // the text of a quoted one
    bool is_plain = false;

    std::string_view text() const { return is_plain ? plain : std::string_view(quoted); }
    // An empty plain value, "~" or "null" reads as not given.
    bool is_null() const {
        return is_plain && (plain.empty() || plain == "~" || plain == "null" || plain == "Null" || plain == "NULL");
    }
};

bool read_single_quoted(std::string_view v, std::string& out) {
    // Starts after the opening quote. Two quotes in a row decode to one.
    for (std::size_t i = 1; i < v.size(); ++i) {
        if (v[i] != '\'') {
            out += v[i];
        } else if (i + 1 < v.size() && v[i + 1] == '\'') {
            out += '\'';
            ++i;
        } else {
            // The closing quote must be the last character, so "'a' b" returns false and goes to
            // libyaml.
            return i + 1 == v.size();  // the closing quote ends the line
        }
    }
    return false;
}

void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The escapes the writer uses, and "\/"; any other escape goes to libyaml.
bool read_double_quoted(std::string_view v, std::string& out) {
    for (std::size_t i = 1; i < v.size(); ++i) {
        const char c = v[i];
        if (c == '"') return i + 1 == v.size();
        if (c != '\\') {
            out += c;
            continue;
        }
        // A backslash as the last character leaves the value unclosed.
        if (++i == v.size()) return false;
        switch (v[i]) {
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case '/': out += '/'; break;
            case 'n': out += '\n'; break;
            case 't': out += '\t'; break;
            case 'r': out += '\r'; break;
            case 'u': {
                unsigned value = 0;
                if (i + 4 >= v.size()) return false;
                const auto [end, ec] = std::from_chars(v.data() + i + 1, v.data() + i + 5, value, 16);
                if (ec != std::errc() || end != v.data() + i + 5) return false;
                if (value >= 0xD800 && value <= 0xDFFF) return false;  // libyaml refuses surrogates
                append_utf8(out, value);
                i += 4;
                break;
            }
            default:
                // Escapes such as \x41 or \0 are not decoded here, so the whole header goes to
                // libyaml.
                return false;
        }
    }
    return false;
}

// A plain scalar that cannot be anything but the text it spells, as this system writes
// them: no indicator first, no ": " or " #", no brackets, nothing to trim.
bool is_simple_plain(std::string_view v) {
    // A leading space or indicator character could change how YAML reads the value. Callers never
    // pass an empty view, so front() is valid.
    if (std::string_view("-?:,[]{}#&*!|>'\"%@` ").find(v.front()) != std::string_view::npos) return false;
    if (v.back() == ' ' || v.back() == ':') return false;
    for (std::size_t i = 1; i < v.size(); ++i) {
        const char c = v[i];
        if (c == '[' || c == ']' || c == '{' || c == '}') return false;
        // "a: b" and "a #b" are refused because YAML would read a mapping or a comment there. "C#"
        // passes, since its '#' does not follow a space.
        if (c == ' ' && (v[i - 1] == ':' || (i + 1 < v.size() && v[i + 1] == '#'))) return false;
    }
    return true;
}

std::optional<Scalar> read_scalar(std::string_view v) {
    Scalar s;
    // An empty value counts as plain so that it reads as null.
    if (v.empty() || is_simple_plain(v)) {
        s.is_plain = true;
        s.plain = v;
        return s;
    }
    if (v.front() == '\'' && read_single_quoted(v, s.quoted)) return s;
    if (v.front() == '"' && read_double_quoted(v, s.quoted)) return s;
    // Anything else, such as a quoted value with trailing text, leaves the decision to libyaml.
    return std::nullopt;
}

// Plain decimal digits, with a minus sign for signed numbers, short enough not to overflow.
template <typename Int>
std::optional<Int> read_integer(std::string_view v) {
    const std::string_view digits = std::is_signed_v<Int> && v.starts_with('-') ? v.substr(1) : v;
    // digits10 is 18 for int64 and 19 for uint64. A 19-digit position or a 20-digit cursor is
    // handed to libyaml, which checks the range itself. Leading zeros pass, so "007" reads as 7.
    if (digits.empty() || digits.size() > std::numeric_limits<Int>::digits10) return std::nullopt;
    if (digits.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
    Int value{};
    // The parse runs over v, not digits, so the minus sign is kept.
    const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), value);
    if (ec != std::errc() || end != v.data() + v.size()) return std::nullopt;
    return value;
}

// Count only sizes kKeyNames and the seen array. The order here must match kKeyNames index for
// index.
enum class Key { Id, Title, Subject, Tags, Kind, Folder, Language, Font, Favorite, Pinned, Position, Wrap, Preview,
                 Sidebar, Cursor, LastPage, CreatedAt, UpdatedAt, Count };

constexpr std::array<std::string_view, static_cast<std::size_t>(Key::Count)> kKeyNames = {
    "id",   "title",    "subject", "tags",    "kind",    "folder", "language", "font",      "favorite",
    "pinned", "position", "wrap",    "preview", "sidebar", "cursor", "lastPage", "createdAt", "updatedAt"};

std::optional<Key> key_named(std::string_view name) {
    if (name.empty()) return std::nullopt;
    for (std::size_t i = 0; i < kKeyNames.size(); ++i)
        if (kKeyNames[i].size() == name.size() && kKeyNames[i].front() == name.front() && kKeyNames[i] == name)
            return static_cast<Key>(i);
    // An unknown key returns nothing, which makes the line reader give up. libyaml then reads the
    // header and ignores that key.
    return std::nullopt;
}

// A null result tells read_value the key is not a text field, so it tries the next kind.
std::string* text_field(Frontmatter& f, Key key) {
    switch (key) {
        case Key::Id: return &f.id;
        case Key::Title: return &f.title;
        case Key::Subject: return &f.subject;
        case Key::Kind: return &f.kind;
        case Key::Folder: return &f.folder;
        case Key::Language: return &f.language;
        case Key::Font: return &f.font;
        case Key::Sidebar: return &f.sidebar;
        case Key::LastPage: return &f.last_page;
        case Key::CreatedAt: return &f.created_at;
        case Key::UpdatedAt: return &f.updated_at;
        default: return nullptr;
    }
}

bool* flag_field(Frontmatter& f, Key key) {
    switch (key) {
        case Key::Favorite: return &f.favorite;
        case Key::Pinned: return &f.pinned;
        case Key::Wrap: return &f.wrap;
        case Key::Preview: return &f.preview;
        default: return nullptr;
    }
}

// Reads one "key: value" into f; false when libyaml has to decide.
bool read_value(Frontmatter& f, Key key, std::string_view value) {
    if (std::string* text = text_field(f, key)) {
        const auto s = read_scalar(value);
        if (!s) return false;
        if (!s->is_null()) text->assign(s->text());
        return true;
    }
    if (bool* flag = flag_field(f, key)) {
        // Only exact "true" or "false" are read here. An empty value means not given. Anything
        // else, such as "yes", goes to libyaml, which gives the detailed error.
        if (value == "true" || value == "false") *flag = value == "true";
        return value == "true" || value == "false" || value.empty();
    }
    if (key == Key::Position || key == Key::Cursor) {
        // An empty value leaves the number unset, the same as a plain null in libyaml.
        if (value.empty()) return true;
        if (key == Key::Position) {
            const auto n = read_integer<std::int64_t>(value);
            if (n) f.position = *n;
            return n.has_value();
        }
        const auto n = read_integer<std::uint64_t>(value);
        if (n) f.cursor = *n;
        return n.has_value();
    }
    // Inline tag lists with items, such as "[a, b]", are left to libyaml. An empty value is
    // accepted because the caller then reads "- item" lines.
    return key == Key::Tags && (value == "[]" || value.empty());
}

}  // namespace

std::optional<Frontmatter> read_written_header(std::string_view yaml) {
    if (!only_ordinary_characters(yaml)) return std::nullopt;
    Frontmatter f;
    std::array<bool, kKeyNames.size()> seen{};
    std::size_t pos = 0;
    const auto next_line = [&] {
        const std::size_t end = yaml.find('\n', pos);
        // The last line may lack a line feed. A trailing line feed ends the loop without an empty
        // line being read.
        const std::string_view line = yaml.substr(pos, end == std::string_view::npos ? end : end - pos);
        pos = end == std::string_view::npos ? yaml.size() : end + 1;
        return line;
    };
    while (pos < yaml.size()) {
        const std::string_view line = next_line();
        const std::size_t colon = line.find(':');
        // Blank lines, comments without a colon, and continuation lines all lack a colon, so the
        // header goes to libyaml.
        if (colon == std::string_view::npos) return std::nullopt;
        const auto key = key_named(line.substr(0, colon));
        // The key is everything before the first colon, so an indented key or a space before the
        // colon is not recognized.
        if (!key || seen[static_cast<std::size_t>(*key)]) return std::nullopt;
        seen[static_cast<std::size_t>(*key)] = true;
        std::string_view value = line.substr(colon + 1);
        if (!value.empty()) {
            // After the colon there must be nothing, or one space and a value. "id:x" and "id: "
            // with nothing after the space fall back.
            if (value.front() != ' ' || value.size() == 1) return std::nullopt;
            value.remove_prefix(1);
        }
        if (!read_value(f, *key, value)) return std::nullopt;
        // "tags:" alone starts a list of "- item" lines.
        while (*key == Key::Tags && value.empty() && yaml.substr(pos).starts_with("- ")) {
            const auto item = read_scalar(next_line().substr(2));
            // "- " with nothing after it is refused, while "- ~" gives an empty tag, the same as
            // the libyaml path.
            if (!item || (item->is_plain && item->plain.empty())) return std::nullopt;
            f.tags.emplace_back(item->is_null() ? std::string_view() : item->text());
        }
    }
    return f;
}

Frontmatter read_header_with_libyaml(std::string_view yaml, std::size_t first_line) {
    // Skips the line reader and always reads with libyaml.
    return read_yaml_document(yaml, first_line);
}

Frontmatter read_header(std::string_view yaml, std::size_t first_line) {
    // The line reader gives the same Frontmatter for the headers it accepts. Any other header,
    // including a faulty one, is read by libyaml, which also writes the error message.
    if (auto f = read_written_header(yaml)) return std::move(*f);
    return read_yaml_document(yaml, first_line);
}

}  // namespace duzarer
