/*
 * Checks how note bodies yield link targets and attachments, how the graph layout file is stored,
 * and how the link graph and backlinks are read from a note index. Tables of cases drive the pure
 * functions. The index tests write notes into a temporary folder through IndexedFolder, rebuild
 * the index and query it. The LinksTo table also checks that target_links_to, asked of each
 * extracted target, agrees with links_to over the whole body, which is what lets backlinks be
 * answered from stored targets.
 */
#include <gtest/gtest.h>

#include <sstream>
#include "core/app_error.h"
#include "core/files.h"

#include "notes/index.h"
#include "notes/link_queries.h"
#include "notes/links.h"
#include "notes/note_format.h"
#include "notes/query.h"
#include "support/temp_dir.h"

namespace duzarer::testing {
namespace {

using Ids = std::vector<std::string>;

// A target runs from the link prefix to a stop character, and a full stop is not one. The stop
// characters are white space including Unicode blanks, a quote, an angle or square bracket, and a
// closing parenthesis. Targets keep first-seen order, and repeats, empty targets and the owner's
// own id are dropped. Percent escapes stay as written. A prefix inside a target stays as text, so
// the nested row yields the tail after each prefix.
TEST(ExtractLinks, TakesEachTargetOnceUpToAStopCharacter) {
    struct Case {
        std::string body;
        std::string own_id;
        Ids expected;
    };
    const Case cases[] = {
        {"See [a](duzarer://abc).", "me", {"abc"}},
        {"Ends with duzarer://abc.", "me", {"abc."}},  // a full stop is part of the target
        {"[x](duzarer://a) [y](duzarer://b) [z](duzarer://a) duzarer://a", "me", {"a", "b"}},
        {"[me](duzarer://me) [b](duzarer://b)", "me", {"b"}},  // no self link
        {"<duzarer://q> \"duzarer://r\" 'duzarer://s' [duzarer://t] duzarer://u\tduzarer://v\nduzarer://w",
         "",
         {"q", "r", "s", "t", "u", "v", "w"}},
        {"duzarer://x\xc2\xa0y duzarer://ü\xe2\x80\x83z", "", {"x", "ü"}},  // Unicode blanks end a target
        {"duzarer:// duzarer://", "", {}},
        {"duzarer://duzarer://x", "", {"duzarer://x", "x"}},
        {"no links at all", "", {}},
        {"duzarer://abc-2?x=1#frag", "", {"abc-2?x=1#frag"}},
        {"duzarer://%20a", "", {"%20a"}},  // not decoded
    };
    for (const auto& c : cases) EXPECT_EQ(extract_links(c.body, c.own_id), c.expected) << c.body;
}

// links_to matches only where the id is followed by the end of the body or a character that cannot
// continue an id. A dash, an underscore or any letter or digit means a longer id. A full stop, a
// slash, a closing parenthesis or a stray byte ends the id. Matching is case-sensitive, any
// occurrence counts, and an empty id never matches.
TEST(LinksTo, IdEndsAtACharacterThatCannotContinueIt) {
    struct Case {
        std::string body;
        std::string id;
        bool expected;
    };
    const Case cases[] = {
        {"Ends with duzarer://abc.", "abc", true},
        {"[x](duzarer://abc)", "abc", true},
        {"duzarer://abc", "abc", true},
        {"[x](duzarer://abc-2)", "abc", false},
        {"[x](duzarer://abc_2) duzarer://abcd duzarer://abc9", "abc", false},
        {"duzarer://abcé duzarer://abc٣", "abc", false},     // Unicode letters and digits continue an id
        {"duzarer://abcd then duzarer://abc", "abc", true},  // a later occurrence counts
        {"duzarer://ABC", "abc", false},                     // case-sensitive
        {"duzarer://abc/", "abc", true},
        {"duzarer://ab", "abc", false},
        {"duzarer://", "", false},
        {"duzarer://abc\xff", "abc", true},  // a stray byte is no id character
    };
    for (const auto& c : cases) {
        EXPECT_EQ(links_to(c.body, c.id), c.expected) << c.body << " / " << c.id;
        // The index keeps the targets and asks each of them the same question.
        bool kept_target_links = false;
        // An empty own id keeps every target, and one matching target is enough, as in the row
        // where a longer id comes before the exact one.
        for (const auto& target : extract_links(c.body, "")) kept_target_links |= target_links_to(target, c.id);
        EXPECT_EQ(kept_target_links, c.expected) << c.body << " / " << c.id;
    }
}

// An id that is empty or holds a stop character can never come out of extract_links whole, so
// backlinks to it have to be searched for in the files.
TEST(LinksTo, IdsThatNoTargetHoldsWholeAreLeftToTheFiles) {
    EXPECT_TRUE(can_be_link_target("abc-1.é"));
    for (const char* id : {"", "a b", "a\u00a0b", "a)b", "a]b", "a\"b", "a'b", "a<b", "a>b"})
        EXPECT_FALSE(can_be_link_target(id)) << id;
}

// Markdown targets come first in body order, then HTML src values, with repeats dropped. A target
// ends at a space or a closing parenthesis, so a title is ignored and 'g (1).png' is cut to
// 'assets/g'. A target ending in a slash, a single-quoted src, or parentheses not preceded by ']'
// give nothing. An unclosed target after '](' runs to the end of the text.
TEST(ExtractAttachments, FindsMarkdownTargetsThenHtmlSources) {
    EXPECT_EQ(extract_attachments("![p](assets/img/a.png) <img src=\"assets/img/a.png\">"), Ids{"assets/img/a.png"});
    EXPECT_EQ(extract_attachments("<video src=\"assets/v.mp4\"></video> [f](assets/f.pdf \"title\") "
                                  "![i](assets/i.png) ![e](assets/) [g](assets/g (1).png)"),
              (Ids{"assets/f.pdf", "assets/i.png", "assets/g", "assets/v.mp4"}));
    EXPECT_EQ(extract_attachments("src='assets/x.png' (assets/y.png) ](assets/z.png"), Ids{"assets/z.png"});
}

// A missing file loads as an empty string. Saving accepts only text that parses as one JSON value
// with optional surrounding white space, and keeps it byte for byte. Invalid text throws and
// leaves the previous file as it was. Saving an empty string removes the file, even when it is
// already gone.
TEST(GraphLayout, SavesLoadsAndRemoves) {
    TempDir temp;
    const auto file = temp.path() / "graph-layout.json";
    EXPECT_EQ(load_graph_layout(file), "");

    save_graph_layout(file, R"({"abc":[12,-40]})");
    EXPECT_EQ(load_graph_layout(file), R"({"abc":[12,-40]})");

    for (const std::string bad : {R"({"abc":[12,-4)", "   ", "{} {}", "nope", "[1,]"}) {
        try {
            save_graph_layout(file, bad);
            ADD_FAILURE() << "accepted " << bad;
        } catch (const AppError& e) {
            EXPECT_EQ(e.text(), "Invalid graph layout.");
        }
        EXPECT_EQ(load_graph_layout(file), R"({"abc":[12,-40]})");
    }
    save_graph_layout(file, " \n[1, 2]\t");  // surrounding white space is allowed
    EXPECT_EQ(load_graph_layout(file), " \n[1, 2]\t");

    // Nothing but the layout is left in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp.path()), {}), 1);

    save_graph_layout(file, "");
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(load_graph_layout(file), "");
    save_graph_layout(file, "");  // removing twice is fine
}

// The limit is 16 MiB inclusive. A JSON string of 16 * 1024 * 1024 - 2 x's plus two quotes is
// exactly 16,777,216 bytes and is saved. Adding one trailing space, which is allowed white space
// in itself, only makes the text too big, and the stored file keeps its size.
TEST(GraphLayout, RefusesMoreThan16MiB) {
    TempDir temp;
    const auto file = temp.path() / "graph-layout.json";
    const std::string just_fits = "\"" + std::string(16 * 1024 * 1024 - 2, 'x') + "\"";
    save_graph_layout(file, just_fits);
    EXPECT_EQ(std::filesystem::file_size(file), just_fits.size());
    EXPECT_THROW(save_graph_layout(file, just_fits + " "), AppError);
    EXPECT_EQ(std::filesystem::file_size(file), just_fits.size());
}

// Note files in a folder and the index made from them.
class IndexedFolder {
public:
    // temp_ is declared before db_, so the folder exists when open_index runs here and outlives
    // the database on destruction.
    IndexedFolder() : db_(open_index(temp_.path() / "index.sqlite")) {
        std::filesystem::create_directories(notes_dir());
    }
    void add(const std::string& id, const std::string& body, const std::string& updated_at = "",
             const std::string& kind = "") {
        Frontmatter f;
        f.id = id;
        f.title = "Title " + id;
        f.kind = kind;
        f.updated_at = updated_at;
        add_raw(id, render_note(f, body));
    }
    // Writes the text as given, so a file without a header can be planted to show that rebuilding
    // the index skips it.
    void add_raw(const std::string& id, const std::string& text) {
        write_file_atomically(note_file_path(notes_dir(), id), text);
    }
    // Rebuilds the index from every file on each call, so notes added after an earlier call are
    // included; the report of skipped files is dropped.
    Database& indexed() {
        std::ostringstream skipped;
        rebuild_index(db_, notes_dir(), skipped);
        return db_;
    }
    std::filesystem::path notes_dir() const { return temp_.path() / "notes"; }

private:
    TempDir temp_;
    Database db_;
};

Ids ids_of(const std::vector<NoteSummary>& notes) {
    Ids out;
    for (const auto& n : notes) out.push_back(n.id);
    return out;
}

// The headerless file is not a node. Nodes follow the listing order, here newest updatedAt first:
// a, nb, b. A note's links drop repeats and its own id. A notebook of kind 'folder' has empty
// links and attachments even though its body has both.
TEST(LinkGraph, ComesFromTheIndexAndNotebooksNeverLink) {
    IndexedFolder folder;
    folder.add("a", "[b](duzarer://b) [b](duzarer://b) [self](duzarer://a) ![p](assets/p.png)", "2025-03-01T00:00:00Z");
    folder.add("nb", "[b](duzarer://b) ![p](assets/p.png)", "2025-02-01T00:00:00Z", "folder");
    folder.add("b", "plain text \"quoted\"", "2025-01-01T00:00:00Z");
    folder.add_raw("broken", "no header duzarer://a");

    const Json graph = Json::parse(link_graph_json(folder.indexed()));
    ASSERT_EQ(graph.size(), 3u);
    Ids keys;
    for (const auto& [k, v] : graph[0].items()) keys.push_back(k);
    // The Json type keeps keys in document order, so this fixes the order in which link_graph_json
    // writes them.
    EXPECT_EQ(keys, (Ids{"id", "title", "kind", "folder", "subject", "tags", "createdAt", "updatedAt", "links",
                         "attachments"}));
    EXPECT_EQ(graph[0]["id"], "a");
    EXPECT_EQ(graph[0]["title"], "Title a");
    EXPECT_EQ(graph[0]["links"], Json::array({"b"}));
    EXPECT_EQ(graph[0]["attachments"], Json::array({"assets/p.png"}));
    EXPECT_EQ(graph[1]["id"], "nb");
    EXPECT_EQ(graph[2]["id"], "b");
    for (int i : {1, 2}) {
        EXPECT_EQ(graph[i]["links"], Json::array());
        EXPECT_EQ(graph[i]["attachments"], Json::array());
    }
}

// The notes carry titles that differ only in case or accents, repeated update times, and tags with
// tabs, quotes, backslashes, non-ASCII text and a control byte. Notebooks sit at i = 0, 11, 22 and
// 33. The graph must escape this text and list exactly the nodes, order and fields that
// query_notes gives with no filters.
TEST(LinkGraph, NodesComeInTheListingsOrderWithTheListingsFields) {
    IndexedFolder folder;
    const char* titles[] = {"apple", "Apple pie", "APPLE", "banana", "Äpfel", "cherry \"red\"", "zeta", "Zeta 2"};
    const char* tags[] = {"Tab\there", "quote\"d", "back\\slash", "plain", "ünï", "\x01ctl"};
    for (int i = 0; i < 40; ++i) {
        Frontmatter f;
        f.id = "n" + std::to_string(i);
        f.title = std::string(titles[i % 8]) + (i < 8 ? "" : " " + std::to_string(i));
        f.updated_at = "2025-01-0" + std::to_string(1 + i % 3) + "T00:00:00Z";
        f.favorite = i % 7 == 0;
        f.tags = {tags[i % 6], tags[(i + 1) % 6]};
        f.kind = i % 11 == 0 ? "folder" : "";
        // Each note links to the next id; n39 links to n40, which does not exist, and that link
        // still counts.
        folder.add_raw(f.id,
                       render_note(f, "[x](duzarer://n" + std::to_string(i + 1) + ") ![p](assets/" + f.id + ".png)"));
    }
    Database& db = folder.indexed();
    const Json graph = Json::parse(link_graph_json(db));
    const std::vector<NoteSummary> listing = query_notes(db, "", {}, {});
    ASSERT_EQ(graph.size(), listing.size());
    for (std::size_t i = 0; i < listing.size(); ++i) {
        const NoteSummary& note = listing[i];
        EXPECT_EQ(graph[i]["id"], note.id) << i;
        EXPECT_EQ(graph[i]["title"], note.title);
        EXPECT_EQ(graph[i]["tags"], Json(note.tags));
        EXPECT_EQ(graph[i]["updatedAt"], note.updated_at);
        const bool notebook = note.kind == "folder";
        EXPECT_EQ(graph[i]["links"].size(), notebook ? 0u : 1u) << note.id;
        EXPECT_EQ(graph[i]["attachments"], notebook ? Json::array() : Json::array({"assets/" + note.id + ".png"}));
    }
}

// Only ordinary readable notes holding the exact id count. The target's self link, the notebook,
// the headerless file and the links to longer ids are left out. Repeated links in one note give
// one entry. Results run newest updatedAt first, and the two equal times come out as same-time-1
// then same-time-2.
TEST(Backlinks, ListsLinkingNotesNewestFirst) {
    IndexedFolder folder;
    folder.add("target", "links to itself: duzarer://target");
    folder.add("old", "see duzarer://target.", "2024-01-01T00:00:00Z");
    folder.add("new", "[t](duzarer://target) and duzarer://target again", "2025-06-01T00:00:00Z");
    folder.add("same-time-1", "duzarer://target", "2024-05-05T00:00:00Z");
    folder.add("same-time-2", "duzarer://target", "2024-05-05T00:00:00Z");
    folder.add("other", "[t](duzarer://target-2) duzarer://targets", "2026-01-01T00:00:00Z");
    folder.add("nb", "duzarer://target", "2026-01-01T00:00:00Z", "folder");
    folder.add_raw("broken", "duzarer://target");

    Database& db = folder.indexed();
    EXPECT_EQ(ids_of(backlinks_from_index(db, "target")), (Ids{"new", "same-time-1", "same-time-2", "old"}));
    EXPECT_EQ(ids_of(backlinks_from_index(db, "target-2")), Ids{"other"});
    EXPECT_EQ(ids_of(backlinks_from_index(db, "nobody")), Ids{});
    EXPECT_EQ(ids_of(backlinks_from_index(db, "")), Ids{});
}

// 'my note' holds a space, so no stored target can equal it and the index finds nothing.
// find_backlinks_in searches the listed notes instead. It takes 'linking', where a comma ends the
// id, but not 'other', where an 's' continues it.
TEST(Backlinks, AnIdNoTargetHoldsIsFoundInTheFiles) {
    IndexedFolder folder;
    folder.add("my note", "");
    folder.add("linking", "duzarer://my note, written by hand", "2025-01-01T00:00:00Z");
    folder.add("other", "duzarer://my notes", "2025-01-02T00:00:00Z");
    Database& db = folder.indexed();
    EXPECT_EQ(ids_of(backlinks_from_index(db, "my note")), Ids{});
    EXPECT_EQ(ids_of(find_backlinks_in(query_notes(db, "", {}, {}), "my note")), Ids{"linking"});
}

}  // namespace
}  // namespace duzarer::testing
