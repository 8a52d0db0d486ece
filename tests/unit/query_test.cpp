#include <gtest/gtest.h>

#include <random>

#include "core/unicode.h"

#include "notes/index.h"
#include "notes/query.h"
#include "support/temp_dir.h"

namespace duzarer::testing {
namespace {

struct Row {
    std::string id;
    std::string title;
    std::string subject;
    std::vector<std::string> tags;
    std::string updated_at = "2025-01-01T00:00:00Z";
    bool favorite = false;
};

class QueryNotes : public ::testing::Test {
protected:
    void add(const Row& r) {
        Note note;
        note.meta.id = r.id;
        note.meta.title = r.title;
        note.meta.subject = r.subject;
        note.meta.tags = r.tags;
        note.meta.updated_at = r.updated_at;
        note.meta.favorite = r.favorite;
        note.path = "/n/" + r.id + ".md";
        upsert_note(db_, note);
    }

    std::vector<std::string> ids(std::string_view text, const std::vector<std::string>& tags = {},
                                 const std::vector<std::string>& subjects = {}) {
        std::vector<std::string> out;
        for (const auto& s : query_notes(db_, text, tags, subjects)) out.push_back(s.id);
        return out;
    }

    using Ids = std::vector<std::string>;
    TempDir dir_;
    Database db_ = open_index(dir_.path() / "i.sqlite");
};

TEST(EscapeLike, EscapesBackslashPercentAndUnderscore) {
    EXPECT_EQ(escape_like(R"(50%_a\b)"), R"(50\%\_a\\b)");
    EXPECT_EQ(escape_like("plain"), "plain");
    EXPECT_EQ(escape_like(R"(\%)"), R"(\\\%)");
}

TEST_F(QueryNotes, EmptyIndexListsNothing) { EXPECT_TRUE(ids("").empty()); }

TEST_F(QueryNotes, ListingPutsFavouritesFirstThenNewestThenTitleIgnoringCase) {
    add({"old", "Old", "", {}, "2024-01-01T00:00:00Z"});
    add({"new", "New", "", {}, "2025-06-01T00:00:00Z"});
    add({"fav", "Fav", "", {}, "2020-01-01T00:00:00Z", true});
    add({"b", "banana", "", {}, "2025-01-01T00:00:00Z"});
    add({"a", "Apple", "", {}, "2025-01-01T00:00:00Z"});
    const Ids listing = {"fav", "new", "a", "b", "old"};
    EXPECT_EQ(ids(""), listing);
    EXPECT_EQ(ids("  \t "), listing);  // blank text filters nothing
    EXPECT_EQ(ids("", {" ", ""}, {""}), listing);
}

TEST_F(QueryNotes, LikeWildcardsAreLiteral) {
    add({"pct", "Sale 50% off", "", {}});
    add({"num", "Sale 500 off", "", {}});
    add({"under", "a_b", "", {}});
    add({"x", "aXb", "", {}});
    add({"slash", R"(back\slash)", "", {}});
    EXPECT_EQ(ids("50%"), Ids{"pct"});
    EXPECT_EQ(ids("a_b"), Ids{"under"});
    EXPECT_EQ(ids(R"(k\s)"), Ids{"slash"});
}

TEST_F(QueryNotes, RanksExactMatchesAndBreaksTiesByTimeThenTitle) {
    add({"algebra", "Algebra", "Math", {}, "2025-05-01T00:00:00Z"});
    add({"math", "Math", "", {}, "2025-01-01T00:00:00Z"});
    add({"both", "Math", "math", {}, "2024-01-01T00:00:00Z"});
    add({"tagged", "Topics", "", {"MATH"}, "2025-04-01T00:00:00Z"});
    add({"contains", "Mathematics", "", {}, "2025-09-01T00:00:00Z"});
    // both: 4 + 2 = 6; math: 4; algebra (subject) and tagged (tag): 2, newer first; contains: 0.
    EXPECT_EQ(ids("  MATH "), (Ids{"both", "math", "algebra", "tagged", "contains"}));
}

TEST_F(QueryNotes, SubjectAndTagFiltersAreSubstringsCombinedWithAnd) {
    add({"phys", "Waves", "Physics", {"exam", "waves"}, "2025-01-01T00:00:00Z"});
    add({"exact", "Optics", "phys", {"exam"}, "2024-01-01T00:00:00Z"});
    add({"chem", "Bonds", "Chemistry", {"exam"}, "2025-01-01T00:00:00Z"});
    add({"untagged", "Light", "Physics", {}, "2025-01-01T00:00:00Z"});
    // "phys" is contained in both subjects; only the exact subject earns the bonus.
    EXPECT_EQ(ids("", {}, {"PHYS"}), (Ids{"exact", "untagged", "phys"}));  // same time: by title
    EXPECT_EQ(ids("", {"exam", "wav"}), Ids{"phys"});
    EXPECT_EQ(ids("", {"exam"}, {"phys"}), (Ids{"exact", "phys"}));
    EXPECT_EQ(ids("bonds", {"exam"}, {"chem"}), Ids{"chem"});
    EXPECT_TRUE(ids("", {"exam"}, {"biology"}).empty());
}

TEST_F(QueryNotes, MatchesWithoutCaseBeyondAscii) {
    add({"g", "ÜBUNG Straße", "", {}});
    add({"s", "Other", "ΣΟΦΙΑ", {}});
    EXPECT_EQ(ids("übung"), Ids{"g"});
    EXPECT_EQ(ids("ΣΟΦΙΑ"), Ids{"s"});
    EXPECT_EQ(ids("", {}, {"σοφια"}), Ids{"s"});
}

// The statement searches used to run: LIKE on the note rows and a tag subquery per note.
// Searches now read a separate table; on random notes and random searches both must give
// the same notes in the same order, also after notes change, disappear or a write is
// rolled back, and on a connection that finds the rows already there.
std::vector<std::string> like_search(Database& db, std::string_view text, const std::vector<std::string>& tags,
                                     const std::vector<std::string>& subjects) {
    const auto normalized = [](const std::vector<std::string>& items) {
        std::vector<std::string> out;
        for (const auto& item : items)
            if (!trim(item).empty()) out.push_back(to_lower(trim(item)));
        return out;
    };
    const std::string q = to_lower(trim(text));
    const auto T = normalized(tags), S = normalized(subjects);
    const std::string tag_eq = "(SELECT 1 FROM note_tags nt WHERE nt.note_id = notes.id AND nt.tag_lower = ?)";
    std::vector<std::string> terms, params;
    if (!q.empty()) {
        terms = {"(CASE WHEN title_lower = ? THEN 4 ELSE 0 END)", "(CASE WHEN subject_lower = ? THEN 2 ELSE 0 END)",
                 "(CASE WHEN EXISTS " + tag_eq + " THEN 2 ELSE 0 END)"};
        params = {q, q, q};
    }
    for (const auto& s : S) terms.push_back("(CASE WHEN subject_lower = ? THEN 3 ELSE 0 END)"), params.push_back(s);
    for (const auto& t : T) terms.push_back("(CASE WHEN EXISTS " + tag_eq + " THEN 3 ELSE 0 END)"), params.push_back(t);
    std::string rel;
    for (const auto& term : terms) rel += (rel.empty() ? "" : " + ") + term;
    std::string sql = "SELECT id, (" + (rel.empty() ? std::string("0") : rel) + ") AS rel FROM notes WHERE 1=1";
    const auto pattern = [](const std::string& x) { return "%" + escape_like(x) + "%"; };
    if (!q.empty()) {
        sql +=
            R"( AND (title_lower LIKE ? ESCAPE '\' OR subject_lower LIKE ? ESCAPE '\' OR EXISTS (SELECT 1 FROM note_tags nt WHERE nt.note_id = notes.id AND nt.tag_lower LIKE ? ESCAPE '\')))";
        params.insert(params.end(), {pattern(q), pattern(q), pattern(q)});
    }
    for (const auto& s : S) sql += R"( AND subject_lower LIKE ? ESCAPE '\')", params.push_back(pattern(s));
    for (const auto& t : T) {
        sql +=
            R"( AND EXISTS (SELECT 1 FROM note_tags nt WHERE nt.note_id = notes.id AND nt.tag_lower LIKE ? ESCAPE '\'))";
        params.push_back(pattern(t));
    }
    const bool has_filter = !q.empty() || !T.empty() || !S.empty();
    sql += has_filter ? " ORDER BY rel DESC, updated_at DESC, title COLLATE NOCASE ASC"
                      : " ORDER BY favorite DESC, updated_at DESC, title COLLATE NOCASE ASC";
    Statement statement(db, sql);
    for (std::size_t i = 0; i < params.size(); ++i) statement.bind(static_cast<int>(i + 1), params[i]);
    std::vector<std::string> out;
    while (statement.step()) out.push_back(statement.text(0));
    return out;
}

TEST_F(QueryNotes, KeptSummariesBreakTiesAsTheStatementDoes) {
    // Equal times and titles equal without case: only the notes' order tells them apart.
    const char* titles[] = {"apple", "APPLE", "Apple", "\xC3\xA4pple", "banana"};
    const auto write = [&](int i, const std::string& title) {
        add({"n" + std::to_string(i * 7 % 30),
             title,
             i % 3 == 0 ? "Math" : "",
             {i % 2 ? "t" : "u"},
             "2025-01-0" + std::to_string(1 + i % 2) + "T00:00:00Z",
             i % 4 == 0});
    };
    for (int i = 0; i < 30; ++i) write(i, titles[i % 5]);
    for (int i = 0; i < 30; i += 4) write(i, titles[(i + 1) % 5]);  // rewritten rows keep their place
    struct Case {
        std::string text;
        std::vector<std::string> tags, subjects;
    };
    for (const Case& c : {Case{"", {}, {}}, Case{"apple", {}, {}}, Case{"", {"t"}, {}}, Case{"a", {}, {"math"}}}) {
        const std::string expected = summaries_to_json(query_notes(db_, c.text, c.tags, c.subjects))
                                         .dump(-1, ' ', false, Json::error_handler_t::replace);
        EXPECT_EQ(query_notes_json(db_, c.text, c.tags, c.subjects), expected) << c.text;
    }
}

TEST_F(QueryNotes, SearchesFindWhatTheLikeStatementFinds) {
    std::mt19937 random(20261213);
    const std::vector<std::string> pieces = {"a", "b", "A", "é", "É", "%", "_", "\\", " ", "ß", "İ", "ab", "Ω"};
    const auto text = [&](int most) {
        std::string out;
        for (int n = std::uniform_int_distribution<>(0, most)(random); n > 0; --n)
            out += pieces[random() % pieces.size()];
        return out;
    };
    const auto texts = [&](int most, int longest) {
        std::vector<std::string> out(std::uniform_int_distribution<>(0, most)(random));
        for (auto& t : out) t = text(longest);
        return out;
    };
    int stamp = 0;
    const auto write = [&](const std::string& id) {
        // Unique times make the order total, so the two statements must agree exactly.
        char time[32];
        std::snprintf(time, sizeof time, "2025-01-01T00:%02d:%02dZ", stamp / 60 % 60, stamp % 60);
        ++stamp;
        add({id, text(4), text(2), texts(3, 2), time, random() % 4 == 0});
    };
    const auto compare_searches = [&](Database& db, int rounds) {
        int found_some = 0;
        for (int i = 0; i < rounds; ++i) {
            const std::string q = text(2);
            const auto tags = texts(2, 1), subjects = texts(1, 1);
            std::vector<std::string> found;
            const auto summaries = query_notes(db, q, tags, subjects);
            for (const auto& s : summaries) found.push_back(s.id);
            ASSERT_EQ(found, like_search(db, q, tags, subjects)) << "searching [" << q << "]";
            // The reply text written from the rows is the value's text.
            ASSERT_EQ(query_notes_json(db, q, tags, subjects),
                      summaries_to_json(summaries).dump(-1, ' ', false, Json::error_handler_t::replace));
            found_some += !found.empty();
        }
        EXPECT_GT(found_some, rounds / 4);  // the searches really do find notes
    };

    db_.exec("BEGIN");
    for (int i = 0; i < 300; ++i) write("n" + std::to_string(i));
    db_.exec("COMMIT");
    compare_searches(db_, 400);

    db_.exec("BEGIN");
    for (int i = 0; i < 300; i += 3) write("n" + std::to_string(i));  // new titles, subjects and tags
    for (int i = 1; i < 300; i += 7) remove_note_from_index(db_, "n" + std::to_string(i));
    db_.exec("COMMIT");
    db_.exec("BEGIN");
    for (int i = 2; i < 300; i += 5) write("n" + std::to_string(i));
    remove_note_from_index(db_, "n5");
    db_.exec("ROLLBACK");
    compare_searches(db_, 400);

    Database reopened = open_index(dir_.path() / "i.sqlite");
    compare_searches(reopened, 200);
}

}  // namespace
}  // namespace duzarer::testing
