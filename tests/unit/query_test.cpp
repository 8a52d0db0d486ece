#include <gtest/gtest.h>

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

}  // namespace
}  // namespace duzarer::testing
