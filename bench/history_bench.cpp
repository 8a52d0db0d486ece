// The page history and sync over a generated corpus of 10,000 notes: the first commit of
// the whole notes folder, the commit that records one saved page, and listing one page's
// versions once it has many; then sync with a bare repository in a folder, as a second device
// would: the first sync of each device, a sync with nothing to do, and one of 100 changed pages. Each figure is the
// median of a few runs; the machine's load is printed beside them, since the cores may be shared.
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

#include "bench/index_corpus.h"
#include "core/files.h"
#include "core/random.h"
#include "history/page_history.h"
#include "history/page_versions.h"
#include "history/sync.h"
#include "notes/note_format.h"

namespace duzarer::bench {
namespace {
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

std::string load_average() {
    std::ifstream in("/proc/loadavg");
    std::string one, five;
    in >> one >> five;
    return one + " (1 min), " + five + " (5 min)";
}

std::uintmax_t folder_bytes(const fs::path& folder) {
    std::uintmax_t total = 0;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file()) total += entry.file_size();
    return total;
}

HistoryOptions quiet_history() {
    HistoryOptions options;
    options.quiet = std::chrono::hours(1);
    options.sweep = std::chrono::hours(1);
    return options;
}

std::optional<git_oid> head_of(PageHistory& history) {
    return history.with_repository([](NotesRepository& repository) { return repository.head(); });
}

// Saves one page as the app does (a new text written over the file) and waits for the
// history's thread to record it; with no quiet time that starts at once.
double record_one_save(PageHistory& history, const CorpusNote& note, int round) {
    const auto before = head_of(history);
    std::string text = read_file(note.path);
    text += "\nOne more line, written in round " + std::to_string(round) + ".\n";
    write_file_atomically(note.path, text);
    const auto start = Clock::now();
    history.note_changed(note.path, NoteChange::Saved);
    while (true) {
        const auto now = head_of(history);
        if (now && (!before || !git_oid_equal(&*now, &*before))) break;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return seconds_since(start);
}

// Appends a line to each of the pages, as saves made by the app would.
void edit_pages(const std::vector<CorpusNote>& pages, const std::string& line) {
    for (const auto& page : pages) write_file_atomically(page.path, read_file(page.path) + "\n" + line + "\n");
}

double timed_sync(PageHistory& history, const fs::path& remote, SyncReport* report = nullptr) {
    const auto start = Clock::now();
    const SyncReport done = sync_notes(history, history.data_dir() / "trash", {remote.string(), "", ""});
    const double seconds = seconds_since(start);
    if (report) *report = done;
    return seconds;
}

// The sync figures: this device and a second one, both with a bare repository in a folder.
void bench_sync(const fs::path& root, const fs::path& data_dir, const Corpus& corpus) {
    git::Library library;
    const fs::path remote = root / "remote.git";
    git_repository* bare = nullptr;
    git::check(git_repository_init(&bare, remote.c_str(), 1), "Couldn't create the remote");
    git_repository_free(bare);

    PageHistory laptop(data_dir, quiet_history());
    std::cout << "  first sync, sending " << corpus.notes.size() << " notes: " << timed_sync(laptop, remote) << " s\n";
    const fs::path desktop_dir = root / "Desktop";
    fs::create_directories(desktop_dir / "notes");
    PageHistory desktop(desktop_dir, quiet_history());
    SyncReport received;
    const double first_receive = timed_sync(desktop, remote, &received);
    std::cout << "  first sync of a second device, receiving " << received.received << " files: " << first_receive
              << " s\n";

    std::vector<double> idle;
    for (int run = 0; run < 5; ++run) idle.push_back(timed_sync(laptop, remote));
    std::cout << "  sync with nothing to do: " << median(idle) * 1000 << " ms (median of 5)\n";

    std::vector<double> send, receive;
    const std::vector<CorpusNote> pages(corpus.notes.begin(), corpus.notes.begin() + 100);
    for (int round = 0; round < 3; ++round) {
        edit_pages(pages, "Changed on the laptop in round " + std::to_string(round) + ".");
        send.push_back(timed_sync(laptop, remote));
        receive.push_back(timed_sync(desktop, remote));
    }
    std::cout << "  sync of 100 changed pages: sending " << median(send) * 1000 << " ms, receiving "
              << median(receive) * 1000 << " ms (medians of 3)\n";

    // Both devices changed the same 100 pages in different places: every page is merged.
    std::vector<CorpusNote> desktop_pages = pages;
    for (auto& page : desktop_pages) page.path = desktop_dir / fs::relative(page.path, data_dir);
    for (auto& page : desktop_pages) {
        std::string text = read_file(page.path);
        const auto header_end = text.find("\n---\n", 3);
        text.insert(header_end == std::string::npos ? 0 : header_end + 5, "A first line written on the desktop.\n\n");
        write_file_atomically(page.path, text);
    }
    edit_pages(pages, "A last line written on the laptop.");
    timed_sync(laptop, remote);
    SyncReport merged;
    const double merge_seconds = timed_sync(desktop, remote, &merged);
    std::cout << "  sync merging 100 pages changed on both devices: " << merge_seconds * 1000 << " ms ("
              << merged.conflicts.size() << " kept twice)\n";
}

}  // namespace
}  // namespace duzarer::bench

int main(int argc, char** argv) {
    using namespace duzarer;
    using namespace duzarer::bench;
    // --sync-only: one first commit, then only the sync figures (for profiling a sync).
    const bool sync_only = argc > 1 && std::string_view(argv[1]) == "--sync-only";
    const fs::path root = fs::temp_directory_path() / ("duzarer-history-bench-" + random_hex(6));
    const fs::path data_dir = root / "Duzarer";
    std::cout << "Page history over 10,000 generated notes; load average at start " << load_average() << "\n";

    std::vector<double> first_commit;
    Corpus corpus;
    for (int run = 0; run < (sync_only ? 1 : 3); ++run) {
        fs::remove_all(root);
        corpus = generate_corpus(data_dir / "notes", 10'000);
        const auto start = Clock::now();
        PageHistory history(data_dir, quiet_history());
        history.record_all_now();
        first_commit.push_back(seconds_since(start));
    }
    std::cout << "  first commit of the notes folder (" << corpus.notes.size() << " notes, " << corpus.bytes / 1'000'000
              << " MB): " << median(first_commit) << " s (median of " << first_commit.size() << "); history "
              << folder_bytes(data_dir / ".git") / 1'000'000 << " MB\n";

    if (!sync_only) {
        HistoryOptions immediate = quiet_history();
        immediate.quiet = std::chrono::milliseconds(0);
        PageHistory history(data_dir, immediate);
        history.start();
        {
            std::vector<double> status;
            for (int i = 0; i < 5; ++i) {
                const auto start = Clock::now();
                history.with_repository([](NotesRepository& r) { return r.changed_files().size(); });
                status.push_back(seconds_since(start));
            }
            std::cout << "  comparing the folder with its history: " << median(status) * 1000 << " ms\n";
        }
        std::vector<double> one_save;
        const CorpusNote& page = corpus.notes[corpus.notes.size() / 2];
        for (int round = 0; round < 30; ++round) one_save.push_back(record_one_save(history, page, round));
        std::cout << "  commit after one save: " << median(one_save) * 1000 << " ms (median of 30)\n";
        {
            const auto before = folder_bytes(data_dir / ".git");
            const auto start = Clock::now();
            const auto packed = history.with_repository(
                [](NotesRepository& repository) { return repository.pack_loose_objects(1, 0); });
            std::cout << "  packing the trees and commits of those 30 commits (" << packed
                      << " objects): " << seconds_since(start) << " s, history " << before / 1'000'000 << " MB to "
                      << folder_bytes(data_dir / ".git") / 1'000'000 << " MB\n";
        }

        const auto relative = fs::relative(page.path, data_dir).generic_string();
        std::vector<double> listing;
        std::size_t versions = 0;
        for (int run = 0; run < 5; ++run) {
            const auto start = Clock::now();
            versions = history.with_repository(
                [&](NotesRepository& repository) { return list_page_versions(repository, relative).size(); });
            listing.push_back(seconds_since(start));
        }
        std::cout << "  listing one page's " << versions << " versions: " << median(listing) * 1000
                  << " ms (median of 5)\n";
    }
    bench_sync(root, data_dir, corpus);
    std::cout << "  load average at end " << load_average() << "\n";
    fs::remove_all(root);
    return 0;
}
