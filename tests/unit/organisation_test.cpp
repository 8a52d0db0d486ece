/*
 * Checks the commands that organise notebooks, using a NotesState fixture: the page order the
 * index returns, explicit reordering, pins and favourites, a notebook's remembered page and a
 * note's view state. page() writes each note with chosen frontmatter and page_ids() reads the
 * order back from the index, so the tests check both the files and the index. Errors are compared
 * as AppError text.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "core/app_error.h"
#include "notes/note_ops.h"
#include "notes/organisation.h"
#include "support/notes_state.h"

namespace duzarer::testing {
namespace {

namespace fs = std::filesystem;

// Returns the AppError text a call throws, or "(no error)" when it returns; any other exception
// escapes and fails the test.
std::string error_text(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const AppError& e) {
        return e.text();
    }
    return "(no error)";
}

class OrganisationTest : public ::testing::Test {
protected:
    NotesState s;

    // Writes one note whose updated_at is the same fixed value for every note, so a test can see
    // whether a command rewrote it; an empty kind makes an ordinary page.
    void page(const std::string& id, const std::string& folder, std::int64_t position, bool pinned,
              const std::string& created, const std::string& title = "Page", const std::string& kind = {}) {
        Frontmatter meta;
        meta.id = id;
        meta.title = title;
        meta.folder = folder;
        meta.kind = kind;
        meta.position = position;
        meta.pinned = pinned;
        meta.created_at = created;
        meta.updated_at = "2025-06-01T00:00:00Z";
        s.put_note(meta, "body of " + id + "\n");
    }
    void notebook(const std::string& id) { page(id, "", 0, false, "2025-01-01T00:00:00Z", "Notebook", "folder"); }

    std::vector<std::string> page_ids(const std::string& folder) {
        std::vector<std::string> ids;
        for (const auto& p : s.state.index->with([&](Database& db) { return list_notebook_pages(db, folder); }))
            ids.push_back(p.id);
        return ids;
    }
};

TEST_F(OrganisationTest, PageOrderIsPinnedThenPlacedThenUnplacedByAgeAndTitle) {
    notebook("N");
    page("A", "N", 2, false, "2025-01-05T00:00:00Z");
    page("B", "N", 1, false, "2025-01-06T00:00:00Z");
    page("C", "N", 0, false, "2025-01-01T00:00:00Z");
    page("D", "N", 0, true, "2025-01-09T00:00:00Z");
    page("E", "N", 0, false, "2025-01-03T00:00:00Z", "beta");
    page("F", "N", 0, false, "2025-01-03T00:00:00Z", "Alpha");
    page("sub", "N", 0, false, "2025-01-01T00:00:00Z", "Nested notebook", "folder");
    page("X", "other", 1, false, "2025-01-01T00:00:00Z");

    // D is pinned, so it comes first, and B and A follow by position. C, E and F have position 0
    // and come after, oldest first. E and F share a created time, so they are ordered by title.
    // The nested notebook and X from another folder are left out.
    EXPECT_EQ(page_ids("N"), (std::vector<std::string>{"D", "B", "A", "C", "F", "E"}));
    EXPECT_TRUE(page_ids("A").empty());
}

TEST_F(OrganisationTest, SetPageOrderSkipsUnknownIdsAndKeepsForeignPagesInPlace) {
    notebook("N");
    page("p1", "N", 7, false, "2025-01-01T00:00:00Z");
    page("p2", "N", 5, false, "2025-01-02T00:00:00Z");
    page("p3", "N", 0, false, "2025-01-03T00:00:00Z");
    page("foreign", "M", 9, false, "2025-01-03T00:00:00Z");
    const std::string p2_before = s.text(s.note_path("p2"));

    // Each id found in N gets its index in the list plus one: p3 gets 1 and p1 gets 3, since the
    // unknown x still takes slot 2. foreign lives in M and keeps 9, and p2, not listed, keeps 5
    // and its exact file bytes.
    set_page_order(s.state, "N", {"p3", "x", "p1", "foreign"});
    EXPECT_EQ(s.read("p3").meta.position, 1);
    EXPECT_EQ(s.read("p1").meta.position, 3);
    EXPECT_EQ(s.read("foreign").meta.position, 9);
    EXPECT_EQ(s.text(s.note_path("p2")), p2_before);
    EXPECT_EQ(s.read("p1").meta.updated_at, "2025-06-01T00:00:00Z");
    EXPECT_EQ(page_ids("N"), (std::vector<std::string>{"p3", "p1", "p2"}));

    // A page indexed but gone from disk stops the command there.
    fs::remove(s.note_path("p2"));
    // p2 is still indexed but its file is gone, so the command fails when it reaches it.
    EXPECT_TRUE(error_text([&] { set_page_order(s.state, "N", {"p1", "p2", "p3"}); }).starts_with("File system error"));
    EXPECT_EQ(s.read("p1").meta.position, 1);
    // p1, before p2 in the list, was already rewritten to 1, while p3, after it, still has 1 from
    // the first call rather than 3.
    EXPECT_EQ(s.read("p3").meta.position, 1);
}

TEST_F(OrganisationTest, PinsAndFavouritesRewriteWithoutChangingUpdatedAt) {
    notebook("N");
    page("p", "N", 3, false, "2025-01-01T00:00:00Z");
    const NoteSummary pinned = set_pinned(s.state, "p", true);
    EXPECT_TRUE(pinned.pinned);
    EXPECT_EQ(pinned.position, 3);
    EXPECT_EQ(pinned.updated_at, "2025-06-01T00:00:00Z");
    EXPECT_TRUE(s.read("p").meta.pinned);

    const NoteSummary unpinned = set_pinned(s.state, "p", false);
    EXPECT_FALSE(unpinned.pinned);
    EXPECT_EQ(s.text(s.note_path("p")).find("pinned:"), std::string::npos);

    EXPECT_TRUE(set_favorite(s.state, "p", true).favorite);
    EXPECT_TRUE(s.read("p").meta.favorite);
    EXPECT_EQ(error_text([&] { set_favorite(s.state, "nope", true); }), "Note not found: nope");

    fs::remove(s.note_path("p"));
    EXPECT_TRUE(error_text([&] { set_favorite(s.state, "p", false); }).starts_with("File system error: "));
    // The failed rewrite leaves the note in the index.
    EXPECT_TRUE(s.is_indexed("p"));
}

TEST_F(OrganisationTest, FolderPageIsKeptOnNotebooksOnly) {
    notebook("N");
    page("p", "N", 0, false, "2025-01-01T00:00:00Z");
    const std::string page_before = s.text(s.note_path("p"));

    set_folder_page(s.state, "N", "p");
    EXPECT_EQ(s.read("N").meta.last_page, "p");
    EXPECT_EQ(s.read("N").meta.updated_at, "2025-06-01T00:00:00Z");

    set_folder_page(s.state, "p", "q");  // a page is no notebook
    EXPECT_EQ(s.text(s.note_path("p")), page_before);
    // Neither a page nor a missing id raises an error, and nothing is written for either.
    set_folder_page(s.state, "missing", "q");
    EXPECT_FALSE(fs::exists(s.note_path("missing")));

    set_folder_page(s.state, "N", "");
    EXPECT_EQ(s.text(s.note_path("N")).find("lastPage"), std::string::npos);
}

TEST_F(OrganisationTest, ViewStateChangesOnlyTheFourViewFields) {
    page("v", "", 0, false, "2025-01-01T00:00:00Z", "View");
    Note before = s.read("v");

    set_view_state(s.state, "v", {true, true, "outline", 42});
    Note after = s.read("v");
    EXPECT_TRUE(after.meta.wrap);
    EXPECT_TRUE(after.meta.preview);
    EXPECT_EQ(after.meta.sidebar, "outline");
    EXPECT_EQ(after.meta.cursor, 42u);
    after.meta.wrap = before.meta.wrap;
    after.meta.preview = before.meta.preview;
    after.meta.sidebar = before.meta.sidebar;
    after.meta.cursor = before.meta.cursor;
    // With the four fields set back, the rendered note equals the original, so nothing else in the
    // frontmatter or the body changed.
    EXPECT_EQ(render_note(after.meta, after.body), render_note(before.meta, before.body));

    set_view_state(s.state, "absent", {true, false, "", 1});
    EXPECT_FALSE(fs::exists(s.note_path("absent")));
}

}  // namespace
}  // namespace duzarer::testing
