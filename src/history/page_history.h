#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "core/note_changes.h"
#include "history/repository.h"

namespace duzarer {

struct HistoryOptions {
    // A page is recorded once it has had no change for this long.
    std::chrono::milliseconds quiet = std::chrono::seconds(60);
    // How often the folder is compared with its history for changes nobody reported
    // (attachments, pins and view state, files changed by other programs).
    std::chrono::milliseconds sweep = std::chrono::minutes(5);
    // Objects stored one file each are packed together once this many have gathered.
    std::size_t pack_after_files = 1000;
    std::uintmax_t pack_after_bytes = 20'000'000;
    // The name commits are signed with, asked for each commit.
    std::function<std::string()> author = [] { return std::string("Duzarer"); };
};

// The page history: every change to the notes folder becomes a commit of its repository,
// made on a thread of its own so that saves never wait for it. Changes are coalesced, one
// commit per page once it has been quiet for a while, and whatever is pending is recorded
// when the history closes. What changed while the app was not running is recorded first.
class PageHistory : public NoteChangeListener {
public:
    // Opens the data folder's repository, creating it on first use. Throws AppError.
    PageHistory(const std::filesystem::path& data_dir, HistoryOptions options = {});
    // Records everything pending, then stops the thread.
    ~PageHistory() override;
    PageHistory(const PageHistory&) = delete;
    PageHistory& operator=(const PageHistory&) = delete;

    // Starts the thread; its first work is recording what changed since the last commit.
    void start();

    void note_changed(const std::filesystem::path& file, NoteChange change) override;

    // Records every change there is now, pending or not, and returns when done.
    void record_all_now();
    // Records one file now if it differs from its last version; message empty: the usual
    // description of the change.
    void record_file_now(const std::filesystem::path& file, const std::string& message = {});

    // Runs fn with the repository, one user at a time.
    template <typename Fn>
    auto with_repository(Fn&& fn) {
        std::lock_guard guard(repository_mutex_);
        return fn(repository_);
    }

    const std::filesystem::path& data_dir() const { return repository_.root(); }
    std::string author() const;

private:
    using Clock = std::chrono::steady_clock;
    struct Pending {
        NoteChange change = NoteChange::Saved;
        Clock::time_point last;
        std::optional<std::string> last_text;  // a page about to go to the bin: its last text
    };
    // Due: the reported changes whose time has come. Sweep: those, and every other change
    // that has been quiet long enough. Everything: all changes. StartUp: all, at start.
    enum class Round { Due, Sweep, Everything, StartUp };

    void run();
    // Records the changes that are due (or all of them) under the repository lock.
    void record_round(Round round);
    std::map<std::string, Pending> take_pending(Round round, Clock::time_point now);

    HistoryOptions options_;
    std::mutex repository_mutex_;
    NotesRepository repository_;

    std::mutex pending_mutex_;
    std::condition_variable wake_;
    std::map<std::string, Pending> pending_;  // by path relative to the data folder
    std::uint64_t generation_ = 0;            // counts reported changes, so the thread sees new ones
    bool stopping_ = false;
    bool started_ = false;
    std::thread worker_;
};

}  // namespace duzarer
