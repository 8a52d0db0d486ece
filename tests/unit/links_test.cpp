#include <gtest/gtest.h>

#include "core/app_error.h"
#include "core/files.h"
#include "notes/links.h"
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

}  // namespace
}  // namespace duzarer::testing
