// The link queries and the storage report over a corpus of 10,000 notes: 9,700 ordinary
// notes of about 1.5 KB with a few links and pictures each, 50 notebooks holding 250
// pages, 300 picture and media assets and a few items in the Recycle Bin. The notes are
// indexed by the real start-up sequence in a temporary HOME; each benchmark then runs the
// command's handler as the server would.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "app/startup.h"
#include "commands/command_table.h"
#include "commands/services.h"
#include "core/random.h"
#include "notes/note_format.h"

namespace duzarer {
namespace {

namespace fs = std::filesystem;

// Ids 0–49 become notebooks, 50–299 their pages and 300–9,999 ordinary notes; link targets are
// drawn from all 10,000 ids.
constexpr int kNotes = 10'000;
constexpr int kNotebooks = 50;
// Pages go five to a notebook: note-50 to note-54 belong to note-0, note-55 to note-59 to note-1,
// and so on.
constexpr int kPagesPerNotebook = 5;

// Plain writes: the corpus needs no flushing to disk, which would make set-up slow.
void write(const fs::path& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary);
    out << text;
}

// One id scheme serves the file names, the link targets and the queries, so links resolve;
// note_id(4242) is "note-4242".
std::string note_id(int i) { return "note-" + std::to_string(i); }

// Each body is a heading, eight copies of the filler, then one to five links; every third note
// adds a Markdown picture and every seventh an HTML img tag, both naming img-(i mod 300).png.
std::string body_for(int i, std::mt19937& random) {
    static const std::string filler =
        "Notes about the week: the garden needs water, the draft goes out on Friday and the "
        "budget is still open. Remember to call back about the shelves. ";
    std::string body = "# Note " + std::to_string(i) + "\n\n";
    for (int p = 0; p < 8; ++p) body += filler;
    const int links = 1 + static_cast<int>(random() % 5);
    for (int l = 0; l < links; ++l) {
        const int target = static_cast<int>(random() % kNotes);
        body += "See [note " + std::to_string(target) + "](duzarer://" + note_id(target) + ").\n";
    }
    if (i % 3 == 0) body += "![picture](assets/img-" + std::to_string(i % 300) + ".png)\n";
    if (i % 7 == 0) body += "<img src=\"assets/img-" + std::to_string(i % 300) + ".png\" width=\"200\">\n";
    return body;
}

class Corpus {
public:
    Corpus() {
        home_ = fs::temp_directory_path() / ("duzarer-bench-" + random_hex(6));
        const fs::path data = home_ / "Documents/Duzarer";
        const fs::path notes = data / "notes";
        fs::create_directories(notes / "assets");
        // A fixed seed gives the same links on every run; draws happen only for pages and ordinary
        // notes, in id order.
        std::mt19937 random(7);
        for (int i = 0; i < kNotes; ++i) {
            Frontmatter f;
            f.id = note_id(i);
            f.title = "Note " + std::to_string(i);
            f.tags = {"tag" + std::to_string(i % 20)};
            f.created_at = "2025-01-01T00:00:00Z";
            f.updated_at = "2025-02-" + std::to_string(10 + i % 18) + "T12:00:00Z";
            std::string body;
            if (i < kNotebooks) {
                f.kind = "folder";
            } else if (i < kNotebooks + kNotebooks * kPagesPerNotebook) {
                // For example, i = 57 gives (57 − 50) / 5 = 1, so the page sits in note-1.
                f.folder = note_id((i - kNotebooks) / kPagesPerNotebook);
                body = body_for(i, random);
            } else {
                body = body_for(i, random);
            }
            write(note_file_path(notes, f.id), render_note(f, body));
        }
        // 300 assets of 20,000 bytes each, 6,000,000 bytes in all; numbers divisible by ten are
        // written as .mp4, the rest as .png.
        for (int a = 0; a < 300; ++a)
            write(notes / "assets" / ("img-" + std::to_string(a) + (a % 10 ? ".png" : ".mp4")),
                  std::string(20'000, 'p'));
        fs::create_directories(data / "trash/assets");
        // Twenty Recycle Bin items, each a 1,500-byte .md file with a two-byte .json beside it.
        for (int t = 0; t < 20; ++t) {
            write(data / "trash" / ("gone-" + std::to_string(t) + ".md"), std::string(1500, 'g'));
            write(data / "trash" / ("gone-" + std::to_string(t) + ".json"), "{}");
        }

        ::setenv("HOME", home_.c_str(), 1);
        std::ostringstream out;
        std::ostringstream err;
        // run_startup sees the temporary HOME set just above, so it resolves the data folder to
        // HOME/Documents/Duzarer, where the corpus was written; its output goes to local streams
        // and is dropped.
        startup_ = run_startup(out, err);
        table_ = build_command_table();
    }
    ~Corpus() {
        // The state is released before its folder is removed, and removal errors are ignored.
        startup_.state.reset();
        std::error_code ignored;
        fs::remove_all(home_, ignored);
    }

    // Runs a command through invoke_command and returns its reply value; an unknown name or any
    // status other than Ok throws with the reply text.
    Json call(const std::string& name, const Json& args = Json::object()) {
        const Command* command = table_.find(name);
        if (!command) throw std::runtime_error("no command " + name);
        CommandContext context{*startup_.state, services_, "main", {}, {}, true};
        CallResult result = invoke_command(*command, context, args);
        if (result.status != CallResult::Status::Ok) throw std::runtime_error(std::move(result.reply).text());
        return result.reply.value();
    }

private:
    fs::path home_;
    StartupResult startup_;
    CommandTable table_;
    Services services_;
};

Corpus& corpus() {
    // Built on first use, before the timed loop of whichever benchmark runs first, and shared by
    // all three.
    static Corpus instance;
    return instance;
}

void BM_GetLinkGraph(benchmark::State& state) {
    Corpus& c = corpus();
    std::size_t nodes = 0;
    // The counter reports the reply size from the last iteration.
    for (auto _ : state) nodes = c.call("get_link_graph").size();
    state.counters["notes"] = static_cast<double>(nodes);
}

void BM_FindBacklinks(benchmark::State& state) {
    Corpus& c = corpus();
    std::size_t found = 0;
    // note-4242 is an ordinary note, so its backlinks come only from random links in other notes.
    for (auto _ : state) found = c.call("find_backlinks", Json{{"id", note_id(4242)}}).size();
    state.counters["backlinks"] = static_cast<double>(found);
}

void BM_GetStorageUsage(benchmark::State& state) {
    Corpus& c = corpus();
    std::uint64_t total = 0;
    for (auto _ : state) total = c.call("get_storage_usage")["total"].get<std::uint64_t>();
    state.counters["bytes"] = static_cast<double>(total);
}

// Each benchmark runs for at least two seconds and reports milliseconds.
BENCHMARK(BM_GetLinkGraph)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_FindBacklinks)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_GetStorageUsage)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
}  // namespace duzarer
