#include <gtest/gtest.h>

#include "core/app_error.h"
#include "core/files.h"
#include "notes/links.h"
#include "notes/note_format.h"
#include "support/temp_dir.h"

namespace duzarer::testing {
namespace {

using Ids = std::vector<std::string>;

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
    for (const auto& c : cases) EXPECT_EQ(links_to(c.body, c.id), c.expected) << c.body << " / " << c.id;
}

TEST(ExtractAttachments, FindsMarkdownTargetsThenHtmlSources) {
    EXPECT_EQ(extract_attachments("![p](assets/img/a.png) <img src=\"assets/img/a.png\">"), Ids{"assets/img/a.png"});
    EXPECT_EQ(extract_attachments("<video src=\"assets/v.mp4\"></video> [f](assets/f.pdf \"title\") "
                                  "![i](assets/i.png) ![e](assets/) [g](assets/g (1).png)"),
              (Ids{"assets/f.pdf", "assets/i.png", "assets/g", "assets/v.mp4"}));
    EXPECT_EQ(extract_attachments("src='assets/x.png' (assets/y.png) ](assets/z.png"), Ids{"assets/z.png"});
}

TEST(GraphNodeJson, HasTheKeysInOrder) {
    GraphNode node;
    node.note.id = "a";
    node.note.title = "A";
    node.note.tags = {"t"};
    node.links = {"b"};
    const Json j = graph_node_to_json(node);
    Ids keys;
    for (const auto& [k, v] : j.items()) keys.push_back(k);
    EXPECT_EQ(keys, (Ids{"id", "title", "kind", "folder", "subject", "tags", "createdAt", "updatedAt", "links",
                         "attachments"}));
    EXPECT_EQ(j["links"], Json::array({"b"}));
    EXPECT_EQ(j["attachments"], Json::array());
}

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

TEST(GraphLayout, RefusesMoreThan16MiB) {
    TempDir temp;
    const auto file = temp.path() / "graph-layout.json";
    const std::string just_fits = "\"" + std::string(16 * 1024 * 1024 - 2, 'x') + "\"";
    save_graph_layout(file, just_fits);
    EXPECT_EQ(std::filesystem::file_size(file), just_fits.size());
    EXPECT_THROW(save_graph_layout(file, just_fits + " "), AppError);
    EXPECT_EQ(std::filesystem::file_size(file), just_fits.size());
}

// Note files in a folder, with the summaries the index would list for them.
class NoteFolder {
public:
    NoteSummary add(const std::string& id, const std::string& body, const std::string& updated_at = "",
                    const std::string& kind = "") {
        Frontmatter f;
        f.id = id;
        f.title = "Title " + id;
        f.kind = kind;
        f.updated_at = updated_at;
        NoteSummary s = add_raw(id, render_note(f, body));
        s.title = f.title;
        s.kind = kind;
        s.updated_at = updated_at;
        notes.back() = s;
        return s;
    }
    NoteSummary add_raw(const std::string& id, const std::string& text) {
        const auto path = note_file_path(temp_.path(), id);
        write_file_atomically(path, text);
        NoteSummary s;
        s.id = id;
        s.path = path.string();
        notes.push_back(s);
        return s;
    }
    std::vector<NoteSummary> notes;

private:
    TempDir temp_;
};

Ids ids_of(const std::vector<NoteSummary>& notes) {
    Ids out;
    for (const auto& n : notes) out.push_back(n.id);
    return out;
}

TEST(LinkGraph, ReadsEachNoteAndNotebooksNeverLink) {
    NoteFolder folder;
    folder.add("a", "[b](duzarer://b) [b](duzarer://b) [self](duzarer://a) ![p](assets/p.png)");
    folder.add("nb", "[b](duzarer://b) ![p](assets/p.png)", "", "folder");
    folder.add("b", "plain text");
    folder.add_raw("broken", "no header duzarer://a");
    folder.add_raw("bad-utf8", "---\nid: bad-utf8\n---\nduzarer://a \xff");
    NoteSummary missing;
    missing.id = "missing";
    missing.path = "/nonexistent/missing.md";
    folder.notes.push_back(missing);

    const auto graph = build_link_graph(folder.notes);
    ASSERT_EQ(graph.size(), 6u);
    Ids order;
    for (const auto& node : graph) order.push_back(node.note.id);
    EXPECT_EQ(order, (Ids{"a", "nb", "b", "broken", "bad-utf8", "missing"}));
    EXPECT_EQ(graph[0].links, Ids{"b"});
    EXPECT_EQ(graph[0].attachments, Ids{"assets/p.png"});
    EXPECT_EQ(graph[0].note.title, "Title a");
    for (std::size_t i = 1; i < graph.size(); ++i) {
        EXPECT_TRUE(graph[i].links.empty()) << graph[i].note.id;
        EXPECT_TRUE(graph[i].attachments.empty()) << graph[i].note.id;
    }
}

TEST(Backlinks, ListsLinkingNotesNewestFirst) {
    NoteFolder folder;
    folder.add("target", "links to itself: duzarer://target");
    folder.add("old", "see duzarer://target.", "2024-01-01T00:00:00Z");
    folder.add("new", "[t](duzarer://target)", "2025-06-01T00:00:00Z");
    folder.add("same-time-1", "duzarer://target", "2024-05-05T00:00:00Z");
    folder.add("same-time-2", "duzarer://target", "2024-05-05T00:00:00Z");
    folder.add("other", "[t](duzarer://target-2) duzarer://targets", "2026-01-01T00:00:00Z");
    folder.add("nb", "duzarer://target", "2026-01-01T00:00:00Z", "folder");
    folder.add_raw("broken", "duzarer://target");

    EXPECT_EQ(ids_of(find_backlinks_in(folder.notes, "target")), (Ids{"new", "same-time-1", "same-time-2", "old"}));
    EXPECT_EQ(ids_of(find_backlinks_in(folder.notes, "nobody")), Ids{});
    EXPECT_EQ(ids_of(find_backlinks_in(folder.notes, "")), Ids{});
}

}  // namespace
}  // namespace duzarer::testing
