// Full-text search: the words a body yields, the query built from what the user typed, and
// the ranking and snippets search_text gives.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/app_error.h"
#include "notes/body_text.h"
#include "notes/index.h"
#include "notes/index_rows.h"
#include "notes/text_search.h"
#include "support/temp_dir.h"

namespace duzarer::testing {
namespace {

// Each case pairs markdown with the words indexed for it. Inline syntax, link targets, image
// paths, HTML tags, diagram data and escapes vanish. Alt text, link text, code, cell text and
// decoded entities stay. Separate blocks or table rows become separate lines, and cells are joined
// by one space.
TEST(BodyWords, KeepsTheTextAndDropsTheSyntaxAround) {
    struct Case {
        const char* markdown;
        const char* words;
    };
    const Case cases[] = {
        {"## Heading *one*", "Heading one"},
        {"- item **bold** and ~~gone~~\n  1. nested", "item bold and gone\nnested"},
        {"- [ ] open task\n- [x] done", "open task\ndone"},
        {"> quoted `code`", "quoted code"},
        {"![Alt text](assets/picture.png \"300|90\")", "Alt text"},
        {"[the link](https://example.org/path) and [note](duzarer://n1)", "the link and note"},
        {"<https://example.org>", "https://example.org"},
        {"| Name | Value |\n| --- | --- |\n| apple | 3 |", "Name Value\napple 3"},
        {"---\n\nafter the rule", "after the rule"},
        {"```diagram\n{\"shapes\":[{\"text\":\"hidden\"}]}\n```\nvisible", "visible"},
        {"```js\nconst answer = 42;\n```", "const answer = 42;"},
        {"<div data-chart=\"bar\" data-values=\"[[1,2]]\" class=\"chart-node-html\">\n</div>\n\ntext", "text"},
        {"<img src=\"assets/q.jpg\" width=\"300\"> caption", "caption"},
        {"<table><tr><td><p>left</p></td><td><p>right</p></td></tr></table>", "left right"},
        {"wo<u>rd</u> <mark data-color=\"#ff0\">marked</mark>", "word marked"},
        {"a &lt;b&gt; &amp; &#32;lead &emsp;&emsp;indent &#x41;", "a <b> & lead indent A"},
        {"2\\*3 snake_case \\[not a link\\]", "2*3 snake_case [not a link]"},
        {"marks \xEE\x80\x80gone\xEE\x80\x81 here", "marks gone here"},
        {"", ""},
    };
    // The markdown is streamed into the failure message so a failing case can be identified.
    for (const auto& c : cases) EXPECT_EQ(body_words(c.markdown), c.words) << c.markdown;
}

TEST(BodyWords, RemovingAMarkNeverLeavesOneBehind) {
    // Stray bytes around a mark, as a damaged file holds them: taking the mark out joins
    // them into a mark of their own, whose bytes must go too.
    const std::string cases[] = {
        "a\xEE\x80\xEE\x80\x81\x80z",              // a start mark formed around an end mark
        "a\xEE\xEE\x80\x80\x80\x81z",              // an end mark formed around a start mark
        "a\xEE\x80\xEE\xEE\x80\x80\x80\x81\x80z",  // nested twice
        "a\xEE\x80<u></u>\x80z",                   // joined where markup is dropped
    };
    // Each damaged input is checked through both body_words and without_match_marks, and neither
    // may leave a start or an end mark in its result.
    for (const auto& text : cases) {
        for (const std::string& words : {body_words(text), without_match_marks(text)}) {
            EXPECT_EQ(words.find(kMatchStart), std::string::npos) << ::testing::PrintToString(text);
            EXPECT_EQ(words.find(kMatchEnd), std::string::npos) << ::testing::PrintToString(text);
        }
    }
}

// The typed text is split on whitespace, including tabs. Each word is wrapped in double quotes
// with inner quotes doubled, so OR, NEAR and parentheses are matched as plain text. Only the last
// word gets the trailing star that makes it a prefix.
TEST(MatchExpression, QuotesEveryWordAndMakesTheLastAPrefix) {
    EXPECT_EQ(match_expression("  "), "");
    EXPECT_EQ(match_expression("cafe"), "\"cafe\"*");
    EXPECT_EQ(match_expression("a OR b"), "\"a\" \"OR\" \"b\"*");
    EXPECT_EQ(match_expression("say \"hi\"\tNEAR(x"), "\"say\" \"\"\"hi\"\"\" \"NEAR(x\"*");
    // Input of 1001 characters is refused.
    EXPECT_THROW(match_expression(std::string(1001, 'a')), AppError);
    // This string is only 66 characters long, so the refusal comes from its 33 words, not from its
    // length.
    std::string many;
    for (int i = 0; i < 33; ++i) many += "w ";
    EXPECT_THROW(match_expression(many), AppError);
}

TEST(PackedWords, ComeBackAsTheyWentAndDamageIsNoticed) {
    std::string long_text;
    for (int i = 0; i < 5000; ++i) long_text += "Straße café 日本語 " + std::to_string(i) + "\n";
    // Empty, one-character and long multi-script text must all survive a pack and unpack
    // unchanged. Only the long text is required to shrink below half its size.
    for (const std::string& words : {std::string(), std::string("a"), long_text}) {
        const std::string packed = pack_words(words);
        EXPECT_EQ(unpack_words(packed), words);
        if (words.size() > 1000) {
            EXPECT_LT(packed.size(), words.size() / 2);
        }
    }
    // Damage takes three forms: cutting a valid package in half, changing its first byte, and
    // hand-made short or garbage buffers. Each must unpack to nullopt rather than to wrong words.
    std::string truncated = pack_words(long_text);
    truncated.resize(truncated.size() / 2);
    std::string wrong_start = pack_words("some words");
    wrong_start[0] = 'X';
    for (const std::string& damaged : {std::string("abc"), std::string("\x05\0\0\0garbage"), truncated, wrong_start})
        EXPECT_EQ(unpack_words(damaged), std::nullopt) << ::testing::PrintToString(damaged);
}

TEST(TextSearchTables, AnIndexOfTheOlderLayoutGetsTheNewTables) {
    TempDir dir;
    const auto path = dir.path() / "i.sqlite";
    {
        Database old = Database::open(path);
        // This sets up an index with the older single table holding title and body, plus one row
        // that the new layout must not find.
        old.exec(
            "CREATE VIRTUAL TABLE note_text USING fts5(title, body, tokenize = 'unicode61 remove_diacritics 2'); "
            "INSERT INTO note_text (rowid, title, body) VALUES (1, 'Old', 'stale words')");
    }
    Database db = open_index(path);
    Note note;
    note.meta.id = "n1";
    note.meta.title = "Fresh";
    note.body = "new words";
    note.path = "/n/n1.md";
    upsert_note(db, note);
    // Only the note saved after the upgrade is found, with its snippet marked, while the word that
    // exists only in the old row finds nothing.
    const Json hits = search_text(db, "words", 50);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0]["id"], "n1");
    EXPECT_EQ(hits[0]["snippet"], "new \xEE\x80\x80words\xEE\x80\x81");
    EXPECT_TRUE(search_text(db, "stale", 50).empty());
}

class TextSearch : public ::testing::Test {
protected:
    // Every note gets the same subject, tag and update time, so the summary fields of any hit are
    // known in advance. Kind defaults to empty, which marks an ordinary page.
    void add(const std::string& id, const std::string& title, const std::string& body, const std::string& kind = "") {
        Note note;
        note.meta.id = id;
        note.meta.title = title;
        note.meta.kind = kind;
        note.meta.subject = "Subject";
        note.meta.tags = {"t1"};
        note.meta.updated_at = "2025-01-01T00:00:00Z";
        note.body = body;
        note.path = "/n/" + id + ".md";
        upsert_note(db_, note);
    }
    // Returns the hit ids in the order search_text ranks them, with limit passed through.
    std::vector<std::string> ids(std::string_view text, std::size_t limit = 50) {
        std::vector<std::string> out;
        for (const auto& hit : search_text(db_, text, limit)) out.push_back(hit["id"]);
        return out;
    }
    // Reads the snippet of the top hit only.
    std::string snippet(std::string_view text) { return search_text(db_, text, 1).at(0)["snippet"]; }

    using Ids = std::vector<std::string>;
    // dir_ is declared before db_, so the directory exists when open_index runs, and the database
    // is destroyed before the directory.
    TempDir dir_;
    Database db_ = open_index(dir_.path() / "i.sqlite");
};

TEST_F(TextSearch, TitleMatchesComeFirstThenTheBestBodyMatches) {
    // "once" mentions river once in a long body, while "often" says it four times in a short one.
    // The denser body must rank first after the title match.
    add("once", "Garden", "The river runs by the orchard and other long words to dilute the river mention.");
    add("often", "Walks", "river river river by the river");
    add("title", "River notes", "nothing about water here");
    add("none", "Kitchen", "bread and butter");
    EXPECT_EQ(ids("river"), (Ids{"title", "often", "once"}));
    EXPECT_EQ(ids("river", 2), (Ids{"title", "often"}));
    EXPECT_EQ(ids("river bread"), Ids{});                    // every word is required
    EXPECT_EQ(ids("riv"), (Ids{"title", "often", "once"}));  // the last word is a prefix
    EXPECT_EQ(ids("riv water"), Ids{});                      // only the last one
    EXPECT_EQ(ids("BREAD butt"), Ids{"none"});
}

TEST_F(TextSearch, ManyMatchesStillPutTitlesFirstAndDenseMatchesNext) {
    // More matches than a search scores: the oldest note is the only one whose title holds
    // the word, and a late one holds it most densely.
    add("titled", "River", "plain");
    // The 2100 filler notes are written inside one transaction instead of each in its own.
    db_.exec("BEGIN");
    for (int i = 0; i < 2100; ++i)
        add("filler" + std::to_string(i), "Walk " + std::to_string(i),
            "a river runs past the mill, the fields, the farm and the long road to town " + std::to_string(i));
    db_.exec("COMMIT");
    // "dense" is added after all the fillers, so it can only come second through its score and not
    // through its age.
    add("dense", "Shore", "river river river");
    std::string many_words;
    // "long" holds river once after 300 other words, which is too thin a match to reach the top
    // 20.
    for (int i = 0; i < 300; ++i) many_words += "rain ";
    add("long", "Rain", many_words + "river");
    for (const char* query : {"river", "riv"}) {
        const Ids found = ids(query, 20);
        ASSERT_EQ(found.size(), 20u) << query;
        EXPECT_EQ(found[0], "titled") << query;
        EXPECT_EQ(found[1], "dense") << query;
        EXPECT_EQ(std::count(found.begin(), found.end(), "long"), 0) << query;  // one mention in many words
    }
    // The filler number is part of each body, so adding it to the query narrows the results to one
    // note.
    EXPECT_EQ(ids("river 2099"), Ids{"filler2099"});
}

TEST_F(TextSearch, ALastWordOfManyOrFewCompletionsFindsThemAll) {
    // Creates p0 to p19, each with a body of "word preN".
    for (int i = 0; i < 20; ++i) add("p" + std::to_string(i), "Note", "word pre" + std::to_string(i));
    add("mail", "Mail", "send an e-mail today");
    add("apart", "Apart", "e then mail");
    EXPECT_EQ(ids("word pre").size(), 20u);  // more completions than are spelled out
    // "pre1" as a prefix matches pre1 and pre10 to pre19, which makes 1 + 10 = 11 notes.
    EXPECT_EQ(ids("pre1").size(), 11u);      // pre1 and pre10 to pre19
    // The accent and the capitals fold, so the query matches pre19 and, as a whole word, nothing
    // longer.
    EXPECT_EQ(ids("PRÉ19"), Ids{"p19"});
    EXPECT_EQ(ids("E-MA"), Ids{"mail"});  // the word's parts stay next to each other
    // Every word must match in the same note, and no note has both pre1 and e-mail.
    EXPECT_EQ(ids("pre1 e-ma"), Ids{});
    EXPECT_EQ(snippet("e-mai"),
              "send an \xEE\x80\x80"
              "e-mail\xEE\x80\x81 today");
    // Every found page gets its own snippet whichever way the last word is looked up.
    for (const auto& [query, start] : {std::pair{"word pre", "\xEE\x80\x80word\xEE\x80\x81 "}, {"pre1", "word "}}) {
        const Json hits = search_text(db_, query, 50);
        EXPECT_FALSE(hits.empty()) << query;
        for (const auto& hit : hits) {
            const std::string id = hit["id"];
            EXPECT_EQ(hit["snippet"], std::string(start) + "\xEE\x80\x80pre" + id.substr(1) + "\xEE\x80\x81") << query;
        }
    }
}

TEST_F(TextSearch, RecordsCarryTheSummaryFieldsAndAMarkedSnippet) {
    add("n1", "Plan", "First line.\n\nThe quarterly budget is due on Friday, says the memo.");
    // "fri" is a prefix, yet the snippet marks the whole word Friday.
    const Json hits = search_text(db_, "budget fri", 50);
    ASSERT_EQ(hits.size(), 1u);
    const Json& hit = hits[0];
    EXPECT_EQ(hit["id"], "n1");
    EXPECT_EQ(hit["title"], "Plan");
    EXPECT_EQ(hit["subject"], "Subject");
    EXPECT_EQ(hit["tags"], Json::array({"t1"}));
    // Kind and folder come back as empty strings for a plain page with no notebook.
    EXPECT_EQ(hit["kind"], "");
    EXPECT_EQ(hit["folder"], "");
    EXPECT_EQ(hit["updatedAt"], "2025-01-01T00:00:00Z");
    const std::string text = hit["snippet"];
    EXPECT_NE(text.find("quarterly \xEE\x80\x80"
                        "budget\xEE\x80\x81 is due on \xEE\x80\x80"
                        "Friday\xEE\x80\x81"),
              std::string::npos)
        << text;
    // A record has exactly these eight fields.
    EXPECT_EQ(hit.size(), 8u);
}

TEST_F(TextSearch, FoldsCaseAndDiacriticsInEveryScript) {
    add("de", "Ärger", "Über die Straße zum Café");
    add("el", "Σημειώσεις", "Καλημέρα κόσμε");
    add("ru", "Заметки", "Привет мир");
    // Each query needs folding to match: "arger" needs the accent folded from Ärger, "uber cafe"
    // needs both words, and "CAFÉ" needs its case folded.
    for (const char* query : {"arger", "uber cafe", "CAFÉ", "straße"}) EXPECT_EQ(ids(query), Ids{"de"}) << query;
    // Diacritics are folded in Latin letters only; other scripts fold case.
    EXPECT_EQ(ids("ΚΑΛΗΜΈΡΑ"), Ids{"el"});
    // The lowercase prefix, still accented, matches the capitalised Greek title.
    EXPECT_EQ(ids("σημειώσ"), Ids{"el"});
    EXPECT_EQ(ids("привет"), Ids{"ru"});
    // The search is folded, but the snippet shows the note's own spelling with its accent.
    EXPECT_NE(snippet("cafe").find("\xEE\x80\x80"
                                   "Café\xEE\x80\x81"),
              std::string::npos);
}

TEST_F(TextSearch, SyntaxLinkTargetsAndDiagramDataAreNotWords) {
    add("n1", "Page",
        "![photo](assets/holiday-picture.png) [docs](https://example.org/manual) "
        "<span style=\"color: red\">warm</span>\n\n```diagram\n{\"nodes\":[\"secretnode\"]}\n```\n");
    // Image paths, link addresses, HTML tag names and attributes, and diagram JSON must all find
    // nothing.
    for (const char* query : {"assets", "png", "holiday", "example", "manual", "span", "style", "color", "red",
                              "diagram", "secretnode", "nodes"})
        EXPECT_EQ(ids(query), Ids{}) << query;
    // The visible alt text, link text and span text are indexed.
    for (const char* query : {"photo", "docs", "warm"}) EXPECT_EQ(ids(query), Ids{"n1"}) << query;
}

TEST_F(TextSearch, QuerySyntaxInTheTextIsTakenAsWords) {
    add("both", "Alpha", "beta and gamma");
    add("a", "Alpha", "nothing else");
    // Each of these would mean something else as a query; as words they simply must all occur.
    for (const char* query : {"alpha OR beta", "alpha NOT gamma", "NEAR(alpha beta)", "title:beta", "-beta", "alpha*",
                              "\"alpha", "{title}:beta", "^alpha", "(", ")", "\"", "*", ":"}) {
        // None of these inputs may raise a query syntax error.
        EXPECT_NO_THROW(ids(query)) << query;
    }
    EXPECT_EQ(ids("alpha OR beta"), Ids{});  // "or" is a word the notes do not hold
    // AND is quoted like any word, and "and" occurs in the body of "both".
    EXPECT_EQ(ids("alpha AND beta"), Ids{"both"});
    // The parentheses do not stop "(alpha)" from matching the word alpha.
    EXPECT_EQ(ids("(alpha) beta"), Ids{"both"});
    // The leading minus does not exclude anything; "both" is found because it holds beta.
    EXPECT_EQ(ids("-beta"), Ids{"both"});
}

TEST_F(TextSearch, KeepsInStepWithSavesAndRemovals) {
    // Saving the same id twice replaces the indexed words instead of adding a second entry.
    add("n1", "Old title", "old words");
    add("n1", "New title", "fresh words");
    EXPECT_EQ(ids("old"), Ids{});
    EXPECT_EQ(ids("fresh"), Ids{"n1"});
    // Kind "folder" marks a notebook: only its title is searchable, so its body cannot be found.
    add("book", "Notebook", "ignored body", "folder");
    EXPECT_EQ(ids("ignored"), Ids{});  // notebooks keep no body
    EXPECT_EQ(ids("notebook"), Ids{"book"});
    remove_note_from_index(db_, "n1");
    EXPECT_EQ(ids("words"), Ids{});
    // After the removal only the notebook is left in each table.
    for (const char* sql : {"SELECT count(*) FROM note_text", "SELECT count(*) FROM note_title"}) {
        Statement count(db_, sql);
        ASSERT_TRUE(count.step());
        EXPECT_EQ(count.integer(0), 1) << sql;
    }
    // A full rebuild empties the tables under the searches already made: it makes them anew,
    // or, while a statement reads (it cannot drop them then), empties them in place.
    for (const bool reading : {false, true}) {
        add("n2", "Notes", "later");
        // The prefix "note" matches the titles Notebook and Notes.
        EXPECT_EQ(ids("note"), (Ids{"book", "n2"}));
        Statement open_read(db_, "SELECT id FROM notes");
        if (reading) {
            // Stepping once leaves the statement open in the middle of a read while the rows are
            // cleared.
            ASSERT_TRUE(open_read.step());
        }
        clear_note_rows(db_);
        // The read is reset before the next search so it does not stay open any longer.
        open_read.reset();
        EXPECT_EQ(ids("note"), Ids{}) << reading;
        add("book", "Notebook", "", "folder");
        EXPECT_EQ(ids("note"), Ids{"book"}) << reading;
        // Re-adding the notebook must leave one row in each table, whichever way they were
        // emptied.
        for (const char* sql : {"SELECT count(*) FROM note_words", "SELECT count(*) FROM note_title"}) {
            Statement count(db_, sql);
            ASSERT_TRUE(count.step());
            EXPECT_EQ(count.integer(0), 1) << sql;
        }
    }
}

TEST_F(TextSearch, MarksInTheNoteAreNeverTakenForMatchMarks) {
    // The note's own text holds the same mark bytes, unmatched in the title and paired in the
    // body.
    add("n1", "Title \xEE\x80\x80x", "plain \xEE\x80\x80quoted\xEE\x80\x81 text");
    // The note's marks are removed, so only the matched word carries marks in the snippet.
    EXPECT_EQ(snippet("text"), "plain quoted \xEE\x80\x80text\xEE\x80\x81");
    EXPECT_EQ(snippet("title"), "\xEE\x80\x80Title\xEE\x80\x81 x");
}

}  // namespace
}  // namespace duzarer::testing
