// The full-text search: any page text is indexed, and any search text is either refused as
// too long with a sentence or answered; never a query syntax error from the full-text engine.
// The words of a body never carry the marks that snippets put around matches, so every
// snippet's marks come in pairs, and the found pages are distinct.
#include <fuzzer/FuzzedDataProvider.h>

#include <set>

#include "core/app_error.h"
#include "fuzz_check.h"
#include "notes/body_text.h"
#include "notes/index.h"
#include "notes/text_search.h"

using namespace duzarer;
using fuzz::require;

namespace {

Database& index_with_notes() {
    static Database db = [] {
        Database fresh = open_index(":memory:");
        const struct {
            const char* id;
            const char* title;
            const char* body;
        } notes[] = {
            {"a", "Week 3: Física",
             "Waves *travel* in [[b|media]]; see `c = λf`.\n\n| a | b |\n|---|---|\n| 1 | 2 |\n"},
            {"b", "ΣΟΦΙΑ and Straße", "# Wisdom\n\n> Quoted \"words\" and 50% of * stars\n"},
            {"c", "Untitled", "- [ ] task\n- [x] done\n\n```\ncode \"block\"\n```\n"},
        };
        for (const auto& n : notes) {
            Note note;
            note.meta.id = n.id;
            note.meta.title = n.title;
            note.body = n.body;
            note.path = std::string("/notes/") + n.id + ".md";
            upsert_note(fresh, note);
        }
        return fresh;
    }();
    return db;
}

std::size_t count(std::string_view text, std::string_view part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string_view::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const std::string query = input.ConsumeRandomLengthString(1100);
    const std::string title = input.ConsumeRandomLengthString(64);
    const std::string body = input.ConsumeRemainingBytesAsString();

    const std::string words = body_words(body);
    require(count(words, kMatchStart) == 0 && count(words, kMatchEnd) == 0, "body words carry no match marks");

    Database& db = index_with_notes();
    Note note;
    note.meta.id = "fuzzed";
    note.meta.title = title;
    note.body = body;
    note.path = "/notes/fuzzed.md";
    upsert_note(db, note);

    Json found;
    try {
        found = search_text(db, query, 50);
    } catch (const AppError& e) {
        require(e.kind() == ErrorKind::Validation, "a search is refused only as too long");
        return 0;
    }
    std::set<std::string> ids;
    for (const auto& record : found) {
        require(ids.insert(record["id"].get<std::string>()).second, "a page is found once");
        const std::string snippet = record["snippet"].get<std::string>();
        require(count(snippet, kMatchStart) == count(snippet, kMatchEnd), "snippet marks come in pairs");
    }
    return 0;
}
