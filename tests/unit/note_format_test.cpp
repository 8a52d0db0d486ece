/*
 * Tests the note file format end to end: parse_note splits the "---" frontmatter from the body and
 * reads each header field, render_note writes a Frontmatter back, and a written file must parse to
 * the same fields. Headers reach one of two readers: read_written_header handles only the exact
 * shape the writer produces and returns nothing for anything else, and read_header_with_libyaml
 * handles the rest. Random and hand-picked headers check that the two readers never disagree.
 * Further tests cover title validation, ids and timestamps, reading files, and JSON text that must
 * match the Json library's output byte for byte.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <random>
#include <regex>

#include "core/app_error.h"
#include "notes/header_reader.h"
#include "notes/note.h"
#include "notes/note_format.h"
#include "notes/note_ops.h"
#include "support/temp_dir.h"

namespace duzarer::testing {
namespace {

// The error text a parse fails with, or "" when it succeeds.
std::string parse_error(std::string_view text) {
    // parse_note throws AppError on a bad note, so a test can compare the exact message or "" for
    // success; the path argument plays no part in these messages.
    try {
        parse_note(text, "/n/x.md");
        return "";
    } catch (const AppError& e) {
        return e.text();
    }
}

// The two delimiter messages are compared in full, so a wording change in the parser must be made
// here too.
constexpr const char* kMissingOpening = "Invalid note: missing opening '---' frontmatter delimiter.";
constexpr const char* kMissingClosing = "Invalid note: missing closing '---' frontmatter delimiter.";

TEST(ParseNote, DelimiterRules) {
    struct Case {
        std::string text;
        std::string error;
    };
    // The opening "---" must start the text and end its line, with no space on either side; the
    // closing one must also be alone on its line, though a missing final newline or a trailing CR
    // before it is accepted.
    const Case cases[] = {
        {"", kMissingOpening},
        {"--- \nid: a\n---\n", kMissingOpening},
        {" ---\nid: a\n---\n", kMissingOpening},
        {"title: x\n", kMissingOpening},
        {"---", kMissingClosing},
        {"---\n", kMissingClosing},
        {"---\nid: a\ntitle: b\n", kMissingClosing},
        {"---\nid: a\n--- \n", kMissingClosing},
        {"---\n---\n", ""},
        {"---\r\n---\r\n", ""},
        {"---\r\r\n---", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // SCOPED_TRACE prints the failing input, since every case runs through the same assertion.
        EXPECT_EQ(parse_error(c.text), c.error);
    }
}

// Shows the defaults Frontmatter starts with: empty texts except the title "Untitled", language
// "en" and font "Inter", with false flags and zero numbers.
TEST(ParseNote, EmptyHeaderGivesEveryDefault) {
    const Note note = parse_note("---\n---\n", "/notes/a.md");
    EXPECT_EQ(note.meta.id, "");
    EXPECT_EQ(note.meta.title, "Untitled");
    EXPECT_EQ(note.meta.language, "en");
    EXPECT_EQ(note.meta.font, "Inter");
    EXPECT_TRUE(note.meta.tags.empty());
    EXPECT_FALSE(note.meta.favorite);
    EXPECT_EQ(note.meta.position, 0);
    EXPECT_EQ(note.meta.cursor, 0u);
    EXPECT_EQ(note.body, "");
    EXPECT_EQ(note.path, "/notes/a.md");
    // Blank and comment-only headers too; null-like values leave the default in place.
    EXPECT_EQ(parse_note("---\n  \n\t\n---\nbody", "p").meta.title, "Untitled");
    EXPECT_EQ(parse_note("---\n# nothing here\n---\n", "p").meta.font, "Inter");
    // An empty value, "~" and "null" all count as absent, so the field keeps its default and does
    // not become an empty text.
    const Note nulls = parse_note("---\ntitle:\nfont: ~\nlanguage: null\ntags:\nfavorite:\ncursor: ~\n---\n", "p");
    EXPECT_EQ(nulls.meta.title, "Untitled");
    EXPECT_EQ(nulls.meta.font, "Inter");
    EXPECT_EQ(nulls.meta.language, "en");
    EXPECT_TRUE(nulls.meta.tags.empty());
}

TEST(ParseNote, BodyRules) {
    // The body starts after the closing line's own newline, and one more blank line after that is
    // dropped. For "---\n\n\nText\n\n" only the first "\n" goes, which leaves "\nText\n\n".
    EXPECT_EQ(parse_note("---\nid: a\n---", "p").body, "");
    EXPECT_EQ(parse_note("---\nid: a\n---\n", "p").body, "");
    EXPECT_EQ(parse_note("---\nid: a\n---\nText", "p").body, "Text");
    EXPECT_EQ(parse_note("---\nid: a\n---\n\nText\n", "p").body, "Text\n");
    EXPECT_EQ(parse_note("---\nid: a\n---\n\n\nText\n\n", "p").body, "\nText\n\n");
    // A closing "---" later in the body is the body's own.
    EXPECT_EQ(parse_note("---\nid: a\n---\n\nA\n---\nB", "p").body, "A\n---\nB");
}

TEST(ParseNote, ByteOrderMarkAndCarriageReturns) {
    const std::string plain = "---\nid: a\ntitle: Hello\ntags:\n- x\n---\n\nLine 1\nLine 2\n";
    const Note lf = parse_note(plain, "p");
    // The file starts with a byte order mark ahead of the opening "---". It is skipped, and the
    // result must match the plain parse field for field.
    const Note bom = parse_note("\xEF\xBB\xBF" + plain, "p");
    EXPECT_EQ(bom.meta.title, "Hello");
    EXPECT_EQ(bom.body, lf.body);

    // Every line ends in "\r\n". The delimiters and header lines still parse, and the blank
    // separator line is dropped like a plain "\n".
    const Note crlf =
        parse_note("---\r\nid: a\r\ntitle: Hello\r\ntags:\r\n- x\r\n---\r\n\r\nLine 1\r\nLine 2\r\n", "p");
    EXPECT_EQ(crlf.meta.id, "a");
    EXPECT_EQ(crlf.meta.title, "Hello");
    EXPECT_EQ(crlf.meta.tags, std::vector<std::string>{"x"});
    EXPECT_EQ(crlf.body, "Line 1\r\nLine 2\r\n");  // inner carriage returns stay
}

TEST(ParseNote, ReadsEveryFieldAndIgnoresUnknownKeys) {
    // This header sets every known field plus two unknown keys, "pinned"-style flags both true,
    // and a cursor of 2^64-1. It checks that unknown keys are skipped without error and that the
    // largest uint64 reads exactly.
    const Note note = parse_note(
        "---\nid: n1\ntitle: 'Week 3'\nsubject: \"Physics\"\ntags: [a, 'b c']\nkind: folder\nfolder: nb\n"
        "language: de\nfont: Lora\nfavorite: true\npinned: true\nposition: -4\nwrap: true\npreview: false\n"
        "sidebar: outline\ncursor: 18446744073709551615\nlastPage: p9\ncolor: red\n"
        "createdAt: 2025-03-01T09:30:05Z\nupdatedAt: 2025-03-02T18:04:11Z\n---\n",
        "p");
    const Frontmatter& f = note.meta;
    EXPECT_EQ(f.id, "n1");
    EXPECT_EQ(f.title, "Week 3");
    EXPECT_EQ(f.subject, "Physics");
    EXPECT_EQ(f.tags, (std::vector<std::string>{"a", "b c"}));
    EXPECT_EQ(f.kind, "folder");
    EXPECT_EQ(f.folder, "nb");
    EXPECT_EQ(f.language, "de");
    EXPECT_EQ(f.font, "Lora");
    EXPECT_TRUE(f.favorite);
    EXPECT_TRUE(f.pinned);
    EXPECT_EQ(f.position, -4);
    EXPECT_TRUE(f.wrap);
    EXPECT_FALSE(f.preview);
    EXPECT_EQ(f.sidebar, "outline");
    EXPECT_EQ(f.cursor, 18446744073709551615u);
    EXPECT_EQ(f.last_page, "p9");
    EXPECT_EQ(f.created_at, "2025-03-01T09:30:05Z");
    EXPECT_EQ(f.updated_at, "2025-03-02T18:04:11Z");
    // Plain scalars of other types are taken as the text they spell.
    EXPECT_EQ(parse_note("---\ntitle: 123\nsubject: true\n---\n", "p").meta.title, "123");
    // "017" stays the text "017". No octal or number reading happens, so no leading zero is lost.
    EXPECT_EQ(parse_note("---\ntitle: 017\n---\n", "p").meta.title, "017");
}

TEST(ParseNote, RefusesMalformedHeadersWithTheReadersMessage) {
    struct Case {
        const char* header;
        const char* fragment;  // part of the message after "Note format error: "
    };
    const Case cases[] = {
        {"title: a\ntitle: b\n", "duplicate entry with key \"title\" at line 3 column 1"},
        {"color: a\ncolor: b\n", "duplicate entry with key \"color\""},
        {"- a\n- b\n", "the header must be a mapping"},
        {"just text\n", "the header must be a mapping"},
        {"title: [a, b]\n", "title: expected a text, found a sequence at line 2 column 8"},
        {"subject: {a: 1}\n", "subject: expected a text, found a mapping"},
        {"tags: exam\n", "tags: expected a list of texts"},
        {"tags:\n- [x]\n", "tags: expected a text"},
        {"favorite: yes\n", "favorite: expected true or false, found 'yes'"},
        {"favorite: 'true'\n", "favorite: expected true or false"},
        {"wrap: 1\n", "wrap: expected true or false"},
        {"position: 1.5\n", "position: expected a whole number"},
        {"position: '3'\n", "position: expected a whole number"},
        {"position: 0x10\n", "position: expected a whole number"},
        {"position: +-3\n", "position: expected a whole number"},
        {"position: 9223372036854775808\n", "position: the number '9223372036854775808' is out of range"},
        {"cursor: -1\n", "cursor: expected a whole number of zero or more"},
        {"cursor: 18446744073709551616\n", "out of range"},
        {"title: 'unclosed\n", "found unexpected end of stream"},
        {"title: a\n  b: c\n", "mapping values are not allowed in this context at line 3"},
        {"title: a\n--- \ntitle: b\n", "single YAML document"},
        {"title: *nothing\n", "found undefined alias"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.header);
        const std::string error = parse_error(std::string("---\n") + c.header + "---\n");
        EXPECT_TRUE(error.starts_with("Note format error: ")) << error;
        EXPECT_NE(error.find(c.fragment), std::string::npos) << error;
    }
    // Numbers at the edges of their types are accepted.
    EXPECT_EQ(parse_note("---\nposition: -9223372036854775808\n---\n", "p").meta.position, INT64_MIN);
    EXPECT_EQ(parse_note("---\nposition: +7\n---\n", "p").meta.position, 7);
}

TEST(ParseNote, HostileHeadersFailCleanly) {
    // Deep nesting is refused at once (the reader would take minutes), but brackets in
    // quoted values and comments are only text.
    const std::string deep = "title: " + std::string(100000, '[') + std::string(100000, ']') + "\n";
    EXPECT_EQ(parse_error("---\nid: a\n" + deep + "---\n"),
              "Note format error: the header nests brackets more than 64 deep at line 3");
    const std::string brackets(500, '[');
    // The 500 brackets in the single-quoted title, in the double-quoted subject and in the
    // trailing comment must not count toward the nesting limit.
    const Note quoted =
        parse_note("---\ntitle: '" + brackets + "'\nsubject: \"it's " + brackets + "\" # " + brackets + "\n---\n", "p");
    EXPECT_EQ(quoted.meta.title, brackets);
    EXPECT_EQ(quoted.meta.subject, "it's " + brackets);
    // Aliases are shared, never expanded, so a "billion laughs" header costs nothing.
    std::string laughs = "a: &a [x, x, x, x, x, x, x, x]\n";
    // Anchors b to k each hold three aliases of the one before. Fully expanded, k would be 8 ×
    // 3^10 = 472392 scalars.
    for (char c = 'b'; c <= 'k'; ++c)
        laughs +=
            std::string(1, c) + ": &" + c + " [*" + char(c - 1) + ", *" + char(c - 1) + ", *" + char(c - 1) + "]\n";
    // The keys a to k are unknown and ignored, so only the title is used.
    EXPECT_EQ(parse_note("---\n" + laughs + "title: ok\n---\n", "p").meta.title, "ok");
    // tags gets the aliased sequence k, whose items are themselves sequences, so the first item
    // fails the "list of texts" check.
    EXPECT_TRUE(parse_error("---\n" + laughs + "tags: *k\n---\n")
                    .starts_with("Note format error: tags: expected a text, found a sequence"));
}

// Puts the same text in every text field and twice in tags, around "plain". This checks that
// duplicate tags and their order survive a round trip.
Frontmatter tricky_frontmatter(const std::string& text) {
    Frontmatter f;
    f.id = text;
    f.title = text;
    f.subject = text;
    f.tags = {text, "plain", text};
    f.kind = text;
    f.folder = text;
    f.language = text;
    f.font = text;
    f.sidebar = text;
    f.last_page = text;
    f.created_at = text;
    f.updated_at = text;
    return f;
}

// Texts that a YAML writer can easily get wrong.
const std::vector<std::string>& tricky_texts() {
    // This is a function-local static, built once and shared by every test that loops over it.
    static const std::vector<std::string> texts = {
        "",
        " ",
        "  lead",
        "trail  ",
        "true",
        "false",
        "yes",
        "No",
        "on",
        "123",
        "-5",
        "1.5e3",
        "0x1F",
        "017",
        ".inf",
        "null",
        "Null",
        "~",
        "#x",
        "x #y",
        "- x",
        "-",
        "--",
        "---",
        "...",
        "? q",
        "a: b",
        "a:",
        ":a",
        "'",
        "''",
        "\"",
        "it's \"quoted\"",
        "line\nbreak",
        "\n",
        "trailing\n",
        "tab\there",
        "\ttab",
        "cr\rlf",
        "back\\slash",
        "{a}",
        "[a]",
        "a, b",
        "&anchor",
        "*alias",
        "!tag",
        "|",
        ">",
        "%",
        "@",
        "`",
        "caf\xC3\xA9",
        "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E",
        "\xF0\x9F\x98\x80 emoji \xF0\x9F\x8E\x89",
        "\xC2\xA0nbsp\xC2\xA0",
        "nel\xC2\x85",
        "ls\xE2\x80\xA8",
        "\xEF\xBB\xBF"
        "bom",
        "bell\x07",
        "del\x7F",
        "2025-03-01T09:30:05Z",
        "3f0c9a62-5b1e-4d7e-9a41-0c2b7e5d8f10",
        "12345678",
        "1_000",
        "1:20",
        "+.5",
        "1e5",
        "<<",
        "=",
        "C#",
        "a\\nb",
        "a[b",
        "x]]]]",
        "{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{",
        "it's [[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[["};
    return texts;
}

// Each tricky text, written into every field, must parse back unchanged. Flags, a negative
// position and the largest cursor go along so that non-default values are covered too.
TEST(RenderNote, EveryTextReadsBackUnchanged) {
    for (const auto& text : tricky_texts()) {
        SCOPED_TRACE(text);
        Frontmatter f = tricky_frontmatter(text);
        f.favorite = true;
        f.pinned = true;
        f.position = -42;
        f.wrap = true;
        f.cursor = 18446744073709551615u;
        // The body "Body\n" comes back as is, so the blank line render_note adds after the header
        // is the one parse_note drops.
        const std::string file = render_note(f, "Body\n");
        Note back;
        // ASSERT stops this iteration if parsing throws and prints the rendered file, so g is
        // never read from a failed parse.
        ASSERT_NO_THROW(back = parse_note(file, "p")) << file;
        const Frontmatter& g = back.meta;
        EXPECT_EQ(g.id, f.id);
        EXPECT_EQ(g.title, f.title);
        EXPECT_EQ(g.subject, f.subject);
        EXPECT_EQ(g.tags, f.tags);
        EXPECT_EQ(g.kind, f.kind);
        EXPECT_EQ(g.folder, f.folder);
        EXPECT_EQ(g.language, f.language);
        EXPECT_EQ(g.font, f.font);
        EXPECT_EQ(g.sidebar, f.sidebar);
        EXPECT_EQ(g.last_page, f.last_page);
        EXPECT_EQ(g.created_at, f.created_at);
        EXPECT_EQ(g.updated_at, f.updated_at);
        EXPECT_TRUE(g.favorite && g.pinned && g.wrap && !g.preview);
        EXPECT_EQ(g.position, -42);
        EXPECT_EQ(g.cursor, 18446744073709551615u);
        EXPECT_EQ(back.body, "Body\n");
    }
}

// The line reader must either give exactly what libyaml gives, or leave the header to it.
void expect_readers_agree(const std::string& header, bool read_by_lines) {
    SCOPED_TRACE(header);
    const auto quick = read_written_header(header);
    EXPECT_EQ(quick.has_value(), read_by_lines);
    // When the line reader stands aside, there is nothing to compare.
    if (!quick) return;
    Frontmatter full;
    ASSERT_NO_THROW(full = read_header_with_libyaml(header, 2));
    EXPECT_TRUE(*quick == full);
}

TEST(HeaderReaders, TheLineReaderAgreesWithLibyamlOrStandsAside) {
    struct Case {
        const char* header;
        bool read_by_lines;
    };
    // The true cases are the writer's plain shape: one space after the colon, "- " list items at
    // column 0, and only the escapes and scalars it emits. Anything else goes to libyaml,
    // including input that is an error there.
    const Case cases[] = {
        {"id: a\ntitle: Week 3\nsubject: ''\ntags: []\nfavorite: false\ncursor: 0\n", true},
        {"title: 'it''s'\nsubject: \"a \\\"b\\\" \\\\ \\n \\t \\r \\/ \\u00e9 \\u2028\"\n", true},
        {"tags:\n- a\n- 'b c'\n- \"\"\n- ~\n- null\nkind: folder\n", true},
        {"title: ~\nsubject: null\nfont: NULL\nlanguage:\nfavorite:\nposition:\n", true},
        {"title: 123\nsubject: true\nlanguage: 017\nfont: a:b\nsidebar: C#\nid: a, b\n", true},
        {"position: -922337203685477580\ncursor: 1844674407370955161\n", true},
        {"createdAt: 2025-03-01T09:30:05Z\ntitle: caf\xC3\xA9 \xC2\xA0 \xF0\x9F\x98\x80\n", true},
        {"title: x\n", true},
        {"title: x", true},
        // Everything else is left to libyaml.
        {"title: a\ntitle: b\n", false},             // a repeated key (an error)
        {"color: red\n", false},                     // an unknown key
        {"# a comment\ntitle: x\n", false},          // a comment line
        {"title: x # comment\n", false},             // a comment after a value
        {"title: x\n\nid: y\n", false},              // a blank line
        {"title: x\r\nid: y\r\n", false},            // carriage returns
        {"title:\tx\n", false},                      // a tab
        {"title:  x\n", false},                      // two spaces
        {"title: x \n", false},                      // a trailing space
        {"title: x\n  y\n", false},                  // a folded continuation line
        {"title: [a]\n", false},                     // a flow collection
        {"tags: [a, b]\n", false},                   // a flow list
        {"tags:\n  - a\n", false},                   // an indented list
        {"tags:\n- a\n  b\n", false},                // a folded list item
        {"tags: a\n", false},                        // a wrong type (an error)
        {"title: &a x\nid: *a\n", false},            // an anchor and an alias
        {"title: !!str x\n", false},                 // a tag
        {"title: 'unclosed\n", false},               // an error
        {"title: \"\\x41\"\n", false},               // an escape the writer never uses
        {"title: \"\\ud800\"\n", false},             // a surrogate (an error)
        {"title: -x\n", false},                      // an indicator first
        {"title: x:\n", false},                      // a colon last
        {"favorite: yes\n", false},                  // a wrong type (an error)
        {"favorite: 'true'\n", false},               // a quoted flag (an error)
        {"position: +3\n", false},                   // a sign the writer never writes
        {"position: 9223372036854775807\n", false},  // more digits than always fit
        {"cursor: -1\n", false},                     // out of range (an error)
        {"title: nel\xC2\x85\n", false},             // a Unicode line break
        {"title: ls\xE2\x80\xA8x\n", false},         // another one
        {"title: \xEF\xBB\xBFx\n", false},           // a byte order mark
        {"title: caf\xE9\n", false},                 // invalid UTF-8 (an error)
        {"---\n", false},                            // a document marker
        {"'title': x\n", false},                     // a quoted key
    };
    for (const auto& c : cases) expect_readers_agree(c.header, c.read_by_lines);

    // Every header the writer makes is read by lines, unless a text needs escapes libyaml
    // must decode; either way both readers agree.
    for (const auto& text : tricky_texts()) {
        // With an empty body, render_note gives "---\n" + header + "---\n", so dropping 4 bytes at
        // each end leaves the header with its final newline. For a 30-byte file that is 22 header
        // bytes.
        const std::string file = render_note(tricky_frontmatter(text), "");
        const std::string header = file.substr(4, file.size() - 8);
        const auto quick = read_written_header(header);
        // Texts whose written form the line reader declines are skipped here. Only those it
        // accepts must agree.
        if (!quick) continue;
        SCOPED_TRACE(header);
        EXPECT_TRUE(*quick == read_header_with_libyaml(header, 2));
    }
    Frontmatter written;
    // A typical written note, with a uuid-style id, a tag containing a space, a negative position
    // and a timestamp, must be taken by the line reader and not merely agree.
    written.id = "3f0c9a62-5b1e-4d7e-9a41-0c2b7e5d8f10";
    written.tags = {"physics", "exam 2"};
    written.position = -3;
    written.created_at = "2025-03-01T09:30:05Z";
    const std::string file = render_note(written, "");
    expect_readers_agree(file.substr(4, file.size() - 8), true);
}

TEST(HeaderReaders, TheyAgreeOnMutatedHeaders) {
    // Written headers with random edits of YAML's significant characters: whatever the
    // line reader takes, libyaml reads without error to the same fields.
    std::mt19937 rng(7);
    // The pieces are single YAML indicators, quotes, escapes, whitespace, line-break and BOM byte
    // sequences, and key or keyword names. Inserting them can form new keys, wrong types or new
    // structure.
    const std::vector<std::string> pieces = {
        "a",     " ",     ":",    "-",     "#",     "'",      "\"",     "\\",       "\n",    "[",
        "]",     "{",     "}",    ",",     "&",     "*",      "!",      "|",        ">",     "%",
        "@",     "`",     "~",    "?",     "0",     "9",      "+",      ".",        "\t",    "\r",
        "u",     "\xC3\xA9", "\xC2\x85", "\xE2\x80\xA8", "\xEF\xBB\xBF", "title", "tags", "null", "true",
        "- ",    ": ",    "\\u00e9", "\\ud800", "''",  "position", "cursor", "favorite"};
    Frontmatter f;
    f.id = "3f0c9a62";
    f.title = "Week 3";
    f.tags = {"a", "b c"};
    f.position = -3;
    f.cursor = 41;
    f.kind = "folder";
    f.created_at = "2025-03-01T09:30:05Z";
    const std::string file = render_note(f, "");
    const std::string header = file.substr(4, file.size() - 8);
    int read_by_lines = 0;
    for (int i = 0; i < 20000; ++i) {
        std::string h = header;
        // Each header gets 1 to 4 edits. Kind 0 inserts a piece, kind 1 erases 1 to 3 bytes, and
        // kind 2 replaces one byte with a piece.
        for (int edits = 1 + static_cast<int>(rng() % 4); edits > 0; --edits) {
            // at may equal h.size(), so an insert can append. Erase and replace are skipped at
            // that position because no byte is there.
            const std::size_t at = rng() % (h.size() + 1);
            const std::string& piece = pieces[rng() % pieces.size()];
            const auto kind = rng() % 3;
            if (kind == 0)
                h.insert(at, piece);
            else if (at < h.size())
                kind == 1 ? h.erase(at, 1 + rng() % 3) : h.replace(at, 1, piece);
        }
        const auto quick = read_written_header(h);
        // Only headers the line reader takes are compared. The rest go to libyaml and may be
        // errors.
        if (!quick) continue;
        ++read_by_lines;
        SCOPED_TRACE(h);
        Frontmatter full;
        ASSERT_NO_THROW(full = read_header_with_libyaml(h, 2));
        // ASSERT ends the test at the first mismatch, so SCOPED_TRACE shows that mutated header.
        ASSERT_TRUE(*quick == full);
    }
    // More than 500 of the 20000 mutated headers must still be taken by the line reader. Otherwise
    // the agreement checks would cover little.
    EXPECT_GT(read_by_lines, 500);  // the edits leave many headers in the written shape
}

TEST(RenderNote, WritesTheKeysInOrderAndConditionalOnesOnlyWhenSet) {
    Frontmatter f;
    f.id = "3f0c9a62-5b1e-4d7e-9a41-0c2b7e5d8f10";
    f.title = "Week 3";
    f.created_at = "2025-03-01T09:30:05Z";
    f.updated_at = "2025-03-02T18:04:11Z";
    // Key order is fixed. Empty subject and sidebar are written as '' and empty tags as [], while
    // kind, folder, pinned, position and lastPage are left out at their defaults.
    EXPECT_EQ(render_note(f, ""),
              "---\nid: 3f0c9a62-5b1e-4d7e-9a41-0c2b7e5d8f10\ntitle: Week 3\nsubject: ''\ntags: []\nlanguage: en\n"
              "font: Inter\nfavorite: false\nwrap: false\npreview: false\nsidebar: ''\ncursor: 0\n"
              "createdAt: 2025-03-01T09:30:05Z\nupdatedAt: 2025-03-02T18:04:11Z\n---\n");

    f.tags = {"a", "b"};
    f.kind = "folder";
    f.folder = "nb";
    f.pinned = true;
    f.position = 2;
    f.last_page = "p1";
    // Once set, the conditional keys appear in their fixed slots: kind and folder after tags,
    // pinned and position between favorite and wrap, and lastPage between cursor and createdAt.
    const std::string file = render_note(f, "Notes.\n");
    EXPECT_NE(file.find("tags:\n- a\n- b\nkind: folder\nfolder: nb\n"), std::string::npos) << file;
    EXPECT_NE(file.find("favorite: false\npinned: true\nposition: 2\nwrap: false\n"), std::string::npos) << file;
    EXPECT_NE(file.find("cursor: 0\nlastPage: p1\ncreatedAt:"), std::string::npos) << file;
    // A blank line separates the closing delimiter from a non-empty body.
    EXPECT_TRUE(file.ends_with("---\n\nNotes.\n"));
}

TEST(RenderNote, UnknownKeysAreGoneAfterARewrite) {
    const Note note = parse_note("---\nid: a\ncolor: red\n---\nx", "p");
    // render_note writes only Frontmatter fields, so keys parse_note skipped are lost on save.
    EXPECT_EQ(render_note(note.meta, note.body).find("color"), std::string::npos);
}

TEST(RenderNote, RefusesTextThatIsNotUtf8) {
    Frontmatter f;
    // A lone 0xFF byte can never appear in valid UTF-8. The writer refuses it with ErrorKind::Yaml
    // instead of writing a file it could not read back.
    f.title = "bad\xFF";
    try {
        render_note(f, "");
        FAIL() << "rendered invalid UTF-8";
    } catch (const AppError& e) {
        EXPECT_EQ(e.kind(), ErrorKind::Yaml);
    }
}

TEST(ValidateTitle, TrimsAndRefuses) {
    // Whitespace is trimmed at both ends, tabs included.
    EXPECT_EQ(validate_title("  Intro \t"), "Intro");
    EXPECT_EQ(validate_title("\xE2\x80\x83Intro\xC2\xA0"), "Intro");  // em space, no-break space
    // A title that trims to nothing, or one with '#' or '$' anywhere, fails with
    // ErrorKind::Validation and the exact message.
    const std::pair<std::string, std::string> refused[] = {
        {"", "Title is required."},
        {"   ", "Title is required."},
        {"\xE3\x80\x80", "Title is required."},  // ideographic space
        {"C# notes", "Title cannot contain the characters '#' or '$'."},
        {"$5", "Title cannot contain the characters '#' or '$'."},
    };
    for (const auto& [title, message] : refused) {
        try {
            validate_title(title);
            ADD_FAILURE() << title;
        } catch (const AppError& e) {
            EXPECT_EQ(e.kind(), ErrorKind::Validation);
            EXPECT_EQ(e.text(), message);
        }
    }
}

TEST(NoteIdentity, IdsTimestampsAndPaths) {
    // The pattern requires a version-4 uuid, with "4" opening the third group and 8, 9, a or b
    // opening the fourth, all in lower case.
    const std::regex uuid("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    const std::string a = new_note_id();
    EXPECT_TRUE(std::regex_match(a, uuid)) << a;
    // Two calls in a row must give different ids.
    EXPECT_NE(a, new_note_id());
    // The timestamp is UTC to the second, with no fraction and a "Z" suffix.
    EXPECT_TRUE(std::regex_match(now_timestamp(), std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ)")));
    // ".md" is always appended, even when the name already holds a dot and spaces.
    EXPECT_EQ(note_file_path("/d/notes", "a b.c"), std::filesystem::path("/d/notes/a b.c.md"));
}

TEST(ReadNoteFile, InvalidUtf8IsAFileSystemErrorAndLoadGivesNothing) {
    TempDir dir;
    const auto good = dir.path() / "good.md";
    const auto bad = dir.path() / "bad.md";
    std::ofstream(good) << "---\nid: g\n---\n";
    // The body ends in bytes that are not valid UTF-8. The header is fine, so only the encoding
    // check can reject the file.
    std::ofstream(bad) << "---\nid: b\n---\n\xC3\x28";
    EXPECT_EQ(read_note_file(good).meta.id, "g");
    try {
        read_note_file(bad);
        FAIL();
    } catch (const AppError& e) {
        EXPECT_EQ(e.kind(), ErrorKind::Io);
    }
    // load_note_if_present gives nothing, and throws nothing, for an unreadable file, a missing
    // path or a directory.
    EXPECT_TRUE(load_note_if_present(good).has_value());
    EXPECT_FALSE(load_note_if_present(bad).has_value());
    EXPECT_FALSE(load_note_if_present(dir.path() / "missing.md").has_value());
    EXPECT_FALSE(load_note_if_present(dir.path()).has_value());  // a folder
}

TEST(ReadNoteFile, PathWithInvalidUtf8IsReplaced) {
    // A path that is not valid UTF-8 still yields a note. Its bad byte becomes the three-byte
    // replacement sequence in Note::path.
    const Note note = parse_note("---\n---\n", std::filesystem::path("/n/\xFF.md"));
    EXPECT_EQ(note.path, "/n/\xEF\xBF\xBD.md");
}

}  // namespace
TEST(SummaryJson, TheWrittenTextIsTheLibrarysByteForByte) {
    // Texts the JSON writer treats specially: quotes, backslashes, control characters, DEL,
    // non-ASCII, invalid UTF-8 (replaced), and the empty text.
    const std::vector<std::string> texts = {"",
                                            "plain title",
                                            "say \"hi\" \\ there",
                                            "tab\tnew\nline\r\b\f\x01\x1f\x7f",
                                            "caf\xC3\xA9 \xE2\x80\xA8 \xF0\x9F\x98\x80",
                                            "bad \xC3 byte \xFF\xFE end",
                                            "</script>"};
    // The comma-joined array built with append_summary_json must equal the library's compact dump:
    // no indent, non-ASCII left unescaped, invalid UTF-8 replaced.
    std::string written = "[";
    Json expected = Json::array();
    for (std::size_t i = 0; i < texts.size(); ++i) {
        NoteSummary s;
        s.id = texts[i];
        // Shifting the index per field gives every field every text across the loop, including the
        // empty text and invalid UTF-8.
        s.title = texts[(i + 1) % texts.size()];
        s.subject = texts[(i + 2) % texts.size()];
        s.tags =
            i % 3 == 0 ? std::vector<std::string>{} : std::vector<std::string>{texts[i], texts[(i + 3) % texts.size()]};
        s.kind = i % 2 ? "folder" : "";
        s.folder = texts[(i + 4) % texts.size()];
        s.language = "en";
        s.font = texts[(i + 5) % texts.size()];
        s.favorite = i % 2 == 0;
        s.pinned = i % 3 == 1;
        // Position covers INT64_MIN at i = 0 and small negatives after it.
        s.position = i == 0 ? std::numeric_limits<std::int64_t>::min() : static_cast<std::int64_t>(i) * -7;
        s.created_at = "2025-03-01T09:30:05Z";
        s.updated_at = texts[(i + 6) % texts.size()];
        s.path = "/notes/" + texts[i] + ".md";
        if (i > 0) written += ',';
        append_summary_json(written, s);
        expected.push_back(summary_to_json(s));
    }
    written += ']';
    EXPECT_EQ(written, expected.dump(-1, ' ', false, Json::error_handler_t::replace));
}

// saved_note_json_text must equal note_to_json plus, when there is a kept copy, a
// "keptOutsideVersion" object holding its bin_id as "id" and its title.
TEST(SavedNoteJson, TheWrittenTextIsTheLibrarysByteForByte) {
    const std::vector<std::string> texts = {"",
                                            "plain title",
                                            "say \"hi\" \\ there",
                                            "tab\tnew\nline\r\b\f\x01\x1f\x7f",
                                            "caf\xC3\xA9 \xE2\x80\xA8 \xF0\x9F\x98\x80",
                                            "bad \xC3 byte \xFF\xFE end",
                                            "</script>"};
    for (std::size_t i = 0; i < texts.size(); ++i) {
        SavedNote saved;
        Frontmatter& f = saved.note.meta;
        f.id = texts[i];
        f.title = texts[(i + 1) % texts.size()];
        f.subject = texts[(i + 2) % texts.size()];
        if (i % 3 != 0) f.tags = {texts[i], texts[(i + 3) % texts.size()]};
        f.kind = i % 2 ? "folder" : "";
        f.folder = texts[(i + 4) % texts.size()];
        f.font = texts[(i + 5) % texts.size()];
        f.favorite = i % 2 == 0;
        f.pinned = i % 3 == 1;
        f.position = i == 0 ? std::numeric_limits<std::int64_t>::min() : static_cast<std::int64_t>(i) * -7;
        f.wrap = i % 2 == 1;
        f.preview = i % 3 == 0;
        f.sidebar = texts[(i + 6) % texts.size()];
        // The cursor reaches UINT64_MAX at i = 1 to check that the largest unsigned value prints
        // the same way both ways.
        f.cursor = i == 1 ? std::numeric_limits<std::uint64_t>::max() : i * 11;
        f.last_page = texts[(i + 2) % texts.size()];
        f.created_at = "2025-03-01T09:30:05Z";
        f.updated_at = texts[(i + 3) % texts.size()];
        saved.note.body = texts[i] + "\n\n" + texts[(i + 4) % texts.size()];
        saved.note.path = "/notes/" + texts[i] + ".md";
        // Only even iterations carry a kept copy, so the key is checked both present and absent.
        if (i % 2 == 0) saved.kept_outside_version = KeptCopy{texts[(i + 1) % texts.size()], texts[i]};
        Json expected = note_to_json(saved.note);
        if (saved.kept_outside_version)
            expected["keptOutsideVersion"] = {{"id", saved.kept_outside_version->bin_id},
                                              {"title", saved.kept_outside_version->title}};
        EXPECT_EQ(saved_note_json_text(saved), expected.dump(-1, ' ', false, Json::error_handler_t::replace)) << i;
    }
}

}  // namespace duzarer::testing
