#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace duzarer::bench {

// One note of a generated corpus, as the generator wrote it.
struct CorpusNote {
    std::string id;
    std::string title;
    std::string subject;
    std::vector<std::string> tags;
    std::string kind;
    std::string folder;
    bool favorite = false;
    long long position = 0;
    std::string created_at;
    std::string updated_at;
    std::filesystem::path path;
};

struct Corpus {
    std::vector<CorpusNote> notes;      // the files that are valid notes
    std::vector<std::string> words;     // vocabulary the titles are drawn from
    std::vector<std::string> tags;      // every tag in use
    std::vector<std::string> subjects;  // every subject in use
    std::size_t broken_files = 0;       // files the rebuild must skip
    std::size_t bytes = 0;              // total size of every file written
};

// The tags and subjects a corpus made with seed uses (as generate_corpus gives them), for
// measuring over a corpus written before.
Corpus corpus_vocabulary(unsigned seed = 42);

// Writes `count` note files into notes_dir (created, emptied first): ordinary notes with
// subjects, 0-6 tags, bodies of 0.2-6 kB with links between notes and to assets, a few
// notebooks with pages, and about one file in 500 broken (no header, bad YAML, bad UTF-8,
// no id). Deterministic for a given seed.
Corpus generate_corpus(const std::filesystem::path& notes_dir, std::size_t count, unsigned seed = 42);

}  // namespace duzarer::bench
