// The notes folder watched through the real inotify watcher: changes made by other programs
// reach the index and are reported; the app's own writes are not.
#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <mutex>

#include "core/app_error.h"
#include "notes/note_ops.h"
#include "notes/organisation.h"
#include "notes/text_search.h"
#include "support/notes_state.h"
#include "watch/notes_watcher.h"
#include "watch/outside_changes.h"

namespace duzarer::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Ids = std::vector<std::string>;

// Runs the watcher as the app does and keeps what every batch came to, reported or not.
class WatchedNotes : public ::testing::Test {
protected:
    // The fixture watches the fixture's own notes folder with the timing pair {50ms, 300ms}. The
    // constructor starts the watcher at once, so every test sees changes from its first line.
    WatchedNotes() : watcher_(make_notes_watcher(s_.state.notes_dir, {50ms, 300ms})) {
        // The callback runs on the watcher's thread. take_outside_changes updates the index there,
        // and the mutex guards the deque the test thread reads.
        watcher_->start([this](const FolderChanges& batch) {
            NotesChanged changes = take_outside_changes(s_.state, batch);
            const std::lock_guard lock(mutex_);
            batches_.push_back(std::move(changes));
            arrived_.notify_all();
        });
    }
    // stop() runs before the members are destroyed, so the callback cannot touch batches_ or the
    // index after they are gone.
    ~WatchedNotes() override { watcher_->stop(); }

    // The next batch, within a generous time for a loaded machine.
    NotesChanged next_batch() {
        std::unique_lock lock(mutex_);
        // If no batch arrives within 10 s, it throws so the test fails instead of hanging.
        if (!arrived_.wait_for(lock, 10s, [this] { return !batches_.empty(); }))
            throw std::runtime_error("no batch came");
        NotesChanged changes = std::move(batches_.front());
        batches_.pop_front();
        return changes;
    }
    // Every batch seen within the time, after the changes settled.
    std::vector<NotesChanged> batches_within(std::chrono::milliseconds time) {
        // Sleeping first lets slow batches land, then everything queued is drained and returned,
        // empty batches included.
        std::this_thread::sleep_for(time);
        const std::lock_guard lock(mutex_);
        std::vector<NotesChanged> all(batches_.begin(), batches_.end());
        batches_.clear();
        return all;
    }

    void write_outside(const std::string& name, const std::string& id, const std::string& body) {
        Frontmatter f;
        f.id = id;
        f.title = "Title " + id;
        // The atomic write means the watcher only ever sees the finished file.
        write_file_atomically(s_.state.notes_dir / name, render_note(f, body));
    }
    Ids found(std::string_view words, std::size_t limit = 50) {
        Ids ids;
        // index->with runs the search against the index database and returns the hits, whose "id"
        // fields are collected.
        for (const auto& hit : s_.state.index->with([&](Database& db) { return search_text(db, words, limit); }))
            ids.push_back(hit["id"]);
        return ids;
    }

    NotesState s_;
    std::unique_ptr<NotesWatcher> watcher_;
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::deque<NotesChanged> batches_;
};

TEST_F(WatchedNotes, CreateModifyRenameAndDeleteByOtherProgramsReachTheIndex) {
    write_outside("ext.md", "ext", "first words");
    NotesChanged changes = next_batch();
    EXPECT_EQ(changes.changed, Ids{"ext"});
    EXPECT_EQ(changes.removed, Ids{});
    EXPECT_FALSE(changes.refresh);
    EXPECT_EQ(found("first"), Ids{"ext"});

    write_outside("ext.md", "ext", "second words");
    changes = next_batch();
    EXPECT_EQ(changes.changed, Ids{"ext"});
    EXPECT_EQ(found("first"), Ids{});
    EXPECT_EQ(found("second"), Ids{"ext"});

    // A rename keeps the note's id, so it shows up as changed, not removed, and its indexed path
    // moves to the new name.
    fs::rename(s_.state.notes_dir / "ext.md", s_.state.notes_dir / "moved.md");
    changes = next_batch();
    EXPECT_EQ(changes.changed, Ids{"ext"});
    EXPECT_EQ(changes.removed, Ids{});
    const std::string path = s_.state.index->with([](Database& db) {
        Statement select(db, "SELECT path FROM notes WHERE id = 'ext'");
        return select.step() ? select.text(0) : std::string();
    });
    EXPECT_EQ(fs::path(path).filename(), "moved.md");

    fs::remove(s_.state.notes_dir / "moved.md");
    changes = next_batch();
    EXPECT_EQ(changes.changed, Ids{});
    EXPECT_EQ(changes.removed, Ids{"ext"});
    EXPECT_FALSE(s_.is_indexed("ext"));
    EXPECT_EQ(found("second"), Ids{});
}

TEST_F(WatchedNotes, TheAppsOwnWritesAreNotReported) {
    NoteInput in;
    in.title = "Mine";
    in.body = "my own words";
    const std::string id = save_note(s_.state, in).note.meta.id;
    in.id = id;
    in.body = "changed words";
    save_note(s_.state, in);
    rename_note(s_.state, id, "Renamed");
    set_pinned(s_.state, id, true);
    delete_note(s_.state, id);
    // Saving, renaming, pinning and deleting through the app may produce batches, but each must be
    // empty.
    for (const auto& changes : batches_within(1500ms)) EXPECT_TRUE(changes.empty());

    // Another program writing over the app's file is reported, though the app wrote it before.
    in.id.reset();
    const std::string other = save_note(s_.state, in).note.meta.id;
    // This drains the batches from the app's save, so the next batch is the outside write alone.
    batches_within(600ms);
    write_outside(other + ".md", other, "theirs");
    NotesChanged changes = next_batch();
    EXPECT_EQ(changes.changed, Ids{other});
    EXPECT_EQ(found("theirs"), Ids{other});
}

TEST(WatchedBurst, IsOneRefreshWhenTooLargeToList) {
    NotesState s;
    std::mutex mutex;
    std::vector<NotesChanged> batches;
    // A quiet spell long enough for every write of the burst to fall into one batch.
    const auto watcher = make_notes_watcher(s.state.notes_dir, {1500ms, 60s});
    watcher->start([&](const FolderChanges& batch) {
        NotesChanged changes = take_outside_changes(s.state, batch);
        const std::lock_guard lock(mutex);
        batches.push_back(std::move(changes));
    });
    // Writing more than kMaxListedIds notes makes the batch report a refresh with no id list.
    const std::size_t count = kMaxListedIds + 100;
    for (std::size_t i = 0; i < count; ++i) {
        Frontmatter f;
        f.id = "b" + std::to_string(i);
        write_file_atomically(s.note_path(f.id), render_note(f, "burst"));
    }
    // This polls for up to 200 × 100 ms = 20 s until every note is indexed, then waits a little
    // longer for the callback to finish.
    for (int i = 0; i < 200 && s.indexed_rows() < count; ++i) std::this_thread::sleep_for(100ms);
    std::this_thread::sleep_for(200ms);
    watcher->stop();
    // A single batch shows the whole burst fell into one quiet spell.
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_TRUE(batches[0].refresh);
    EXPECT_TRUE(batches[0].changed.empty());
    EXPECT_EQ(s.indexed_rows(), count);
    const std::size_t found =
        s.state.index->with([](Database& db) { return search_text(db, "burst", kMaxTextSearchLimit).size(); });
    EXPECT_EQ(found, count);
}

TEST(NotesChangedJson, IsTheEventsData) {
    EXPECT_EQ(notes_changed_json({{"a", "b"}, {"c"}, false}),
              R"({"changed":["a","b"],"removed":["c"],"refresh":false})");
    EXPECT_EQ(notes_changed_json({{}, {}, true}), R"({"changed":[],"removed":[],"refresh":true})");
}

TEST(OwnWrites, KnowsTheStateTheAppLeftAFileIn) {
    TempDir dir;
    const fs::path file = dir.path() / "n.md";
    OwnWrites own;
    // OwnWrites tracks the state the app left a file in: after wrote() or removing(), any other
    // change to the file makes is_as_left false again.
    EXPECT_FALSE(own.is_as_left(file));  // never touched by the app
    write_file_atomically(file, "one");
    own.wrote(file);
    EXPECT_TRUE(own.is_as_left(file));
    write_file_atomically(file, "two");  // someone else
    EXPECT_FALSE(own.is_as_left(file));
    own.removing(file);
    fs::remove(file);
    EXPECT_TRUE(own.is_as_left(file));
    write_file_atomically(file, "three");
    EXPECT_FALSE(own.is_as_left(file));
}

}  // namespace
}  // namespace duzarer::testing
