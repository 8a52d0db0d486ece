#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace duzarer {

// Note files changed in the notes folder since the last report, by anyone.
struct FolderChanges {
    std::vector<std::string> names;  // file names (not paths), each once
    bool overflow = false;           // events were lost: anything may have changed
};

// When a report goes out: once the folder has been quiet for `quiet`, or `at_most` after the
// first change, whichever comes first. A burst (more than burst_names files, or events lost)
// is waited out until quiet, for at most burst_at_most: taking it in pieces would read the
// files of each piece again at the next (their stamps are too fresh to trust).
struct Coalescing {
    std::chrono::milliseconds quiet{200};
    std::chrono::milliseconds at_most{1000};
    std::size_t burst_names = 500;
    std::chrono::milliseconds burst_at_most{10000};
};

// Watches the notes folder for note files created, changed, renamed or deleted, and hands
// the changes over in batches on a thread of its own. One implementation per platform.
class NotesWatcher {
public:
    using Handler = std::function<void(const FolderChanges&)>;
    virtual ~NotesWatcher() = default;
    // Starts watching; handler runs on the watcher's thread, one batch at a time. Throws
    // AppError when the folder cannot be watched.
    virtual void start(Handler handler) = 0;
    // Stops and waits for a running handler to return. Safe to call twice.
    virtual void stop() = 0;
};

// The platform's watcher for the folder.
std::unique_ptr<NotesWatcher> make_notes_watcher(const std::filesystem::path& notes_dir, Coalescing coalescing = {});

}  // namespace duzarer
