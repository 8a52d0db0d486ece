// save_note with a long tag list: 5,000 distinct tags (and the same list with every tag
// given twice, in other case), as an import or a script may send. The save holds the
// command queue, so its time is what every other command waits.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "core/random.h"
#include "notes/index.h"
#include "notes/note_ops.h"

namespace duzarer {
namespace {

namespace fs = std::filesystem;

class SaveState {
public:
    SaveState() : root_(fs::temp_directory_path() / ("duzarer-bench-" + random_hex(6))) {
        state.notes_dir = root_ / "notes";
        state.trash_dir = root_ / "trash";
        state.settings_file = root_ / "settings.json";
        fs::create_directories(state.notes_dir);
        state.index = std::make_unique<IndexLock>(open_index(root_ / "index.sqlite"));
    }
    ~SaveState() {
        state.index.reset();
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }
    SaveState(const SaveState&) = delete;
    SaveState& operator=(const SaveState&) = delete;

    AppState state;

private:
    fs::path root_;
};

void SaveNoteWithManyTags(benchmark::State& bench) {
    const int distinct = static_cast<int>(bench.range(0));
    const bool doubled = bench.range(1) != 0;
    SaveState s;
    NoteInput input;
    input.id = "tagged";
    input.title = "Tagged";
    for (int i = 0; i < distinct; ++i) input.tags.push_back("Tag number " + std::to_string(i));
    if (doubled)
        for (int i = 0; i < distinct; ++i) input.tags.push_back("#TAG NUMBER " + std::to_string(i));
    for (auto _ : bench) benchmark::DoNotOptimize(save_note(s.state, input));
    bench.counters["tags"] = static_cast<double>(input.tags.size());
}
BENCHMARK(SaveNoteWithManyTags)->Args({5'000, 0})->Args({5'000, 1})->Unit(benchmark::kMillisecond);

void CleanTags(benchmark::State& bench) {
    std::vector<std::string> tags;
    for (int i = 0; i < bench.range(0); ++i) tags.push_back("Tag number " + std::to_string(i));
    for (auto _ : bench) benchmark::DoNotOptimize(clean_tags(tags));
}
BENCHMARK(CleanTags)->Arg(5'000)->Arg(50'000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace duzarer
