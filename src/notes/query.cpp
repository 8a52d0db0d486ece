#include "notes/query.h"

#include <functional>
#include <optional>

#include "core/unicode.h"
#include "notes/index.h"
#include "notes/kept_json.h"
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

// A search reads the compact search table: what it matches and how well. Both sides of every
// comparison are lower-cased already, so a plain byte search finds exactly what a
// case-insensitive LIKE '%text%' with escaped wildcards finds, and equality is byte equality.
// rel comes before where in every statement made from it, and so do their parameters.
struct SearchSql {
    std::string rel;    // the rank of a match
    std::string where;  // " AND ..." conditions on the search table s
    std::vector<std::string> params;
};

SearchSql search_sql(const std::string& q, const std::vector<std::string>& tag_filters,
                     const std::vector<std::string>& subject_filters) {
    SearchSql sql;
    std::vector<std::string> terms;
    if (!q.empty()) {
        terms.push_back("(CASE WHEN s.title_text = ? THEN 4 ELSE 0 END)");
        terms.push_back("(CASE WHEN s.subject_text = ? THEN 2 ELSE 0 END)");
        terms.push_back("(CASE WHEN has_tag(s.tag_texts, ?) THEN 2 ELSE 0 END)");
        sql.params.insert(sql.params.end(), {q, q, q});
    }
    for (const auto& subject : subject_filters) {
        terms.push_back("(CASE WHEN s.subject_text = ? THEN 3 ELSE 0 END)");
        sql.params.push_back(subject);
    }
    for (const auto& tag : tag_filters) {
        terms.push_back("(CASE WHEN has_tag(s.tag_texts, ?) THEN 3 ELSE 0 END)");
        sql.params.push_back(tag);
    }
    for (const auto& term : terms) sql.rel += (sql.rel.empty() ? "" : " + ") + term;

    if (!q.empty()) {
        sql.where += " AND contains_text(?, s.title_text, s.subject_text, s.tag_texts)";
        sql.params.push_back(q);
    }
    for (const auto& subject : subject_filters) {
        sql.where += " AND contains_text(?, s.subject_text)";
        sql.params.push_back(subject);
    }
    for (const auto& tag : tag_filters) {
        sql.where += " AND contains_text(?, s.tag_texts)";
        sql.params.push_back(tag);
    }
    return sql;
}

// The summaries found, each joined to its note row. CROSS JOIN keeps the scan on the small
// table and looks rows up by rowid, in the notes' own order.
std::string search_statement(const SearchSql& sql) {
    return std::string("SELECT ") + kSummaryColumns + ",\n                (" + sql.rel +
           ") AS rel\n         FROM search.note_search s CROSS JOIN notes ON notes.rowid = s.note\n         WHERE 1=1" +
           sql.where + " ORDER BY rel DESC, updated_at DESC, title COLLATE NOCASE ASC";
}

// The same matches with their kept summaries, in the notes' order.
std::string kept_summaries_statement(const SearchSql& sql) {
    return "SELECT (" + sql.rel +
           "), g.updated_at, g.title, g.summary FROM search.note_search s CROSS JOIN note_summaries g ON g.note = "
           "s.note WHERE 1=1" +
           sql.where;
}

struct Filters {
    std::string q;
    std::vector<std::string> tags;
    std::vector<std::string> subjects;
    bool any() const { return !q.empty() || !tags.empty() || !subjects.empty(); }
};

Filters filters_of(std::string_view text, const std::vector<std::string>& tags,
                   const std::vector<std::string>& subjects) {
    return {to_lower(trim(text)), normalized(tags), normalized(subjects)};
}

// Resets the statement when the reading ends, also by an exception.
struct ResetOnExit {
    Statement& statement;
    ~ResetOnExit() { statement.reset(); }
};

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

// The statement a query runs: the fixed listing, cached, when nothing filters; else a search
// of its own shape (searching), its parameters bound. fresh holds a search's statement.
Statement& query_statement(Database& db, const Filters& filters, std::string_view listing,
                           std::string (*searching)(const SearchSql&), std::optional<Statement>& fresh) {
    if (!filters.any()) return db.cached(listing);
    fill_search_table_once(db);
    const SearchSql sql = search_sql(filters.q, filters.tags, filters.subjects);
    Statement& statement = fresh.emplace(db, searching(sql));
    for (std::size_t i = 0; i < sql.params.size(); ++i) statement.bind(static_cast<int>(i + 1), sql.params[i]);
    return statement;
}

// The notes query_notes finds, in its order, handed over one at a time rather than gathered.
void for_each_queried_note(Database& db, const Filters& filters, const std::function<void(NoteSummary&&)>& visit) {
    std::optional<Statement> fresh;
    Statement& statement = query_statement(db, filters, kListing, search_statement, fresh);
    const ResetOnExit reset{statement};
    while (statement.step()) visit(read_summary(statement));
}

}  // namespace

std::string query_notes_json(Database& db, std::string_view text, const std::vector<std::string>& tags,
                             const std::vector<std::string>& subjects) {
    // The summaries as the index keeps them, put in order here: what SQLite would sort is
    // whole rows, and what it would write is every column again.
    const Filters filters = filters_of(text, tags, subjects);
    KeptJsonRows rows;
    if (!filters.any()) rows.reserve(count_notes(db));
    std::optional<Statement> fresh;
    Statement& statement =
        query_statement(db, filters, "SELECT favorite, updated_at, title, summary FROM note_summaries",
                        kept_summaries_statement, fresh);
    const ResetOnExit reset{statement};
    while (statement.step()) rows.add(statement.integer(0), statement.view(1), statement.view(2), statement.view(3));
    return rows.ordered_array();
}

std::vector<NoteSummary> query_notes(Database& db, std::string_view text, const std::vector<std::string>& tags,
                                     const std::vector<std::string>& subjects) {
    std::vector<NoteSummary> out;
    for_each_queried_note(db, filters_of(text, tags, subjects),
                          [&](NoteSummary&& summary) { out.push_back(std::move(summary)); });
    return out;
}

}  // namespace duzarer
