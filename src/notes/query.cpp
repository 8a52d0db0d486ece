#include "notes/query.h"

#include <functional>
#include <optional>

#include "core/unicode.h"
#include "notes/index.h"
#include "notes/search_table.h"

namespace duzarer {
namespace {

std::string listing_statement() {
    return std::string("SELECT ") + kSummaryColumns +
           ",\n                (0) AS rel\n         FROM notes\n         WHERE 1=1"
           " ORDER BY favorite DESC, updated_at DESC, title COLLATE NOCASE ASC";
}
const std::string kListing = listing_statement();

// Trimmed, lower-cased, without the ones left empty.
std::vector<std::string> normalized(const std::vector<std::string>& items) {
    std::vector<std::string> out;
    for (const auto& item : items) {
        const std::string_view trimmed = trim(item);
        if (!trimmed.empty()) out.push_back(to_lower(trimmed));
    }
    return out;
}

// A search reads the compact search table and joins each match to its note row. Both sides
// of every comparison are lower-cased already, so a plain byte search finds exactly what a
// case-insensitive LIKE '%text%' with escaped wildcards finds, and equality is byte equality.
std::string search_statement(const std::string& q, const std::vector<std::string>& tag_filters,
                             const std::vector<std::string>& subject_filters, std::vector<std::string>& params) {
    std::vector<std::string> terms;
    if (!q.empty()) {
        terms.push_back("(CASE WHEN s.title_text = ? THEN 4 ELSE 0 END)");
        terms.push_back("(CASE WHEN s.subject_text = ? THEN 2 ELSE 0 END)");
        terms.push_back("(CASE WHEN has_tag(s.tag_texts, ?) THEN 2 ELSE 0 END)");
        params.insert(params.end(), {q, q, q});
    }
    for (const auto& subject : subject_filters) {
        terms.push_back("(CASE WHEN s.subject_text = ? THEN 3 ELSE 0 END)");
        params.push_back(subject);
    }
    for (const auto& tag : tag_filters) {
        terms.push_back("(CASE WHEN has_tag(s.tag_texts, ?) THEN 3 ELSE 0 END)");
        params.push_back(tag);
    }
    std::string rel;
    for (const auto& term : terms) rel += (rel.empty() ? "" : " + ") + term;

    // CROSS JOIN keeps the scan on the small table and looks notes up by rowid, in the
    // notes' own order.
    std::string sql = std::string("SELECT ") + kSummaryColumns + ",\n                (" + rel +
                      ") AS rel\n         FROM search.note_search s CROSS JOIN notes ON notes.rowid = s.note"
                      "\n         WHERE 1=1";
    if (!q.empty()) {
        sql += " AND contains_text(?, s.title_text, s.subject_text, s.tag_texts)";
        params.push_back(q);
    }
    for (const auto& subject : subject_filters) {
        sql += " AND contains_text(?, s.subject_text)";
        params.push_back(subject);
    }
    for (const auto& tag : tag_filters) {
        sql += " AND contains_text(?, s.tag_texts)";
        params.push_back(tag);
    }
    return sql + " ORDER BY rel DESC, updated_at DESC, title COLLATE NOCASE ASC";
}

}  // namespace

std::string escape_like(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '\\' || c == '%' || c == '_') out += '\\';
        out += c;
    }
    return out;
}

namespace {

// The notes query_notes finds, in its order, handed over one at a time rather than gathered.
void for_each_queried_note(Database& db, std::string_view text, const std::vector<std::string>& tags,
                           const std::vector<std::string>& subjects, const std::function<void(NoteSummary&&)>& visit) {
    const std::string q = to_lower(trim(text));
    const std::vector<std::string> tag_filters = normalized(tags);
    const std::vector<std::string> subject_filters = normalized(subjects);
    const bool has_filter = !q.empty() || !tag_filters.empty() || !subject_filters.empty();

    // The unfiltered listing is one fixed statement and worth caching; searches vary in shape.
    std::vector<std::string> params;
    std::optional<Statement> fresh;
    if (has_filter) fill_search_table_once(db);
    Statement& statement =
        has_filter ? fresh.emplace(db, search_statement(q, tag_filters, subject_filters, params)) : db.cached(kListing);
    for (std::size_t i = 0; i < params.size(); ++i) statement.bind(static_cast<int>(i + 1), params[i]);
    // A visitor that throws leaves the statement reset for the next call.
    struct ResetOnExit {
        Statement& statement;
        ~ResetOnExit() { statement.reset(); }
    } reset_on_exit{statement};
    while (statement.step()) visit(read_summary(statement));
}

}  // namespace

std::string query_notes_json(Database& db, std::string_view text, const std::vector<std::string>& tags,
                             const std::vector<std::string>& subjects) {
    std::string out = "[";
    for_each_queried_note(db, text, tags, subjects, [&](NoteSummary&& summary) {
        if (out.size() > 1) out += ',';
        append_summary_json(out, summary);
    });
    out += ']';
    return out;
}

std::vector<NoteSummary> query_notes(Database& db, std::string_view text, const std::vector<std::string>& tags,
                                     const std::vector<std::string>& subjects) {
    std::vector<NoteSummary> out;
    for_each_queried_note(db, text, tags, subjects, [&](NoteSummary&& summary) { out.push_back(std::move(summary)); });
    return out;
}

}  // namespace duzarer
