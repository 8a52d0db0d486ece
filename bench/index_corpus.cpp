/*
 * Writes a benchmark directory of rendered note files and returns a Corpus describing what was
 * written. One seeded mt19937 is drawn from in a fixed order: vocabulary() first builds the tag
 * and subject lists, then each iteration draws frontmatter fields and a body. Bodies link only to
 * notes already recorded in corpus.notes, and pages pick only from notebooks created earlier in
 * the loop. Every written file, valid or broken, adds to corpus.bytes.
 */
#include "index_corpus.h"

#include <cstdio>
#include <fstream>
#include <random>

#include "notes/note_format.h"

namespace duzarer::bench {
namespace {

const std::vector<std::string> kWords = {
    "theory",  "notes",   "lecture", "summary", "exam",      "review",   "chapter",  "project",    "plan",
    "meeting", "ideas",   "draft",   "reading", "journal",   "recipe",   "travel",   "budget",     "garden",
    "physics", "algebra", "history", "biology", "chemistry", "poetry",   "design",   "music",      "code",
    "waves",   "optics",  "energy",  "cells",   "proteins",  "rome",     "empire",   "vectors",    "matrices",
    "week",    "monday",  "friday",  "quarter", "launch",    "release",  "bug",      "fix",        "refactor",
    "café",    "über",    "naïve",   "straße",  "élan",      "日本語",   "ノート",   "σημειώσεις", "заметки",
    "résumé",  "piñata",  "smörgås", "façade",  "coöperate", "jalapeño", "Ångström", "Øre",        "İstanbul"};

// Draws a uniform index over the whole vector, so items must not be empty.
std::string pick(std::mt19937& rng, const std::vector<std::string>& items) {
    return items[std::uniform_int_distribution<std::size_t>(0, items.size() - 1)(rng)];
}

// Days stop at 28 so every month gives a valid date; the seconds field reuses the 0-59 minute
// distribution.
std::string timestamp(std::mt19937& rng) {
    char buffer[32];
    std::uniform_int_distribution<int> year(2019, 2025), month(1, 12), day(1, 28), hour(0, 23), minute(0, 59);
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02dZ", year(rng), month(rng), day(rng), hour(rng),
                  minute(rng), minute(rng));
    return buffer;
}

std::string sentence(std::mt19937& rng, const std::vector<std::string>& words) {
    std::string s;
    // Between 6 and 18 words, one space apart, ending in a period.
    const int n = std::uniform_int_distribution<int>(6, 18)(rng);
    for (int i = 0; i < n; ++i) s += (i ? " " : "") + pick(rng, words);
    return s + ".";
}

std::string body(std::mt19937& rng, const std::vector<std::string>& words, const std::vector<CorpusNote>& earlier) {
    std::string b;
    // The loop checks length only between paragraphs, so a body can run past target by up to one
    // paragraph. A heading opens paragraphs 0, 4, 8 and so on.
    const std::size_t target = std::uniform_int_distribution<std::size_t>(200, 6000)(rng);
    int paragraph = 0;
    while (b.size() < target) {
        if (paragraph % 4 == 0) b += "## " + pick(rng, words) + " " + pick(rng, words) + "\n\n";
        b += sentence(rng, words) + " " + sentence(rng, words);
        std::uniform_int_distribution<int> percent(0, 99);
        // Each percent(rng) call is a fresh draw, so the link, figure and checklist chances are
        // independent. Links go only to notes already written.
        if (!earlier.empty() && percent(rng) < 30) {
            const auto& target_note = earlier[std::uniform_int_distribution<std::size_t>(0, earlier.size() - 1)(rng)];
            b += " See [" + target_note.title + "](duzarer://" + target_note.id + ").";
        }
        if (percent(rng) < 8) b += "\n\n![figure](assets/img-" + std::to_string(percent(rng)) + ".png)";
        if (percent(rng) < 10) b += "\n\n- [ ] " + sentence(rng, words) + "\n- [x] " + sentence(rng, words);
        b += "\n\n";
        ++paragraph;
    }
    return b;
}

void write_file(const std::filesystem::path& path, const std::string& text, Corpus& corpus) {
    // The temporary stream is flushed and closed at the end of this statement.
    std::ofstream(path, std::ios::binary) << text;
    corpus.bytes += text.size();
}

}  // namespace

namespace {

Corpus vocabulary(std::mt19937& rng) {
    Corpus corpus;
    corpus.words = kWords;
    // Every third index (0, 3, 6...) gets the bare word, so the list can hold repeats; the others
    // get the index as a suffix, e.g. "exam7".
    for (int i = 0; i < 200; ++i) corpus.tags.push_back(pick(rng, kWords) + (i % 3 ? std::to_string(i) : ""));
    // Subjects are numbered 100 to 139.
    for (int i = 0; i < 40; ++i) corpus.subjects.push_back(pick(rng, kWords) + " " + std::to_string(100 + i));
    return corpus;
}

}  // namespace

// generate_corpus also calls vocabulary() first on a fresh generator, so the same seed gives the
// same tags and subjects; notes stay empty and counts stay zero.
Corpus corpus_vocabulary(unsigned seed) {
    std::mt19937 rng(seed);
    return vocabulary(rng);
}

Corpus generate_corpus(const std::filesystem::path& notes_dir, std::size_t count, unsigned seed) {
    // Anything already in notes_dir is deleted first.
    std::filesystem::remove_all(notes_dir);
    std::filesystem::create_directories(notes_dir / "assets");
    std::mt19937 rng(seed);
    Corpus corpus = vocabulary(rng);

    std::vector<std::string> notebooks;
    for (std::size_t i = 0; i < count; ++i) {
        std::uniform_int_distribution<int> percent(0, 99);
        // About one file in 500 is broken in one of four ways.
        if (i % 500 == 499) {
            const auto path = notes_dir / ("broken-" + std::to_string(i) + ".md");
            const char* texts[] = {"no header here\n", "---\ntitle: [unclosed\n---\nbody\n",
                                   "---\nid: x\ntitle: caf\xE9\n---\n", "---\ntitle: No id\n---\nbody\n"};
            // Broken files fall at i = 499, 999, 1499, 1999, ...; (i / 500) % 4 gives variants 0,
            // 1, 2, 3, then 0 again at 2499. They are counted but never added to notes.
            write_file(path, texts[(i / 500) % 4], corpus);
            ++corpus.broken_files;
            continue;
        }
        Frontmatter f;
        f.id = new_note_id();
        f.title = pick(rng, kWords) + " " + pick(rng, kWords) + " " + std::to_string(i);
        f.created_at = timestamp(rng);
        // About 5% get a fixed timestamp with a UTC offset and fractional seconds instead of the Z
        // form.
        f.updated_at = percent(rng) < 5 ? "2025-03-01T10:30:05.250+01:00" : timestamp(rng);
        f.favorite = percent(rng) < 3;
        // Cursor values are multiples of 37 from 0 to 3663.
        f.cursor = static_cast<std::uint64_t>(percent(rng) * 37);
        f.wrap = percent(rng) < 50;
        std::string text_body;
        // About 1% become notebooks with no body; their ids let later notes become pages.
        if (percent(rng) < 1) {
            f.kind = "folder";
            f.title = "Notebook " + std::to_string(i);
            notebooks.push_back(f.id);
        } else if (!notebooks.empty() && percent(rng) < 10) {
            f.folder = notebooks[std::uniform_int_distribution<std::size_t>(0, notebooks.size() - 1)(rng)];
            // Position ranges from 0 to 19.
            f.position = percent(rng) % 20;
            f.pinned = percent(rng) < 10;
            text_body = body(rng, corpus.words, corpus.notes);
        } else {
            // About 80% get a subject; tags run from 0 to 6 and may repeat.
            f.subject = percent(rng) < 80 ? pick(rng, corpus.subjects) : "";
            const int tag_count = std::uniform_int_distribution<int>(0, 6)(rng);
            for (int t = 0; t < tag_count; ++t) f.tags.push_back(pick(rng, corpus.tags));
            text_body = body(rng, corpus.words, corpus.notes);
        }
        const auto path = note_file_path(notes_dir, f.id);
        write_file(path, render_note(f, text_body), corpus);
        // Notes are appended in write order, which is what lets body() link only backwards.
        corpus.notes.push_back({f.id, f.title, f.subject, f.tags, f.kind, f.folder, f.favorite, f.position,
                                f.created_at, f.updated_at, path});
    }
    return corpus;
}

}  // namespace duzarer::bench
