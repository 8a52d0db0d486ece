#include "notes/text_search.h"

#include <vector>

#include "core/app_error.h"
#include "notes/body_text.h"
#include "notes/index.h"

namespace duzarer {
namespace {

constexpr std::size_t kMaxQueryBytes = 1000;
constexpr std::size_t kMaxWords = 32;
constexpr int kSnippetWords = 16;

bool separates_words(char c) { return static_cast<unsigned char>(c) <= ' '; }

std::vector<std::string_view> split_words(std::string_view text) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && separates_words(text[i])) ++i;
        const std::size_t start = i;
        while (i < text.size() && !separates_words(text[i])) ++i;
        if (i > start) words.push_back(text.substr(start, i - start));
    }
    return words;
}

// Row ids of the matching notes, best first.
std::vector<std::int64_t> ranked_rows(Database& db, const std::string& expression, std::size_t limit) {
    Statement& select = db.cached(R"(SELECT rowid FROM note_text WHERE note_text MATCH ?1
        ORDER BY rowid IN (SELECT rowid FROM note_text WHERE note_text MATCH '{title} : (' || ?1 || ')') DESC,
                 bm25(note_text, 5.0, 1.0)
        LIMIT ?2)");
    select.bind(1, expression).bind(2, static_cast<std::int64_t>(limit));
    std::vector<std::int64_t> rows;
    while (select.step()) rows.push_back(select.integer(0));
    select.reset();
    return rows;
}

}  // namespace

std::string match_expression(std::string_view text) {
    if (text.size() > kMaxQueryBytes) throw AppError::validation("The search text is too long.");
    const std::vector<std::string_view> words = split_words(text);
    if (words.size() > kMaxWords) throw AppError::validation("The search text has too many words.");
    std::string expression;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (!expression.empty()) expression += ' ';
        expression += '"';
        for (char c : words[i]) {
            if (c == '"') expression += '"';
            expression += c;
        }
        expression += '"';
        if (i + 1 == words.size()) expression += '*';
    }
    return expression;
}

Json search_text(Database& db, std::string_view text, std::size_t limit) {
    Json found = Json::array();
    const std::string expression = match_expression(text);
    if (expression.empty() || limit == 0) return found;
    const std::string summary_sql = std::string("SELECT ") + kSummaryColumns + " FROM notes WHERE rowid = ?1";
    Statement& summary = db.cached(summary_sql);
    Statement& snippet = db.cached(
        "SELECT snippet(note_text, -1, ?2, ?3, '\xE2\x80\xA6', ?4) FROM note_text "
        "WHERE note_text MATCH ?1 AND rowid = ?5");
    for (const std::int64_t row : ranked_rows(db, expression, limit)) {
        summary.bind(1, row);
        if (!summary.step()) {
            summary.reset();
            continue;
        }
        const NoteSummary note = read_summary(summary);
        summary.reset();
        snippet.bind(1, expression)
            .bind(2, kMatchStart)
            .bind(3, kMatchEnd)
            .bind(4, std::int64_t{kSnippetWords})
            .bind(5, row);
        std::string text_around = snippet.step() ? snippet.text(0) : std::string();
        snippet.reset();
        Json record = Json::object();
        record["id"] = note.id;
        record["title"] = note.title;
        record["kind"] = note.kind;
        record["folder"] = note.folder;
        record["subject"] = note.subject;
        record["tags"] = note.tags;
        record["updatedAt"] = note.updated_at;
        record["snippet"] = std::move(text_around);
        found.push_back(std::move(record));
    }
    return found;
}

}  // namespace duzarer
