// Edits another program makes to a note file while the page holds it: a save never loses
// them; the version it replaces is kept in the Recycle Bin as a page of its own.
#include <gtest/gtest.h>

#include <filesystem>

#include "commands/command_table.h"
#include "commands/services.h"
#include "core/app_error.h"
#include "core/files.h"
#include "support/notes_state.h"
#include "trash/trash.h"

namespace duzarer::testing {
namespace {

namespace fs = std::filesystem;

class OutsideChangesTest : public ::testing::Test {
protected:
    NotesState s;
    Services services;
    CommandTable table = build_command_table();

    // Runs a command as the page calls it; the reply, or the error text as a JSON string.
    Json call(const std::string& name, const Json& args) {
        CommandContext context{s.state, services, "main", {}, {}, true, nullptr};
        const CallResult result = invoke_command(*table.find(name), context, args);
        return result.reply.value();
    }
    Json save(const std::string& body, const std::string& title = "Plan") {
        return call("save_note", {{"input", {{"id", "plan"}, {"title", title}, {"body", body}}}});
    }
    void edit_outside(const std::string& from, const std::string& to) {
        std::string text = read_file(s.note_path("plan"));
        text.replace(text.find(from), from.size(), to);
        write_file_atomically(s.note_path("plan"), text);
    }
    std::vector<TrashEntry> bin() { return list_trash(s.state.trash_dir); }
};

TEST_F(OutsideChangesTest, ALineAddedOutsideIsKeptInTheBinAndRestoresAsAPageOfItsOwn) {
    save("first line\n");
    edit_outside("first line\n", "first line\nadded by another editor\n");

    const Json reply = save("first line\ntyped in the page\n");
    ASSERT_TRUE(reply.contains("keptOutsideVersion")) << reply.dump();
    const std::string bin_id = reply["keptOutsideVersion"]["id"];
    EXPECT_EQ(reply["keptOutsideVersion"]["title"], "Plan (changed outside)");
    EXPECT_EQ(reply["body"], "first line\ntyped in the page\n");
    EXPECT_EQ(s.read("plan").body, "first line\ntyped in the page\n");

    const auto entries = bin();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].id, bin_id);
    EXPECT_EQ(entries[0].title, "Plan (changed outside)");
    EXPECT_EQ(call("restore_trash_item", {{"id", bin_id}}), 1);
    const Json copy = call("get_note", {{"id", bin_id}});
    EXPECT_EQ(copy["body"], "first line\nadded by another editor\n");
    EXPECT_EQ(copy["title"], "Plan (changed outside)");
    EXPECT_EQ(call("get_note", {{"id", "plan"}})["body"], "first line\ntyped in the page\n");
}

TEST_F(OutsideChangesTest, OnlyEditsThePageHasNotSeenAreKept) {
    // The app's own rewrites of fields the page does not hold change nothing.
    save("text\n");
    call("set_view_state", {{"id", "plan"}, {"wrap", true}, {"preview", false}, {"sidebar", "toc"}, {"cursor", 4}});
    call("set_favorite", {{"id", "plan"}, {"favorite", true}});
    call("rename_note", {{"id", "plan"}, {"title", "Renamed"}});
    fs::last_write_time(s.note_path("plan"), fs::file_time_type::clock::now() + std::chrono::hours(1));  // a touch
    EXPECT_FALSE(save("text 2\n").contains("keptOutsideVersion"));

    // A page opened after the outside edit holds that version already.
    edit_outside("text 2\n", "text 3\n");
    EXPECT_EQ(call("get_note", {{"id", "plan"}})["body"], "text 3\n");
    EXPECT_FALSE(save("text 4\n").contains("keptOutsideVersion"));

    // An outside edit stays one after the app rewrote the file for its view state.
    edit_outside("text 4\n", "outside\n");
    call("set_view_state", {{"id", "plan"}, {"wrap", false}, {"preview", false}, {"sidebar", ""}, {"cursor", 1}});
    const Json reply = save("page\n");
    ASSERT_TRUE(reply.contains("keptOutsideVersion"));
    EXPECT_EQ(preview_trash_item(s.state.trash_dir, reply["keptOutsideVersion"]["id"].get<std::string>()).body,
              "outside\n");
    EXPECT_EQ(bin().size(), 1u);
}

TEST_F(OutsideChangesTest, AFileThatNoLongerReadsAsANoteIsKeptWhole) {
    save("body\n");
    write_file_atomically(s.note_path("plan"), "---\ntitle: [broken\n---\nrewritten by hand\n");
    const Json reply = save("page body\n", "Plan B");
    ASSERT_TRUE(reply.contains("keptOutsideVersion"));
    EXPECT_EQ(reply["keptOutsideVersion"]["title"], "Plan B (changed outside)");
    const TrashPreview kept =
        preview_trash_item(s.state.trash_dir, reply["keptOutsideVersion"]["id"].get<std::string>());
    EXPECT_EQ(kept.body, "---\ntitle: [broken\n---\nrewritten by hand\n");
    EXPECT_EQ(s.read("plan").body, "page body\n");
}

}  // namespace
}  // namespace duzarer::testing
