#include "notes/text_search.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <sqlite3.h>
#include <zstd.h>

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

// word as one phrase of the query: quoted, a quote inside doubled.
void append_quoted(std::string& expression, std::string_view word) {
    expression += '"';
    for (char c : word) {
        if (c == '"') expression += '"';
        expression += c;
    }
    expression += '"';
}

// Above this many matches a search scores only the newest this many: scoring a match reads
// its row's word counts, and doing that for every note of a large collection takes longer
// than typing the next letter. So many matches only come from words in a large share of the
// notes, whose weight in a relevance rank is then small anyway.
constexpr std::int64_t kScoredMatches = 2000;
static_assert(kScoredMatches >= 2 * kMaxTextSearchLimit, "the scored matches hold a full page of results twice");

// BM25 with the same weight for every query word: a match's score from how often each word
// occurs in each column (arguments: one weight per column) against the column's length, best
// lowest, as bm25() gives it. It leaves out what bm25() spends most of its time on when the
// words are common: a pass over every note holding each word to weigh rare words above
// common ones, which tells little among notes that all hold words that common.
void text_rank(const Fts5ExtensionApi* api, Fts5Context* fts, sqlite3_context* context, int argc,
               sqlite3_value** argv) {
    constexpr double k1 = 1.2;
    constexpr double b = 0.75;
    const int columns = api->xColumnCount(fts);
    const int phrases = api->xPhraseCount(fts);
    std::vector<int> frequency(static_cast<std::size_t>(columns * phrases), 0);
    int instances = 0;
    if (api->xInstCount(fts, &instances) != SQLITE_OK)
        return sqlite3_result_error(context, "The full-text ranking failed.", -1);
    for (int i = 0; i < instances; ++i) {
        int phrase = 0, column = 0, offset = 0;
        if (api->xInst(fts, i, &phrase, &column, &offset) == SQLITE_OK)
            ++frequency[static_cast<std::size_t>(phrase * columns + column)];
    }
    sqlite3_int64 rows = 0;
    if (api->xRowCount(fts, &rows) != SQLITE_OK || rows <= 0) rows = 1;
    double score = 0;
    for (int column = 0; column < columns; ++column) {
        const double weight = column < argc ? sqlite3_value_double(argv[column]) : 1.0;
        int length = 0;
        sqlite3_int64 total = 0;
        if (weight == 0 || api->xColumnSize(fts, column, &length) != SQLITE_OK ||
            api->xColumnTotalSize(fts, column, &total) != SQLITE_OK)
            continue;
        const double average = std::max(1.0, static_cast<double>(total) / static_cast<double>(rows));
        const double norm = k1 * (1 - b + b * static_cast<double>(length) / average);
        for (int phrase = 0; phrase < phrases; ++phrase) {
            const double tf = frequency[static_cast<std::size_t>(phrase * columns + column)];
            score += weight * tf * (k1 + 1) / (tf + norm);
        }
    }
    sqlite3_result_double(context, -score);
}

// unpack_words(packed): the words pack_words packed.
void unpack_words_function(sqlite3_context* context, int, sqlite3_value** argv) {
    const auto* bytes = static_cast<const char*>(sqlite3_value_blob(argv[0]));
    const std::string_view packed(bytes == nullptr ? "" : bytes,
                                  static_cast<std::size_t>(sqlite3_value_bytes(argv[0])));
    const std::optional<std::string> words = unpack_words(packed);
    if (!words) return sqlite3_result_error(context, "The index's copy of a page's words is damaged.", -1);
    sqlite3_result_text64(context, words->data(), words->size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

// The connection's full-text module, which hands itself out only through a pointer bound to
// a query.
fts5_api* fts5_of(Database& db) {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db.handle(), "SELECT fts5(?1)", -1, &raw, nullptr) != SQLITE_OK)
        throw AppError::db("SQLite lacks the full-text search module.");
    const std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> select(raw, &sqlite3_finalize);
    fts5_api* api = nullptr;
    sqlite3_bind_pointer(raw, 1, static_cast<void*>(&api), "fts5_api_ptr", nullptr);
    sqlite3_step(raw);
    if (api == nullptr || api->iVersion < 2) throw AppError::db("SQLite lacks the full-text search module.");
    return api;
}

// The rowid below which matches go unscored (see kScoredMatches), or 0 when all are scored.
std::int64_t scored_from(Database& db, const std::string& match_sql, const std::string& expression) {
    Statement& select = db.cached(match_sql + " ORDER BY rowid DESC LIMIT 1 OFFSET ?2");
    select.bind(1, expression).bind(2, kScoredMatches);
    const std::int64_t bound = select.step() ? select.integer(0) + 1 : 0;
    select.reset();
    return bound;
}

// Row ids of the rows of table matching expression, best first, at most limit of them and
// none of skip. weights: bm25's weights of the table's columns.
std::vector<std::int64_t> ranked(Database& db, const std::string& table, const std::string& weights,
                                 const std::string& expression, std::size_t limit,
                                 const std::vector<std::int64_t>& skip) {
    const std::string match_sql = "SELECT rowid FROM " + table + " WHERE " + table + " MATCH ?1";
    const std::int64_t from = scored_from(db, match_sql, expression);
    Statement& select = db.cached(match_sql + " AND rowid >= ?3 ORDER BY " + (from == 0 ? "bm25" : "text_rank") + "(" +
                                  table + ", " + weights + ") LIMIT ?2");
    select.bind(1, expression).bind(2, static_cast<std::int64_t>(limit + skip.size())).bind(3, from);
    std::vector<std::int64_t> rows;
    while (rows.size() < limit && select.step()) {
        const std::int64_t row = select.integer(0);
        if (std::find(skip.begin(), skip.end(), row) == skip.end()) rows.push_back(row);
    }
    select.reset();
    return rows;
}

// Row ids of the matching notes, best first: those whose title holds every word, then the
// others, each part by relevance.
std::vector<std::int64_t> ranked_rows(Database& db, const std::string& expression, std::size_t limit) {
    std::vector<std::int64_t> rows = ranked(db, "note_title", "1.0", expression, limit, {});
    if (rows.size() == limit) return rows;
    const std::vector<std::int64_t> rest = ranked(db, "note_text", "5.0, 1.0", expression, limit - rows.size(), rows);
    rows.insert(rows.end(), rest.begin(), rest.end());
    return rows;
}

// The tokens the full-text indexes make of text: its words as they are kept, case and
// diacritics folded.
std::vector<std::string> index_tokens(Database& db, std::string_view text) {
    fts5_api* api = fts5_of(db);
    void* user_data = nullptr;
    fts5_tokenizer tokenizer{};
    if (api->xFindTokenizer(api, "unicode61", &user_data, &tokenizer) != SQLITE_OK)
        throw AppError::db("SQLite lacks the full-text tokenizer.");
    const char* options[] = {"remove_diacritics", "2"};
    Fts5Tokenizer* raw = nullptr;
    if (tokenizer.xCreate(user_data, options, 2, &raw) != SQLITE_OK)
        throw AppError::db("SQLite lacks the full-text tokenizer.");
    const std::unique_ptr<Fts5Tokenizer, void (*)(Fts5Tokenizer*)> made(raw, tokenizer.xDelete);
    std::vector<std::string> tokens;
    const auto take = [](void* out, int, const char* token, int size, int, int) {
        static_cast<std::vector<std::string>*>(out)->emplace_back(token, static_cast<std::size_t>(size));
        return SQLITE_OK;
    };
    tokenizer.xTokenize(raw, &tokens, FTS5_TOKENIZE_QUERY, text.data(), static_cast<int>(text.size()), take);
    return tokens;
}

// A prefix that begins more indexed words than this stays a prefix in the query.
constexpr std::size_t kMostSpelledOutWords = 16;

// The indexed words that begin with prefix, in order, at most kMostSpelledOutWords + 1 (one
// more tells that there are too many). Each is found by a seek in the index's list of words.
std::vector<std::string> words_beginning(Database& db, const std::string& prefix) {
    db.exec("CREATE VIRTUAL TABLE IF NOT EXISTS temp.note_text_words USING fts5vocab(main, note_text, instance)");
    Statement& next = db.cached("SELECT term FROM temp.note_text_words WHERE term >= ?1 LIMIT 1");
    std::vector<std::string> words;
    std::string from = prefix;
    while (words.size() <= kMostSpelledOutWords) {
        next.bind(1, from);
        const bool found = next.step() && next.view(0).starts_with(prefix);
        if (found) words.emplace_back(next.view(0));
        next.reset();
        if (!found) break;
        // The next word is the least text above this one: no word holds a control character.
        from = words.back() + '\x01';
    }
    return words;
}

// The query for text as match_expression makes it, but with the last word's prefix spelled
// out as the indexed words it begins when they are few: a prefix makes the full-text engine
// gather where every word it begins occurs in every note, each time a statement runs, which
// at 100,000 notes takes longer than the search itself.
std::string spelled_out_expression(Database& db, std::string_view text, const std::string& expression) {
    const std::vector<std::string_view> words = split_words(text);
    const std::vector<std::string> tokens = index_tokens(db, words.back());
    if (tokens.empty()) return expression;
    const std::vector<std::string> completions = words_beginning(db, tokens.back());
    if (completions.size() > kMostSpelledOutWords) return expression;
    std::string spelled;
    for (std::size_t i = 0; i + 1 < words.size(); ++i) {
        append_quoted(spelled, words[i]);
        spelled += " AND ";  // a group of choices is joined by a written AND only
    }
    if (completions.empty()) {
        append_quoted(spelled, tokens.back());  // no note holds it; the query finds nothing
        return spelled;
    }
    std::string choices;
    for (std::size_t i = 0; i < completions.size(); ++i) {
        if (i > 0) choices += " OR ";
        std::string phrase;
        for (std::size_t t = 0; t + 1 < tokens.size(); ++t) phrase += tokens[t] + ' ';
        append_quoted(choices, phrase + completions[i]);
    }
    return spelled + (completions.size() == 1 ? choices : '(' + choices + ')');
}

// The snippet of each of rows: a short plain text around its best match, each matched word
// between kMatchStart and kMatchEnd, made by one statement.
std::map<std::int64_t, std::string> snippets_of(Database& db, const std::string& expression,
                                                const std::vector<std::int64_t>& rows) {
    std::map<std::int64_t, std::string> snippets;
    if (rows.empty()) return snippets;
    std::string row_list = "[";
    for (const std::int64_t row : rows) row_list += (row_list.size() > 1 ? "," : "") + std::to_string(row);
    row_list += ']';
    // The unary plus keeps the list from being handed to the full-text table as one lookup per row.
    Statement& select = db.cached(
        "SELECT rowid, snippet(note_text, -1, ?2, ?3, '\xE2\x80\xA6', ?4) FROM note_text "
        "WHERE note_text MATCH ?1 AND rowid BETWEEN ?5 AND ?6 AND +rowid IN (SELECT value FROM json_each(?7))");
    select.bind(1, expression)
        .bind(2, kMatchStart)
        .bind(3, kMatchEnd)
        .bind(4, std::int64_t{kSnippetWords})
        .bind(5, *std::min_element(rows.begin(), rows.end()))
        .bind(6, *std::max_element(rows.begin(), rows.end()))
        .bind(7, row_list);
    while (select.step()) snippets.emplace(select.integer(0), select.text(1));
    select.reset();
    return snippets;
}

}  // namespace

std::string match_expression(std::string_view text) {
    if (text.size() > kMaxQueryBytes) throw AppError::validation("The search text is too long.");
    const std::vector<std::string_view> words = split_words(text);
    if (words.size() > kMaxWords) throw AppError::validation("The search text has too many words.");
    std::string expression;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (!expression.empty()) expression += ' ';
        append_quoted(expression, words[i]);
        if (i + 1 == words.size()) expression += '*';
    }
    return expression;
}

Json search_text(Database& db, std::string_view text, std::size_t limit) {
    Json found = Json::array();
    const std::string typed = match_expression(text);
    if (typed.empty() || limit == 0) return found;
    const std::string expression = spelled_out_expression(db, text, typed);
    const std::vector<std::int64_t> rows = ranked_rows(db, expression, limit);
    // A statement of its own for each snippet finds the words at its row alone, instead of
    // going through every match between the rows; but it looks up every word of the query
    // anew, which costs more when the last word stands for a prefix or a choice of words.
    // Then one statement makes them all.
    std::map<std::int64_t, std::string> snippets;
    const bool last_word_has_choices = expression.ends_with('*') || expression.ends_with(')');
    if (last_word_has_choices)
        snippets = snippets_of(db, expression, rows);
    else
        for (const std::int64_t row : rows) snippets.merge(snippets_of(db, expression, {row}));
    Statement& summary = db.cached(std::string("SELECT ") + kSummaryColumns + " FROM notes WHERE rowid = ?1");
    for (const std::int64_t row : rows) {
        summary.bind(1, row);
        if (!summary.step()) {
            summary.reset();
            continue;
        }
        const NoteSummary note = read_summary(summary);
        summary.reset();
        Json record = Json::object();
        record["id"] = note.id;
        record["title"] = note.title;
        record["kind"] = note.kind;
        record["folder"] = note.folder;
        record["subject"] = note.subject;
        record["tags"] = note.tags;
        record["updatedAt"] = note.updated_at;
        const auto snippet = snippets.find(row);
        record["snippet"] = snippet == snippets.end() ? std::string() : snippet->second;
        found.push_back(std::move(record));
    }
    return found;
}

// Packed: one Zstandard frame at its fastest level, which holds the words' length (packing
// runs in every rebuild; slower levels pack the words only a few percent smaller). No words
// pack to nothing.
std::string pack_words(std::string_view words) {
    if (words.empty()) return {};
    // Each thread packing rows keeps its context: making one costs more than packing a page.
    struct FreeContext {
        void operator()(ZSTD_CCtx* context) const { ZSTD_freeCCtx(context); }
    };
    thread_local const std::unique_ptr<ZSTD_CCtx, FreeContext> context(ZSTD_createCCtx());
    if (!context) throw AppError::db("The page's words could not be packed.");
    std::string packed(ZSTD_compressBound(words.size()), '\0');
    const std::size_t size =
        ZSTD_compressCCtx(context.get(), packed.data(), packed.size(), words.data(), words.size(), 1);
    if (ZSTD_isError(size)) throw AppError::db("The page's words could not be packed.");
    packed.resize(size);
    return packed;
}

std::optional<std::string> unpack_words(std::string_view packed) {
    if (packed.empty()) return std::string();
    // A damaged frame may claim any length; the words of a page come nowhere near this.
    constexpr unsigned long long kLongestWords = 1ULL << 30;
    const unsigned long long size = ZSTD_getFrameContentSize(packed.data(), packed.size());
    if (size == ZSTD_CONTENTSIZE_ERROR || size == ZSTD_CONTENTSIZE_UNKNOWN || size > kLongestWords) return std::nullopt;
    std::string words(static_cast<std::size_t>(size), '\0');
    const std::size_t got = ZSTD_decompress(words.data(), words.size(), packed.data(), packed.size());
    if (ZSTD_isError(got) || got != words.size()) return std::nullopt;
    return words;
}

void open_text_search(Database& db) {
    fts5_api* api = fts5_of(db);
    if (api->xCreateFunction(api, "text_rank", nullptr, text_rank, nullptr) != SQLITE_OK ||
        sqlite3_create_function_v2(db.handle(), "unpack_words", 1,
                                   SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                                   unpack_words_function, nullptr, nullptr, nullptr) != SQLITE_OK)
        throw AppError::db("The full-text search could not be set up.");
}

}  // namespace duzarer
