#include "notes/note_format.h"

#include <yaml.h>

#include <charconv>
#include <ctime>
#include <limits>
#include <memory>
#include <set>

#include "core/app_error.h"
#include "core/files.h"
#include "core/random.h"
#include "core/unicode.h"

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

// ---------------------------------------------------------------------------------------
// Reading the header with libyaml

class YamlDocument {
public:
    YamlDocument() = default;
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
        if (root.type != YAML_MAPPING_NODE)
            throw AppError::yaml("the header must be a mapping of keys to values, found " + describe(root) +
                                 where_.at(root.start_mark));
        Frontmatter f;
        std::set<std::string, std::less<>> seen;
        for (auto* pair = root.data.mapping.pairs.start; pair < root.data.mapping.pairs.top; ++pair) {
            yaml_node_t* key = doc_.node(pair->key);
            yaml_node_t* value = doc_.node(pair->value);
            if (!key || !value || key->type != YAML_SCALAR_NODE) continue;  // not one of ours
            const std::string name(scalar_text(*key));
            if (!seen.insert(name).second)
                throw AppError::yaml("duplicate entry with key \"" + name + "\"" + where_.at(key->start_mark));
            read_field(f, name, *value);
        }
        return f;
    }

private:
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
        if (v.type != YAML_SCALAR_NODE) wrong_type(key, v, "a text");
        out = std::string(scalar_text(v));
    }

    void text_list(const std::string& key, const yaml_node_t& v, std::vector<std::string>& out) const {
        if (is_null(v)) return;
        if (v.type != YAML_SEQUENCE_NODE) wrong_type(key, v, "a list of texts");
        for (auto* item = v.data.sequence.items.start; item < v.data.sequence.items.top; ++item) {
            const yaml_node_t* element = doc_.node(*item);
            if (!element || element->type != YAML_SCALAR_NODE) wrong_type(key, element ? *element : v, "a text");
            out.emplace_back(is_null(*element) ? std::string_view() : scalar_text(*element));
        }
    }

    void boolean(const std::string& key, const yaml_node_t& v, bool& out) const {
        if (is_null(v)) return;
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
        if (s.empty() || ((plus || !std::is_signed_v<Int>)&&!digit_first)) wrong_type(key, v, expected);
        Int value{};
        const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
        if (ec == std::errc::result_out_of_range)
            throw AppError::yaml(key + ": the number " + describe(v) + " is out of range" + where_.at(v.start_mark));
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

void check_nesting(std::string_view yaml, const Where& where) {
    int depth = 0;
    std::size_t line = 0;
    char quote = 0;
    char previous = '\n';
    for (std::size_t i = 0; i < yaml.size(); ++i) {
        const char c = yaml[i];
        if (c == '\n') ++line;
        if (quote == '\'') {
            if (c == '\'' && i + 1 < yaml.size() && yaml[i + 1] == '\'')
                ++i;  // an escaped quote
            else if (c == '\'')
                quote = 0;
        } else if (quote == '"') {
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

Frontmatter read_header(std::string_view yaml, std::size_t first_line) {
    const Where where{first_line};
    check_nesting(yaml, where);
    YamlParser parser(yaml);
    YamlDocument doc;
    if (!yaml_parser_load(parser.get(), doc.get())) throw AppError::yaml(reader_message(*parser.get(), where));
    doc.mark_loaded();
    yaml_node_t* root = doc.root();
    if (!root) return {};  // comments only: nothing given

    YamlDocument extra;
    if (!yaml_parser_load(parser.get(), extra.get())) throw AppError::yaml(reader_message(*parser.get(), where));
    extra.mark_loaded();
    if (yaml_node_t* second = extra.root())
        throw AppError::yaml("the header must be a single YAML document" + where.at(second->start_mark));

    return HeaderReader(doc, where).read(*root);
}

// ---------------------------------------------------------------------------------------
// Writing the header

// Code points that a YAML reader would not keep as they are inside a quoted scalar.
bool needs_escape(char32_t c) {
    return c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F) || c == 0x2028 || c == 0x2029 || c == 0xFEFF ||
           c == 0xFFFE || c == 0xFFFF;
}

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
    if (r.size() > 2 && r[0] == '0' && (r[1] == 'x' || r[1] == 'o' || r[1] == 'b'))
        return only(r.substr(2), "0123456789abcdefABCDEF_");
    return r.find_first_of("0123456789") != std::string_view::npos && only(r, "0123456789_.:eE+-");
}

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
        if (c == '\'') out += '\'';
        out += c;
    }
    return out + "'";
}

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
    if (text.starts_with(kBom)) text.remove_prefix(kBom.size());

    const std::string_view opening = line_at(text, 0);
    if (without_line_end(opening) != "---")
        throw AppError::other("Invalid note: missing opening '---' frontmatter delimiter.");

    const std::size_t yaml_start = opening.size();
    std::size_t pos = yaml_start;
    std::string_view closing;
    while (pos < text.size()) {
        const std::string_view line = line_at(text, pos);
        if (without_line_end(line) == "---") {
            closing = line;
            break;
        }
        pos += line.size();
    }
    if (closing.data() == nullptr) throw AppError::other("Invalid note: missing closing '---' frontmatter delimiter.");

    const std::string_view yaml = text.substr(yaml_start, pos - yaml_start);
    std::string_view body = text.substr(pos + closing.size());
    if (body.starts_with("\r\n"))
        body.remove_prefix(2);
    else if (body.starts_with('\n'))
        body.remove_prefix(1);

    Note note;
    note.meta = is_blank(yaml) ? Frontmatter{} : read_header(yaml, 2);
    note.body = std::string(body);
    note.path = path_to_text(path);
    return note;
}

std::string render_note(const Frontmatter& f, std::string_view body) {
    std::string out = "---\n";
    write_text(out, "id", f.id);
    write_text(out, "title", f.title);
    write_text(out, "subject", f.subject);
    if (f.tags.empty()) {
        out += "tags: []\n";
    } else {
        out += "tags:\n";
        for (const auto& tag : f.tags) out.append("- ").append(scalar("tags", tag)).push_back('\n');
    }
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
    if (!body.empty()) out.append("\n").append(body);
    return out;
}

Note read_note_file(const std::filesystem::path& path) {
    const std::string text = read_file(path);
    if (!is_valid_utf8(text)) throw AppError::io("stream did not contain valid UTF-8");
    return parse_note(text, path);
}

std::optional<Note> load_note_if_present(const std::filesystem::path& path) {
    try {
        return read_note_file(path);
    } catch (const AppError&) {
        return std::nullopt;
    } catch (const std::filesystem::filesystem_error&) {
        return std::nullopt;
    }
}

std::string validate_title(std::string_view title) {
    const std::string_view trimmed = trim(title);
    if (trimmed.empty()) throw AppError::validation("Title is required.");
    if (trimmed.find_first_of("#$") != std::string_view::npos)
        throw AppError::validation("Title cannot contain the characters '#' or '$'.");
    return std::string(trimmed);
}

std::string new_note_id() { return new_uuid_v4(); }

std::string now_timestamp() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return buffer;
}

std::filesystem::path note_file_path(const std::filesystem::path& notes_dir, std::string_view id) {
    return notes_dir / (std::string(id) + ".md");
}

void check_note_id(std::string_view id) {
    if (id.find('/') != std::string_view::npos || id.find('\0') != std::string_view::npos)
        throw AppError::validation("A note id cannot contain '/' or NUL characters.");
}

}  // namespace duzarer
