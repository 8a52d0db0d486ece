#include "notes/query.h"

#include "core/unicode.h"
#include "notes/index.h"

namespace duzarer {
namespace {

constexpr const char* kTagEquals = "(SELECT 1 FROM note_tags nt WHERE nt.note_id = notes.id AND nt.tag_lower = ?)";

// Trimmed, lower-cased, without the ones left empty.
std::vector<std::string> normalized(const std::vector<std::string>& items) {
    std::vector<std::string> out;
    for (const auto& item : items) {
        const std::string_view trimmed = trim(item);
        if (!trimmed.empty()) out.push_back(to_lower(trimmed));
    }
    return out;
}

std::string contains_pattern(std::string_view text) { return "%" + escape_like(text) + "%"; }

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

std::vector<NoteSummary> query_notes(Database& db, std::string_view text, const std::vector<std::string>& tags,
                                     const std::vector<std::string>& subjects) {
    const std::string q = to_lower(trim(text));
    const std::vector<std::string> tag_filters = normalized(tags);
    const std::vector<std::string> subject_filters = normalized(subjects);
    const bool has_filter = !q.empty() || !tag_filters.empty() || !subject_filters.empty();

    std::vector<std::string> terms;
    std::vector<std::string> params;
    if (!q.empty()) {
        terms.push_back("(CASE WHEN title_lower = ? THEN 4 ELSE 0 END)");
        terms.push_back("(CASE WHEN subject_lower = ? THEN 2 ELSE 0 END)");
        terms.push_back(std::string("(CASE WHEN EXISTS ") + kTagEquals + " THEN 2 ELSE 0 END)");
        params.insert(params.end(), {q, q, q});
    }
    for (const auto& s : subject_filters) {
        terms.push_back("(CASE WHEN subject_lower = ? THEN 3 ELSE 0 END)");
        params.push_back(s);
    }
    for (const auto& t : tag_filters) {
        terms.push_back(std::string("(CASE WHEN EXISTS ") + kTagEquals + " THEN 3 ELSE 0 END)");
        params.push_back(t);
    }
    std::string rel;
    for (const auto& term : terms) rel += (rel.empty() ? "" : " + ") + term;
    if (rel.empty()) rel = "0";

    std::string sql = std::string("SELECT ") + kSummaryColumns + ",\n                (" + rel +
                      ") AS rel\n         FROM notes\n         WHERE 1=1";
    if (!q.empty()) {
        sql += R"( AND (title_lower LIKE ? ESCAPE '\'
                     OR subject_lower LIKE ? ESCAPE '\'
                     OR EXISTS (SELECT 1 FROM note_tags nt WHERE nt.note_id = notes.id AND nt.tag_lower LIKE ? ESCAPE '\')))";
        const std::string pattern = contains_pattern(q);
        params.insert(params.end(), {pattern, pattern, pattern});
    }
    for (const auto& s : subject_filters) {
        sql += R"( AND subject_lower LIKE ? ESCAPE '\')";
        params.push_back(contains_pattern(s));
    }
    for (const auto& t : tag_filters) {
        sql +=
            R"( AND EXISTS (SELECT 1 FROM note_tags nt WHERE nt.note_id = notes.id AND nt.tag_lower LIKE ? ESCAPE '\'))";
        params.push_back(contains_pattern(t));
    }
    sql += has_filter ? " ORDER BY rel DESC, updated_at DESC, title COLLATE NOCASE ASC"
                      : " ORDER BY favorite DESC, updated_at DESC, title COLLATE NOCASE ASC";

    // The unfiltered listing is one fixed statement and worth caching; searches vary in shape.
    std::optional<Statement> fresh;
    Statement& statement = has_filter ? fresh.emplace(db, sql) : db.cached(sql);
    for (std::size_t i = 0; i < params.size(); ++i) statement.bind(static_cast<int>(i + 1), params[i]);
    std::vector<NoteSummary> out;
    while (statement.step()) out.push_back(read_summary(statement));
    statement.reset();
    return out;
}

}  // namespace duzarer
