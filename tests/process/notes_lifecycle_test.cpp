/*
 * Exercises the note commands end to end against a running server. It covers creating a notebook
 * and pages, ordering, pinning and view state, refusals, deleting to the Recycle Bin, restoring,
 * and the start-up purge of expired bin items. ok asserts a 200 reply and returns the body, so
 * each step both checks and feeds the next, and save wraps its argument as save_note's input. At
 * the end the lifecycle test reads the files back with parse_note to confirm every field the
 * commands set was written to disk.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "core/files.h"
#include "notes/note_format.h"
#include "support/server_process.h"

namespace duzarer::testing {
namespace {

namespace fs = std::filesystem;

// EXPECT only records the failure, so the body is still returned and later checks still run.
Json ok(const Reply& reply) {
    EXPECT_EQ(reply.status, 200) << reply.body.dump();
    return reply.body;
}

std::vector<std::string> ids_of(const Json& list) {
    std::vector<std::string> ids;
    for (const auto& item : list) ids.push_back(item.at("id").get<std::string>());
    return ids;
}

Json save(const ServerProcess& server, Json input) { return ok(server.call("save_note", {{"input", input}})); }

// One notebook from creation through the Recycle Bin and back, as the page drives it.
TEST(NotesLifecycle, NotebookThroughTheBinAndBack) {
    ServerProcess server;
    // The body given to a folder-kind note is dropped, as on_disk(nb).body confirms at the end.
    const std::string nb = save(server, {{"title", "Physics"}, {"kind", "folder"}, {"body", "dropped"}})["id"];
    std::vector<std::string> pages;
    for (int i = 1; i <= 3; ++i) {
        const Json page = save(server, {{"title", "Week " + std::to_string(i)},
                                        {"folder", nb},
                                        {"subject", "dropped"},
                                        {"tags", {"dropped"}},
                                        {"body", "Notes for week " + std::to_string(i) + "\n"}});
        // A page saved into a folder loses the subject and tags it was saved with.
        EXPECT_EQ(page["subject"], "");
        EXPECT_EQ(page["tags"], Json::array());
        pages.push_back(page["id"]);
    }
    const std::string p1 = pages[0], p2 = pages[1], p3 = pages[2];
    auto page_order = [&] { return ids_of(ok(server.call("list_folder_pages", {{"folder", nb}}))); };
    EXPECT_EQ(page_order(), pages);  // created in the same second: by title

    EXPECT_EQ(ok(server.call("set_page_order", {{"folder", nb}, {"ids", {p3, p1, p2}}})), nullptr);
    EXPECT_EQ(page_order(), (std::vector<std::string>{p3, p1, p2}));
    EXPECT_EQ(ok(server.call("set_pinned", {{"id", p2}, {"pinned", true}}))["pinned"], true);
    // Pinning moves p2 ahead of the set order p3, p1.
    EXPECT_EQ(page_order(), (std::vector<std::string>{p2, p3, p1}));
    EXPECT_EQ(ok(server.call("set_favorite", {{"id", p1}, {"favorite", true}}))["favorite"], true);
    // Surrounding spaces are trimmed from the new title.
    EXPECT_EQ(ok(server.call("rename_note", {{"id", p3}, {"title", "  Week three "}}))["title"], "Week three");
    // Recorded as the notebook's lastPage, which on_disk checks later.
    EXPECT_EQ(ok(server.call("set_folder_page", {{"id", nb}, {"page", p1}})), nullptr);
    EXPECT_EQ(ok(server.call("set_view_state",
                             {{"id", p1}, {"wrap", true}, {"preview", false}, {"sidebar", "toc"}, {"cursor", 17}})),
              nullptr);

    // Refusals reach the page as plain sentences and change nothing.
    const Reply hostile = server.call("save_note", {{"input", {{"id", "../escape"}, {"title", "x"}}}});
    EXPECT_EQ(hostile.status, 400);
    EXPECT_EQ(hostile.body, "Invalid note id.");
    EXPECT_EQ(server.call("restore_trash_item", {{"id", "a/b"}}).body, "Invalid Recycle Bin item.");
    EXPECT_EQ(server.call("set_pinned", {{"id", "nope"}, {"pinned", true}}).body, "Note not found: nope");

    // Deleting the notebook takes its three pages with it, so four files land in the data folder's
    // trash.
    EXPECT_EQ(ok(server.call("delete_note", {{"id", nb}})), nullptr);
    EXPECT_TRUE(ok(server.call("list_notes")).empty());
    EXPECT_TRUE(page_order().empty());
    for (const auto& id : {nb, p1, p2, p3}) EXPECT_TRUE(fs::exists(server.data_dir() / "trash" / (id + ".md")));

    const Json bin = ok(server.call("list_trash"));
    // The bin shows only the notebook, and its pages count under pageCount.
    ASSERT_EQ(bin.size(), 1u);
    EXPECT_EQ(bin[0]["id"], nb);
    EXPECT_EQ(bin[0]["kind"], "folder");
    EXPECT_EQ(bin[0]["pageCount"], 3);
    // A page inside the bin can still be previewed by its own id.
    const Json preview = ok(server.call("preview_trash_item", {{"id", p1}}));
    EXPECT_EQ(preview["title"], "Week 1");
    EXPECT_EQ(preview["body"], "Notes for week 1\n");
    EXPECT_EQ(preview["truncated"], false);

    // Restoring the notebook brings back 4 notes, itself and its three pages.
    EXPECT_EQ(ok(server.call("restore_trash_item", {{"id", nb}})), 4);
    EXPECT_TRUE(ok(server.call("list_trash")).empty());
    auto listed = ids_of(ok(server.call("list_notes")));
    std::sort(listed.begin(), listed.end());
    std::vector<std::string> all = {nb, p1, p2, p3};
    std::sort(all.begin(), all.end());
    EXPECT_EQ(listed, all);
    // Pinning and positions survive the round trip through the bin.
    EXPECT_EQ(page_order(), (std::vector<std::string>{p2, p3, p1}));

    // Everything the organisation commands set is back on disk.
    auto on_disk = [&](const std::string& id) {
        const auto path = server.notes_dir() / (id + ".md");
        return parse_note(read_file(path), path);
    };
    EXPECT_EQ(on_disk(nb).meta.last_page, p1);
    EXPECT_EQ(on_disk(nb).body, "");
    EXPECT_TRUE(on_disk(p1).meta.favorite);
    EXPECT_EQ(on_disk(p1).meta.sidebar, "toc");
    EXPECT_EQ(on_disk(p1).meta.cursor, 17u);
    // p1 was second in the order p3, p1, p2, and its stored position is 2.
    EXPECT_EQ(on_disk(p1).meta.position, 2);
    EXPECT_TRUE(on_disk(p2).meta.pinned);
    EXPECT_EQ(on_disk(p3).meta.title, "Week three");
    EXPECT_EQ(on_disk(p3).meta.folder, nb);
    const Json note = ok(server.call("get_note", {{"id", p1}}));
    EXPECT_EQ(note["body"], "Notes for week 1\n");
}

// The sidecar dates the deletion in 2020, so the first start deletes the item and reports one. A
// second start finds nothing and prints no purge line.
TEST(NotesLifecycle, StartUpPurgesExpiredBinItems) {
    TempDir home;
    const auto trash = home.path() / "Documents/Duzarer/trash";
    fs::create_directories(trash);
    write_file_atomically(trash / "old.md", "---\nid: old\ntitle: Old\n---\n");
    write_file_atomically(trash / "old.json",
                          R"({"deletedAt":"2020-01-01T00:00:00Z","group":"","original":"","file":""})");
    {
        ServerProcess server(home.path());
        EXPECT_NE(server.stdout_text().find("Deleted 1 expired item(s) from the Recycle Bin.\n"), std::string::npos)
            << server.stdout_text();
        EXPECT_FALSE(fs::exists(trash / "old.md"));
    }
    ServerProcess again(home.path());
    EXPECT_EQ(again.stdout_text().find("expired item"), std::string::npos);
}

}  // namespace
}  // namespace duzarer::testing
