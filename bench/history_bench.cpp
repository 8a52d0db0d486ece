// The page history and sync over a generated corpus of 10,000 notes: the first commit of
// the whole notes folder, the commit that records one saved page, and listing one page's
// versions once it has many. Each figure is the median of a few runs; the machine's load is
// printed beside them, since the cores may be shared.
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

#include "bench/index_corpus.h"
#include "core/files.h"
#include "core/random.h"
#include "history/page_history.h"
#include "history/page_versions.h"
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

}  // namespace
}  // namespace duzarer::bench

int main() {
    using namespace duzarer;
    using namespace duzarer::bench;
    const fs::path root = fs::temp_directory_path() / ("duzarer-history-bench-" + random_hex(6));
    const fs::path data_dir = root / "Duzarer";
    std::cout << "Page history over 10,000 generated notes; load average at start " << load_average() << "\n";

    std::vector<double> first_commit;
    Corpus corpus;
    for (int run = 0; run < 3; ++run) {
        fs::remove_all(root);
        corpus = generate_corpus(data_dir / "notes", 10'000);
        const auto start = Clock::now();
        PageHistory history(data_dir, quiet_history());
        history.record_all_now();
        first_commit.push_back(seconds_since(start));
    }
    std::cout << "  first commit of the notes folder (" << corpus.notes.size() << " notes, " << corpus.bytes / 1'000'000
              << " MB): " << median(first_commit) << " s (median of 3); history "
              << folder_bytes(data_dir / ".git") / 1'000'000 << " MB\n";

    {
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
    std::cout << "  load average at end " << load_average() << "\n";
    fs::remove_all(root);
    return 0;
}
