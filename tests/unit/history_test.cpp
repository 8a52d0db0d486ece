/*
 * Checks the page history, a git repository in the data folder that records note changes as
 * commits. Each test opens a PageHistory and registers it on the NotesState fixture, so note
 * operations report their changes to it. record_all_now turns pending changes into commits at
 * once, while start records in the background after a quiet time. The helpers read commits and the
 * index through libgit2 inside with_repository, and call goes through the command table as a
 * client would.
 */
#include <gtest/gtest.h>

#include <thread>

#include "commands/command_table.h"
#include "commands/services.h"
#include "core/app_error.h"
#include "history/page_history.h"
#include "history/page_versions.h"
#include "notes/note_ops.h"
#include "support/notes_state.h"
#include "trash/trash.h"

namespace duzarer::testing {
namespace {
namespace fs = std::filesystem;

// The first lines of the branch's commits, newest first.
std::vector<std::string> commit_summaries(PageHistory& history) {
    // Walks back from the branch head in topological order, newest first, collecting each commit's
    // first line. An unborn branch gives an empty list.
    return history.with_repository([](NotesRepository& repository) {
        std::vector<std::string> summaries;
        const auto head = repository.head();
        if (!head) return summaries;
        git_revwalk* raw = nullptr;
        git_revwalk_new(&raw, repository.raw());
        const git::Revwalk walk(raw);
        git_revwalk_sorting(walk.get(), GIT_SORT_TOPOLOGICAL);
        git_revwalk_push(walk.get(), &*head);
        git_oid oid;
        while (git_revwalk_next(&oid, walk.get()) == 0) {
            git_commit* commit = nullptr;
            git_commit_lookup(&commit, repository.raw(), &oid);
            summaries.emplace_back(git_commit_summary(commit));
            git_commit_free(commit);
        }
        return summaries;
    });
}

// Lists the paths in the repository's index, which is what the next commit would hold.
std::vector<std::string> tracked_files(PageHistory& history) {
    return history.with_repository([](NotesRepository& repository) {
        std::vector<std::string> files;
        git_index* index = repository.index();
        for (std::size_t i = 0; i < git_index_entrycount(index); ++i)
            files.emplace_back(git_index_get_byindex(index, i)->path);
        return files;
    });
}

Frontmatter meta(const std::string& id, const std::string& title) {
    Frontmatter m;
    m.id = id;
    m.title = title;
    return m;
}

NoteInput page_input(const std::string& id, const std::string& title, const std::string& body) {
    NoteInput input;
    input.id = id;
    input.title = title;
    input.body = body;
    return input;
}

class HistoryTest : public ::testing::Test {
protected:
    fs::path data_dir() const { return notes.state.notes_dir.parent_path(); }

    // A history whose quiet time is short, so that tests can wait it out.
    std::unique_ptr<PageHistory> open(std::chrono::milliseconds quiet = std::chrono::hours(1)) {
        // The sweep is held at an hour so that only the quiet time drives background recording.
        // With the default hour of quiet, tests get commits only from record_all_now or from
        // closing the history.
        HistoryOptions options;
        options.quiet = quiet;
        options.sweep = std::chrono::hours(1);
        auto history = std::make_unique<PageHistory>(data_dir(), options);
        // Setting note_changes is what makes save_note and the other note operations report to
        // this history. The state keeps a raw pointer, so the history must outlive any later save
        // or be detached.
        notes.state.note_changes = history.get();
        return history;
    }

    std::vector<PageVersion> versions(PageHistory& history, const std::string& path) {
        return history.with_repository(
            [&](NotesRepository& repository) { return list_page_versions(repository, path); });
    }

    // Turns a non-Ok result into a runtime_error carrying the reply's text, so tests can compare
    // error messages directly.
    Json call(PageHistory& history, const std::string& name, const Json& args) {
        static const CommandTable table = build_command_table();
        Services services;
        services.history = &history;
        CommandContext context{notes.state, services, "main", {}, {}, true};
        const CallResult result = invoke_command(*table.find(name), context, args);
        if (result.status != CallResult::Status::Ok) throw std::runtime_error(result.reply.value().get<std::string>());
        return result.reply.value();
    }

    NotesState notes;
};

TEST_F(HistoryTest, FirstStartRecordsTheNotesFolderAndKeepsEverythingElseOut) {
    notes.put_note(meta("a", "Alpha"), "First words.");
    fs::create_directories(notes.state.assets_dir());
    write_file_atomically(notes.state.assets_dir() / "pic.png", "png bytes");
    write_file_atomically(notes.state.settings_file, "{}");
    write_file_atomically(data_dir() / "index.sqlite", "not ours");
    write_file_atomically(notes.state.notes_dir / ".a.md.0123456789ab.tmp", "half a save");
    fs::create_directories(notes.state.trash_dir);
    write_file_atomically(notes.state.trash_dir / "old.md", "---\n---\n");

    auto history = open();
    history->record_all_now();

    EXPECT_TRUE(fs::exists(data_dir() / ".gitignore"));
    // Only the note and its asset are tracked. Settings, the unrelated database, the half-written
    // temporary file and the bin all stay out.
    EXPECT_EQ(tracked_files(*history), (std::vector<std::string>{"notes/a.md", "notes/assets/pic.png"}));
    EXPECT_EQ(commit_summaries(*history), (std::vector<std::string>{"Page history started"}));

    // Reopening finds the same repository and nothing new to record.
    history.reset();
    history = open();
    history->record_all_now();
    EXPECT_EQ(commit_summaries(*history).size(), 1u);
}

TEST_F(HistoryTest, SavesAreCoalescedIntoOneCommitPerPageOnceQuiet) {
    notes.put_note(meta("seed", "Seed"));
    // Long enough that the four saves below fall within it even on a loaded machine.
    auto history = open(std::chrono::seconds(5));
    history->start();
    // The first round records the folder as it finds it; saves made while it runs go into that
    // first commit, so they wait for it here.
    for (int i = 0; i < 400 && commit_summaries(*history).empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_EQ(commit_summaries(*history).size(), 1u);
    // first keeps the path of p's file for the size check below.
    const Note first = save_note(notes.state, page_input("p", "Plan", "one")).note;
    save_note(notes.state, page_input("p", "Plan", "one two"));
    save_note(notes.state, page_input("p", "Plan", "one two three"));
    save_note(notes.state, page_input("q", "Other", "x"));

    // Nothing is recorded while the pages are being written to.
    EXPECT_LE(commit_summaries(*history).size(), 1u);

    for (int i = 0; i < 400 && commit_summaries(*history).size() < 3; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const auto summaries = commit_summaries(*history);
    // Three saves of p within the quiet time make one commit and q makes another, which with the
    // first commit gives three.
    ASSERT_EQ(summaries.size(), 3u);
    EXPECT_TRUE(std::find(summaries.begin(), summaries.end(), "Created \u201cPlan\u201d") != summaries.end());
    EXPECT_TRUE(std::find(summaries.begin(), summaries.end(), "Created \u201cOther\u201d") != summaries.end());
    const auto listed = versions(*history, "notes/p.md");
    ASSERT_EQ(listed.size(), 1u);
    // The only listed version of p is its last save, so its size equals the file as it is now.
    EXPECT_EQ(listed[0].size, fs::file_size(first.path));

    // A later edit, pending when the history closes, is recorded as it closes.
    save_note(notes.state, page_input("p", "Plan", "one two three four"));
    history.reset();
    history = open();
    EXPECT_EQ(commit_summaries(*history).front(), "Edited \u201cPlan\u201d");
}

TEST_F(HistoryTest, DeletesAndRestoresAreRecordedWithTheLastEditsBeforeTheDelete) {
    auto history = open();
    save_note(notes.state, page_input("p", "Plan", "recorded text"));
    history->record_all_now();
    // Edited, then deleted before the edit was recorded: the edit reaches the history.
    save_note(notes.state, page_input("p", "Plan", "last words before the bin"));
    delete_note(notes.state, "p");
    history->record_all_now();

    auto summaries = commit_summaries(*history);
    ASSERT_GE(summaries.size(), 3u);
    // The pending edit is committed before the delete, so the newest commit is the move to the bin
    // and the one below it is the edit.
    EXPECT_EQ(summaries[0], "Moved \u201cPlan\u201d to the Recycle Bin");
    EXPECT_EQ(summaries[1], "Edited \u201cPlan\u201d");

    notes.state.index->with(
        [&](Database& db) { return restore_trashed_note(db, notes.state.notes_dir, notes.state.trash_dir, "p"); });
    // restore_trashed_note works on the database and files directly, so the change is reported to
    // the history by hand.
    notes.state.note_changed(notes.state.notes_dir / "p.md", NoteChange::Restored);
    history->record_all_now();
    EXPECT_EQ(commit_summaries(*history).front(), "Restored \u201cPlan\u201d from the Recycle Bin");

    // The restored version is listed although its text is the one before the bin.
    const auto listed = versions(*history, "notes/p.md");
    // Three versions: the restore, the edit and the creation. The move to the bin is not among
    // them.
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_EQ(listed[0].summary, "Restored \u201cPlan\u201d from the Recycle Bin");
    EXPECT_EQ(listed[1].summary, "Edited \u201cPlan\u201d");
}

TEST_F(HistoryTest, HistoryListsPreviewsAndRestoresVersionsAcrossARename) {
    notes.put_note(meta("seed", "Seed"));
    auto history = open();
    history->record_all_now();
    save_note(notes.state, page_input("p", "Draft", "first version"));
    history->record_all_now();
    save_note(notes.state, page_input("p", "Draft", "second version"));
    history->record_all_now();
    rename_note(notes.state, "p", "Final");
    history->record_all_now();
    // Only the view state changes: not a version of its own.
    rewrite_note(notes.state, "p", [](Note& note) { note.meta.cursor = 42; });
    history->record_all_now();
    // Another program renames the file; the page keeps its id.
    fs::rename(notes.state.notes_dir / "p.md", notes.state.notes_dir / "renamed.md");
    notes.state.index->with([&](Database& db) { rebuild_index(db, notes.state.notes_dir); });
    history->record_all_now();
    // The rebuilt index now maps id p to renamed.md, so the history follows the page to its new
    // file.
    EXPECT_EQ(commit_summaries(*history).front(), "Renamed the file of \u201cFinal\u201d");

    const Json listed = call(*history, "list_page_history", {{"id", "p"}});
    // The cursor change and the outside rename add no version, leaving the rename to Final, the
    // edit and the creation. The seed's start commit does not belong to p.
    ASSERT_EQ(listed.size(), 3u) << listed.dump();
    EXPECT_EQ(listed[0]["summary"], "Renamed \u201cDraft\u201d to \u201cFinal\u201d");
    EXPECT_EQ(listed[1]["summary"], "Edited \u201cDraft\u201d");
    EXPECT_EQ(listed[2]["summary"], "Created \u201cDraft\u201d");
    for (const auto& item : listed) {
        // Each version is a full 40-character hexadecimal commit id.
        EXPECT_EQ(item["version"].get<std::string>().size(), 40u);
        EXPECT_EQ(item["at"].get<std::string>().size(), 20u);
    }

    const Json oldest = call(*history, "get_page_version", {{"id", "p"}, {"version", listed[2]["version"]}});
    EXPECT_EQ(oldest["title"], "Draft");
    EXPECT_EQ(oldest["body"], "first version");
    // The old text is served, but the path is where the page lives now.
    EXPECT_EQ(oldest["path"], (notes.state.notes_dir / "renamed.md").string());

    const Json restored = call(*history, "restore_page_version", {{"id", "p"}, {"version", listed[2]["version"]}});
    EXPECT_EQ(restored["body"], "first version");
    EXPECT_EQ(restored["title"], "Draft");
    // rfind from position 0 checks only for the prefix, since the rest of the summary varies.
    EXPECT_EQ(commit_summaries(*history).front().rfind("Restored the version of ", 0), 0u);
    // The text it replaced is still a version: nothing is lost.
    const Json after = call(*history, "list_page_history", {{"id", "p"}});
    EXPECT_EQ(after.size(), listed.size() + 1);
}

TEST_F(HistoryTest, CommandsRefuseUnknownPagesAndVersions) {
    auto history = open();
    save_note(notes.state, page_input("p", "Plan", "text"));
    history->record_all_now();
    struct Case {
        const char* command;
        Json args;
        const char* error;
    };
    // HEAD and a path are refused as malformed before any lookup. Well-formed ids that are not
    // commits of this page get a different message.
    const Case cases[] = {
        {"list_page_history", {{"id", "missing"}}, "Note not found: missing"},
        {"get_page_version", {{"id", "p"}, {"version", "HEAD"}}, "Invalid page version."},
        {"get_page_version", {{"id", "p"}, {"version", "../../etc/passwd"}}, "Invalid page version."},
        {"get_page_version",
         {{"id", "p"}, {"version", std::string(40, '0')}},
         "This version isn't in the page's history."},
        {"restore_page_version",
         {{"id", "p"}, {"version", std::string(40, 'a')}},
         "This version isn't in the page's history."},
    };
    const auto before = notes.snapshot();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        try {
            call(*history, c.command, c.args);
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), c.error);
        }
    }
    // No refusal may touch the notes: the folder's snapshot is unchanged.
    EXPECT_EQ(notes.snapshot(), before);
}

TEST_F(HistoryTest, PackedHistoryReadsAsBefore) {
    auto history = open();
    for (int i = 0; i < 5; ++i) {
        save_note(notes.state, page_input("p", "Plan", "version " + std::to_string(i)));
        history->record_all_now();
    }
    const auto before = versions(*history, "notes/p.md");
    const auto loose_files = [&] {
        std::size_t count = 0;
        for (const auto& entry : fs::recursive_directory_iterator(data_dir() / ".git" / "objects"))
            if (entry.is_regular_file() && entry.path().parent_path().filename().string().size() == 2) ++count;
        return count;
    };
    const std::size_t loose_before = loose_files();
    EXPECT_EQ(history->with_repository([](NotesRepository& r) { return r.pack_loose_objects(1000, 1'000'000'000); }),
              0u);
    // The trees and commits are packed; the pages' texts stay one file each.
    const std::size_t packed = history->with_repository([](NotesRepository& r) { return r.pack_loose_objects(1, 0); });
    // 15 is three objects per recording over five saves: the commit, the root tree and the notes
    // tree.
    EXPECT_EQ(packed, 15u);
    EXPECT_EQ(loose_files(), loose_before - packed);

    // The comma operator resets the old history before the new one is opened, so the two never
    // overlap.
    auto reopened = (history.reset(), open());
    const auto after = versions(*reopened, "notes/p.md");
    ASSERT_EQ(after.size(), before.size());
    const Json oldest = call(*reopened, "get_page_version", {{"id", "p"}, {"version", after.back().version}});
    EXPECT_EQ(oldest["body"], "version 0");

    // A later run takes the loose texts from the list the last check kept, and packs the rest.
    EXPECT_EQ(fs::file_size(data_dir() / ".git" / "duzarer-loose-texts"), (loose_before - packed) * GIT_OID_RAWSZ);
    save_note(notes.state, page_input("p", "Plan", "version 5"));
    reopened->record_all_now();
    const std::size_t loose_now = loose_files();
    // The new save adds a commit and two trees, which are packed, while its text stays loose and
    // is remembered.
    EXPECT_EQ(reopened->with_repository([](NotesRepository& r) { return r.pack_loose_objects(1, 0); }), 3u);
    EXPECT_EQ(loose_files(), loose_now - 3);
    EXPECT_EQ(versions(*reopened, "notes/p.md").size(), before.size() + 1);
}

TEST_F(HistoryTest, ManyPagesChangedAtOnceBecomeOneCommit) {
    notes.put_note(meta("seed", "Seed"));
    auto history = open();
    history->record_all_now();
    for (int i = 0; i < 25; ++i) save_note(notes.state, page_input("n" + std::to_string(i), "Page", "text"));
    history->record_all_now();
    // Twenty-five pages recorded together give one commit whose summary counts the pages instead
    // of naming one.
    EXPECT_EQ(commit_summaries(*history), (std::vector<std::string>{"Changes to 25 pages", "Page history started"}));
}

TEST_F(HistoryTest, LocksLeftByAKilledProcessDoNotStopTheNextStart) {
    save_note(notes.state, page_input("p", "Plan", "text"));
    open()->record_all_now();
    // The history opened above is already destroyed, so the pointer is cleared before the next
    // save reports to it.
    notes.state.note_changes = nullptr;
    // Empty lock files stand where a killed process would have left them. The next start must
    // still be able to commit.
    write_file_atomically(data_dir() / ".git" / "index.lock", "");
    write_file_atomically(data_dir() / ".git" / "refs" / "heads" / "main.lock", "");
    save_note(notes.state, page_input("p", "Plan", "more text"));
    auto history = open();
    history->record_all_now();
    EXPECT_EQ(commit_summaries(*history).size(), 2u);
}

TEST_F(HistoryTest, ADataFolderInsideAnotherRepositoryGetsItsOwn) {
    git::Library library;
    git_repository* outer = nullptr;
    // The folder above the data folder becomes a repository. The history must still create .git in
    // the data folder itself instead of using the outer one.
    ASSERT_EQ(git_repository_init(&outer, notes.root().c_str(), 0), 0);
    git_repository_free(outer);
    auto history = open();
    EXPECT_TRUE(fs::is_directory(data_dir() / ".git"));
}

}  // namespace
}  // namespace duzarer::testing
