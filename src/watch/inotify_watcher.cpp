// The Linux watcher: inotify on the notes folder (not its subfolders: note files live at the
// top), events gathered on one thread and handed over in coalesced batches.
#ifdef __linux__

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <iostream>
#include <set>
#include <thread>

#include "core/app_error.h"
#include "core/files.h"
#include "core/unique_fd.h"
#include "notes/note_file_rules.h"
#include "watch/notes_watcher.h"

namespace duzarer {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// IN_ONLYDIR makes the watch fail when the path is not a directory. DELETE_SELF and MOVE_SELF
// report the folder itself going away.
constexpr std::uint32_t kWatchedEvents = IN_CLOSE_WRITE | IN_MODIFY | IN_ATTRIB | IN_CREATE | IN_DELETE |
                                         IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
// Past this many names a batch is reported as "anything may have changed": listing them would
// cost more than looking at the whole folder again.
constexpr std::size_t kMaxNames = 100'000;

AppError last_io_error() { return AppError::io(std::error_code(errno, std::system_category())); }

// One background thread polls the inotify descriptor together with an eventfd; a write to the
// eventfd is how stop() wakes it.
class InotifyWatcher final : public NotesWatcher {
public:
    InotifyWatcher(fs::path folder, Coalescing coalescing) : folder_(std::move(folder)), coalescing_(coalescing) {}
    ~InotifyWatcher() override { stop(); }

    void start(Handler handler) override {
        // Non-blocking, so take_events can read until the queue is drained. CLOEXEC keeps the
        // descriptor out of child processes.
        inotify_.reset(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
        if (inotify_.get() < 0) throw last_io_error();
        if (::inotify_add_watch(inotify_.get(), folder_.c_str(), kWatchedEvents) < 0) throw last_io_error();
        wake_.reset(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC));
        if (wake_.get() < 0) throw last_io_error();
        // The thread starts only once both descriptors exist. start must not be called again while
        // a thread is running.
        thread_ = std::thread([this, handler = std::move(handler)] { run(handler); });
    }

    void stop() override {
        // A watcher that was never started, or was already stopped, has no joinable thread, so a
        // repeated call does nothing.
        if (!thread_.joinable()) return;
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto written = ::write(wake_.get(), &one, sizeof one);
        thread_.join();
        inotify_.reset();
        wake_.reset();
    }

private:
    struct Pending {
        std::set<std::string> names;
        bool overflow = false;
        Clock::time_point first{};
        Clock::time_point last{};
        bool any = false;
    };

    void run(const Handler& handler) {
        Pending pending;
        for (;;) {
            int timeout = -1;
            if (pending.any) {
                const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(due(pending) - Clock::now());
                // A negative wait is clamped to 0, so a batch that is already due gets reported
                // without blocking.
                timeout = static_cast<int>(std::max<long long>(0, wait.count()));
            }
            pollfd fds[] = {{wake_.get(), POLLIN, 0}, {inotify_.get(), POLLIN, 0}};
            // EINTR just goes round the loop again; any other poll error ends the thread.
            if (::poll(fds, 2, timeout) < 0 && errno != EINTR) return;
            // The stop request is checked before events, so changes still pending when stop() is
            // called are dropped, not reported.
            if (fds[0].revents != 0) return;
            if (fds[1].revents != 0) take_events(pending);
            if (!pending.any || Clock::now() < due(pending)) continue;
            report(handler, pending);
            pending = {};
        }
    }

    // A batch is due after a quiet gap since its last event, or at the latest a fixed time after
    // its first event. Bursts, meaning an overflow or more than burst_names names, use
    // burst_at_most as that limit instead. With quiet at 200 ms and at_most at 2 s, events
    // arriving every 100 ms are still reported 2 s after the first.
    Clock::time_point due(const Pending& pending) const {
        const bool burst = pending.overflow || pending.names.size() > coalescing_.burst_names;
        return std::min(pending.last + coalescing_.quiet,
                        pending.first + (burst ? coalescing_.burst_at_most : coalescing_.at_most));
    }

    void take_events(Pending& pending) {
        // Aligned so that the cast to inotify_event is valid; one read can return many events.
        alignas(inotify_event) char buffer[64 * 1024];
        for (;;) {
            const ssize_t n = ::read(inotify_.get(), buffer, sizeof buffer);
            if (n <= 0) return;  // drained (EAGAIN), or nothing more to read
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                // Each record is the fixed header followed by len bytes of NUL-padded name.
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                note(pending, *event);
            }
        }
    }

    static void note(Pending& pending, const inotify_event& event) {
        // The queue overflowed, or the folder itself went away or moved: anything may have changed.
        const bool lost = (event.mask & (IN_Q_OVERFLOW | IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) != 0;
        std::string_view name;
        if (event.len > 0) name = event.name;  // padded with NULs
        const bool is_note = !name.empty() && has_note_extension(name) && !is_atomic_write_temporary_name(name);
        // An event on any other file, such as a wrong extension or an atomic-write temporary, is
        // ignored unless it signals loss.
        if (!lost && !is_note) return;
        const auto now = Clock::now();
        if (!pending.any) pending.first = now;
        pending.any = true;
        pending.last = now;
        // Once a batch has overflowed, no more names are collected for it, and the handler
        // receives only the overflow flag.
        if (lost || pending.names.size() >= kMaxNames) {
            pending.overflow = true;
            pending.names.clear();
        }
        if (!pending.overflow) pending.names.emplace(name);
    }

    static void report(const Handler& handler, const Pending& pending) {
        FolderChanges changes;
        changes.overflow = pending.overflow;
        // The set makes the reported names unique and sorted.
        changes.names.assign(pending.names.begin(), pending.names.end());
        // The watcher's thread must outlive any one bad batch.
        try {
            handler(changes);
        } catch (const std::exception& e) {
            std::cerr << "duzarer: couldn't take in the notes changed by other programs: " << e.what() << std::endl;
        }
    }

    const fs::path folder_;
    const Coalescing coalescing_;
    UniqueFd inotify_;
    UniqueFd wake_;
    std::thread thread_;
};

}  // namespace

std::unique_ptr<NotesWatcher> make_notes_watcher(const fs::path& notes_dir, Coalescing coalescing) {
    return std::make_unique<InotifyWatcher>(notes_dir, coalescing);
}

}  // namespace duzarer

#endif
