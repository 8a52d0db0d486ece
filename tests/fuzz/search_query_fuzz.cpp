// The search's parts: the compact search table and its byte-search functions must find
// exactly the notes that a case-insensitive LIKE with escaped wildcards finds over the
// index's own rows, for any search text, tag filters and subject filters.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <set>

#include "core/unicode.h"
#include "fuzz_check.h"
#include "notes/index.h"
#include "notes/query.h"

using namespace duzarer;
using fuzz::require;

namespace {

Database& index_with_notes() {
    static Database db = [] {
        Database fresh = open_index(":memory:");
        const struct {
            const char* id;
            const char* title;
            const char* subject;
            std::vector<std::string> tags;
        } notes[] = {
            {"a", "Week 3: Física", "Physics", {"Exam", " lab ", "50%_off"}},
            {"b", "ΣΟΦΙΑ and Straße", "philosophy", {"greek", "Σ"}},
            {"c", "100% done_now", "", {}},
            {"d", "a\\b back slash", "Tools\\Misc", {"back\\slash", "a_b"}},
            {"e", "İstanbul notes", "Travel", {"İ", "city"}},
            {"f", "Untitled", "Physics lab", {"exam", "Lab"}},
        };
        for (const auto& n : notes) {
            Note note;
            note.meta.id = n.id;
            note.meta.title = n.title;
            note.meta.subject = n.subject;
            note.meta.tags = n.tags;
            note.path = std::string("/notes/") + n.id + ".md";
            upsert_note(fresh, note);
        }
        return fresh;
    }();
    return db;
}

std::string like_pattern(const std::string& text) { return "%" + escape_like(text) + "%"; }

// The same search written plainly over the notes and note_tags tables.
std::set<std::string> reference_search(Database& db, const std::string& text, const std::vector<std::string>& tags,
                                       const std::vector<std::string>& subjects) {
    std::set<std::string> found;
    Statement all(db, "SELECT id, title_lower, subject_lower FROM notes");
    while (all.step()) {
        const std::string id = all.text(0);
        auto like = [&](const std::string& value, const std::string& needle) {
            Statement s(db, "SELECT ?1 LIKE ?2 ESCAPE '\\'");
            s.bind(1, value).bind(2, like_pattern(needle));
            s.step();
            return s.integer(0) != 0;
        };
        auto some_tag_like = [&](const std::string& needle) {
            Statement t(db, "SELECT tag_lower FROM note_tags WHERE note_id = ?1");
            t.bind(1, id);
            while (t.step())
                if (like(t.text(0), needle)) return true;
            return false;
        };
        const std::string q = to_lower(trim(text));
        bool match = q.empty() || like(all.text(1), q) || like(all.text(2), q) || some_tag_like(q);
        for (const auto& subject : subjects) {
            const std::string s = to_lower(trim(subject));
            if (!s.empty()) match = match && like(all.text(2), s);
        }
        for (const auto& tag : tags) {
            const std::string t = to_lower(trim(tag));
            if (!t.empty()) match = match && some_tag_like(t);
        }
        if (match) found.insert(id);
    }
    return found;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const std::string text = input.ConsumeRandomLengthString(64);
    std::vector<std::string> tags(input.ConsumeIntegralInRange(0, 2));
    for (auto& tag : tags) tag = input.ConsumeRandomLengthString(16);
    std::vector<std::string> subjects(input.ConsumeIntegralInRange(0, 2));
    for (auto& subject : subjects) subject = input.ConsumeRandomLengthString(16);

    Database& db = index_with_notes();
    std::set<std::string> found;
    for (const auto& summary : query_notes(db, text, tags, subjects)) {
        require(found.insert(summary.id).second, "a note is found once");
    }
    // SQLite's LIKE stops at a zero byte, and reads invalid UTF-8 its own way; the search
    // table compares bytes. The two are held against each other where both read the same.
    auto plain = [](const std::string& s) { return s.find('\0') == std::string::npos && is_valid_utf8(s); };
    const bool comparable = plain(text) && std::all_of(tags.begin(), tags.end(), plain) &&
                            std::all_of(subjects.begin(), subjects.end(), plain);
    if (comparable) require(found == reference_search(db, text, tags, subjects), "the search finds what LIKE finds");
    return 0;
}
