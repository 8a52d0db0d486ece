/*
 * Records the data folder into a git repository in the background. note_changed queues one Pending
 * entry per repository path under pending_mutex_ and wakes the worker thread that start()
 * launches. run() sleeps until the earliest entry is due or the periodic sweep comes, then calls
 * record_round under repository_mutex_. record_round takes the due entries and asks the repository
 * which files differ from HEAD. It commits pages one each, pairing renames, other files together,
 * or everything in one commit when there is no HEAD or too many pages changed. record_file_now and
 * record_all_now commit on the caller's thread, and the destructor stops the worker and records
 * what is left.
 */
#include "history/page_history.h"

#include <iostream>
#include <set>

#include "core/app_error.h"
#include "core/files.h"
#include "core/memory.h"
#include "history/change_messages.h"
#include "notes/note_format.h"

namespace duzarer {
namespace fs = std::filesystem;
namespace {

// Deletes and restores are recorded soon, but not at once, so that a notebook and its pages
// moved together land in one round.
constexpr auto kPromptDelay = std::chrono::seconds(2);
// More pages than this changed in one round become one commit rather than one each.
constexpr std::size_t kMostSinglePageCommits = 20;

// A page is a .md file directly inside notes/: notes/a.md counts, notes/sub/a.md does not.
// Everything else goes into the grouped commit for other files.
bool is_page_path(const std::string& path) {
    return path.starts_with("notes/") && path.ends_with(".md") && path.find('/', 6) == std::string::npos;
}

std::optional<std::string> read_if_present(const fs::path& file) {
    try {
        return read_file(file);
    } catch (const AppError&) {
        return std::nullopt;
    }
}

// The id in a note's header; empty when there is none or the header cannot be read.
std::string note_id_of(const std::optional<std::string>& text) {
    if (!text) return {};
    try {
        return parse_note_header(*text).id;
    } catch (const std::exception&) {
        return {};
    }
}

// An unreadable write time counts as not recent, so a sweep does not hold that file back.
bool changed_within(const fs::path& file, std::chrono::milliseconds quiet) {
    std::error_code ec;
    const auto written = fs::last_write_time(file, ec);
    if (ec) return false;
    return fs::file_time_type::clock::now() - written < quiet;
}

}  // namespace

PageHistory::PageHistory(const fs::path& data_dir, HistoryOptions options)
    : options_(std::move(options)), repository_(data_dir) {}

// stopping_ is set under the pending lock so the worker's wait predicate sees it. Once the join
// returns nothing else records, and a final Everything round commits all that was still queued.
// Errors are only printed, because a destructor must not throw.
PageHistory::~PageHistory() {
    {
        std::lock_guard guard(pending_mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
    try {
        std::lock_guard guard(repository_mutex_);
        record_round(Round::Everything);
    } catch (const std::exception& e) {
        std::cerr << "Couldn't record the page history: " << e.what() << std::endl;
    }
}

void PageHistory::start() {
    std::lock_guard guard(pending_mutex_);
    // A second call does nothing, so at most one worker thread runs.
    if (started_) return;
    started_ = true;
    worker_ = std::thread([this] { run(); });
}

std::string PageHistory::author() const { return options_.author(); }

void PageHistory::note_changed(const fs::path& file, NoteChange change) {
    // Files outside the repository are not queued.
    const auto path = repository_.relative_path(file);
    if (!path) return;
    Pending entry;
    entry.change = change;
    entry.last = Clock::now();
    // The file is about to leave the notes folder: what it says now is its last version.
    if (change == NoteChange::Deleting) entry.last_text = read_if_present(file);
    {
        std::lock_guard guard(pending_mutex_);
        auto& slot = pending_[*path];
        // A page saved, then deleted within the quiet time, is recorded as deleted.
        if (slot.change == NoteChange::Deleting && change != NoteChange::Restored && slot.last_text && !entry.last_text)
            entry.last_text = slot.last_text;
        // Only the latest report per path is kept, and its time restarts that path's wait.
        slot = std::move(entry);
        // generation_ changes on every report so the worker's wait notices and works out when to
        // wake again.
        ++generation_;
    }
    wake_.notify_all();
}

void PageHistory::record_all_now() {
    std::lock_guard guard(repository_mutex_);
    record_round(Round::Everything);
}

// The path's queued entry is taken out first so the worker won't record it again. Then, under the
// repository lock, HEAD's copy is compared with the disk; equal texts, including both absent,
// commit nothing. An empty message gets a generated description from the queued change kind, or
// Saved when nothing was queued.
void PageHistory::record_file_now(const fs::path& file, const std::string& message) {
    const auto path = repository_.relative_path(file);
    if (!path) return;
    std::optional<Pending> pending;
    {
        std::lock_guard guard(pending_mutex_);
        if (auto it = pending_.find(*path); it != pending_.end()) {
            pending = std::move(it->second);
            pending_.erase(it);
        }
    }
    std::lock_guard guard(repository_mutex_);
    const auto head = repository_.head();
    const auto before = head ? repository_.file_at(*head, *path) : std::nullopt;
    const auto now = read_if_present(file);
    if (before == now) return;
    RecordedFile recorded{*path, now, false};
    const std::string text =
        message.empty() ? describe_page_change(*path, before, now, pending ? pending->change : NoteChange::Saved)
                        : message;
    repository_.commit({recorded}, text, author());
}

// Saved entries wait options_.quiet after their last report, other kinds the two-second prompt
// delay. Due and Sweep rounds take only entries past their wait, while StartUp and Everything take
// all of them. For example, with a quiet time of 5 s, a save reported 3 s ago stays for a later
// round.
std::map<std::string, PageHistory::Pending> PageHistory::take_pending(Round round, Clock::time_point now) {
    std::lock_guard guard(pending_mutex_);
    std::map<std::string, Pending> due;
    for (auto it = pending_.begin(); it != pending_.end();) {
        const auto wait =
            it->second.change == NoteChange::Saved ? options_.quiet : std::chrono::milliseconds(kPromptDelay);
        const bool due_only = round == Round::Due || round == Round::Sweep;
        if (!due_only || now - it->second.last >= wait) {
            due.insert(*it);
            it = pending_.erase(it);
        } else {
            ++it;
        }
    }
    return due;
}

void PageHistory::record_round(Round round) {
    const auto now = Clock::now();
    std::map<std::string, Pending> due = take_pending(round, now);
    // Paths still queued are noted so their changes on disk are left to the round that takes them.
    std::set<std::string> waiting;
    {
        std::lock_guard guard(pending_mutex_);
        for (const auto& [path, entry] : pending_) waiting.insert(path);
    }

    const auto head = repository_.head();
    std::vector<ChangedFile> pages;
    std::vector<ChangedFile> others;
    std::vector<ChangedFile> changed;
    // A Due round checks only the paths it took; every other round scans all changed files.
    if (round == Round::Due) {
        std::vector<std::string> paths;
        for (const auto& [path, entry] : due) paths.push_back(path);
        changed = repository_.changed_files(paths);
    } else {
        changed = repository_.changed_files();
    }
    for (auto& file : changed) {
        if (waiting.contains(file.path)) continue;
        const bool reported = due.contains(file.path);
        // A sweep also skips unreported files written within the quiet time, since they may still
        // be in the middle of being edited.
        if (round == Round::Sweep && !reported && file.on_disk &&
            changed_within(repository_.root() / file.path, options_.quiet))
            continue;
        (is_page_path(file.path) ? pages : others).push_back(std::move(file));
    }

    // A page that went to the bin before its last edits were recorded: record those first.
    for (const auto& [path, entry] : due) {
        // When HEAD's copy of a deleted page differs from the text captured before the deletion,
        // that text is committed as a save first, so the deletion commit that follows starts from
        // the last edits.
        if (entry.change != NoteChange::Deleting || !entry.last_text || !head) continue;
        const auto recorded = repository_.blob_at(*head, path);
        if (!recorded) continue;
        const git_oid last = repository_.hash(*entry.last_text);
        if (git_oid_equal(&last, &*recorded)) continue;
        const auto before = repository_.read_blob(*recorded);
        repository_.commit({{path, entry.last_text, false}},
                           describe_page_change(path, before, entry.last_text, NoteChange::Saved), author());
    }

    if (pages.empty() && others.empty()) return;
    const std::string who = author();
    auto recorded = [](const ChangedFile& file) { return RecordedFile{file.path, std::nullopt, file.on_disk}; };

    // With no HEAD this is the first commit and holds the whole folder. More than
    // kMostSinglePageCommits pages, for example 21, also go into a single commit, worded for
    // start-up or for many changes.
    if (!head || pages.size() > kMostSinglePageCommits) {
        std::vector<RecordedFile> all;
        for (const auto& file : pages) all.push_back(recorded(file));
        for (const auto& file : others) all.push_back(recorded(file));
        const std::string message = !head                     ? std::string(kHistoryStartedMessage)
                                    : round == Round::StartUp ? describe_start_up_changes(pages.size())
                                                              : describe_many_changes(pages.size());
        repository_.commit(all, message, who);
        return;
    }
    // A page file removed and one added with the same note id: another program renamed it.
    std::map<std::string, std::size_t> removed_by_id;
    // Pages in HEAD but gone from disk are indexed by the note id in their HEAD copy; if two share
    // an id, the later index wins.
    for (std::size_t i = 0; i < pages.size(); ++i)
        if (pages[i].in_head && !pages[i].on_disk)
            if (auto id = note_id_of(repository_.file_at(*head, pages[i].path)); !id.empty()) removed_by_id[id] = i;
    std::vector<bool> done(pages.size(), false);
    // Each new file whose id matches an unpaired removed page is committed together with it as one
    // rename, and both are marked done.
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const ChangedFile& file = pages[i];
        if (file.in_head || !file.on_disk) continue;
        const auto text = read_if_present(repository_.root() / file.path);
        const auto it = removed_by_id.find(note_id_of(text));
        if (it == removed_by_id.end() || done[it->second]) continue;
        done[i] = done[it->second] = true;
        repository_.commit({recorded(pages[it->second]), recorded(file)},
                           "Renamed the file of \u201c" + title_for_history(file.path, text) + "\u201d", who);
    }
    // The remaining pages get one commit each. The change kind comes from the report, or Saved for
    // pages found only by scanning, and reported tells the description which of the two applies.
    for (std::size_t i = 0; i < pages.size(); ++i) {
        if (done[i]) continue;
        const ChangedFile& file = pages[i];
        const auto before = file.in_head ? repository_.file_at(*head, file.path) : std::nullopt;
        const auto after = file.on_disk ? read_if_present(repository_.root() / file.path) : std::nullopt;
        const auto it = due.find(file.path);
        const NoteChange change = it != due.end() ? it->second.change : NoteChange::Saved;
        const bool reported = it != due.end();
        repository_.commit({recorded(file)}, describe_page_change(file.path, before, after, change, reported), who);
    }
    // Other files share one commit, counted as added (not in HEAD), removed (not on disk) and
    // changed (the rest).
    if (!others.empty()) {
        std::vector<RecordedFile> files;
        std::size_t added = 0, removed = 0;
        for (const auto& file : others) {
            files.push_back(recorded(file));
            if (!file.in_head) ++added;
            if (!file.on_disk) ++removed;
        }
        repository_.commit(files, describe_attachment_changes(added, removed, others.size() - added - removed), who);
    }
}

void PageHistory::run() {
    std::string last_failure;
    // Each round runs under the repository lock, then packs loose objects past the configured file
    // and byte limits and drops caches.
    auto guarded = [&](Round round) {
        try {
            std::lock_guard guard(repository_mutex_);
            record_round(round);
            repository_.pack_loose_objects(options_.pack_after_files, options_.pack_after_bytes);
            repository_.let_go_of_caches();
            last_failure.clear();
        } catch (const std::exception& e) {
            // Said once, not at every round; the changes stay on disk and are tried again.
            if (last_failure != e.what()) std::cerr << "Couldn't record the page history: " << e.what() << std::endl;
            last_failure = e.what();
        }
    };
    // The first round records whatever changed while the app was not running.
    guarded(Round::StartUp);
    give_back_free_memory();  // what recording every file of the folder left behind
    auto next_sweep = Clock::now() + options_.sweep;
    // The pending lock is held while the wake time is worked out and during the wait, and it is
    // released for recording so reports are not blocked.
    std::unique_lock lock(pending_mutex_);
    while (!stopping_) {
        // Wakes at the sweep time or at the earliest due time of a queued entry, whichever comes
        // first.
        auto wake_at = next_sweep;
        for (const auto& [path, entry] : pending_) {
            const auto wait =
                entry.change == NoteChange::Saved ? options_.quiet : std::chrono::milliseconds(kPromptDelay);
            wake_at = std::min(wake_at, entry.last + wait);
        }
        const auto seen = generation_;
        wake_.wait_until(lock, wake_at, [&] { return stopping_ || generation_ != seen; });
        if (stopping_) break;
        if (Clock::now() < wake_at) continue;  // a new change came in: its time may be sooner
        lock.unlock();
        // A round at or after the sweep time is a full sweep and schedules the next one; otherwise
        // only due entries are recorded.
        const bool sweep = Clock::now() >= next_sweep;
        guarded(sweep ? Round::Sweep : Round::Due);
        give_back_free_memory();
        if (sweep) next_sweep = Clock::now() + options_.sweep;
        lock.lock();
    }
}

}  // namespace duzarer
