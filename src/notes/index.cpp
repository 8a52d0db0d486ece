#include "notes/index.h"

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <optional>

#include "core/app_error.h"
#include "core/json_text.h"
#include "core/unicode.h"
#include "notes/body_text.h"
#include "notes/index_batch.h"
#include "notes/index_rows.h"
#include "notes/links.h"
#include "notes/search_table.h"
#include "notes/text_search.h"

namespace duzarer {

namespace {

// The secondary indexes. Opening the index makes any that are missing; the rebuild drops
// them while it fills the tables and then makes them anew, since building an index from all
// rows at once costs less than growing it row by row.
constexpr const char* kDropSecondaryIndexes =
    "DROP INDEX IF EXISTS idx_note_tags_lower; DROP INDEX IF EXISTS idx_note_tags_note; "
    "DROP INDEX IF EXISTS idx_notes_subject_lower; DROP INDEX IF EXISTS idx_notes_folder;";
constexpr const char* kCreateSecondaryIndexes =
    "CREATE INDEX IF NOT EXISTS idx_note_tags_lower ON note_tags(tag_lower); "
    "CREATE INDEX IF NOT EXISTS idx_note_tags_note  ON note_tags(note_id); "
    "CREATE INDEX IF NOT EXISTS idx_notes_subject_lower ON notes(subject_lower); "
    "CREATE INDEX IF NOT EXISTS idx_notes_folder ON notes(folder);";

// What the index keeps beyond the summaries, so that no command reads every note file:
// - note_refs: per note with links or attachments, every "duzarer://" target of its body
//   (its own id included) and every asset reference, each list joined by line feeds, which
//   neither can contain; notebooks have none;
// - note_links: the same targets one per row, keyed by target for the backlinks; a note's
//   rows are found through its note_refs row;
// - note_summaries and note_graph: per note, its summary as the listing sends it and its node
//   of the link graph, as JSON text, each with what orders them; note is the rowid of the
//   note's row in notes, which an upsert keeps, so their rows come in the notes' order;
// - note_files: the stamp of every note file as the last scan saw it, with the id it holds
//   or the line printed when it was left out, so that the next start reads only what changed;
// - index_state: what the last scan was made from (see index_scan.cpp).
constexpr const char* kCreateKeptTables = R"(
        CREATE TABLE IF NOT EXISTS note_refs (
            note_id     TEXT PRIMARY KEY,
            links       TEXT NOT NULL,
            attachments TEXT NOT NULL
        ) WITHOUT ROWID;
        CREATE TABLE IF NOT EXISTS note_links (
            target  TEXT NOT NULL,
            note_id TEXT NOT NULL,
            PRIMARY KEY (target, note_id)
        ) WITHOUT ROWID;
        CREATE TABLE IF NOT EXISTS note_summaries (
            note       INTEGER PRIMARY KEY,
            favorite   INTEGER NOT NULL,
            updated_at TEXT NOT NULL,
            title      TEXT NOT NULL,
            summary    TEXT NOT NULL
        );
        CREATE TABLE IF NOT EXISTS note_graph (
            note       INTEGER PRIMARY KEY,
            favorite   INTEGER NOT NULL,
            updated_at TEXT NOT NULL,
            title      TEXT NOT NULL,
            node       TEXT NOT NULL
        );
        CREATE TABLE IF NOT EXISTS note_files (
            name        BLOB PRIMARY KEY,
            size        INTEGER NOT NULL,
            modified_ns INTEGER NOT NULL,
            changed_ns  INTEGER NOT NULL,
            inode       INTEGER NOT NULL,
            checked_ns  INTEGER NOT NULL,
            note_id     TEXT,
            problem     TEXT
        ) WITHOUT ROWID;
        CREATE TABLE IF NOT EXISTS index_state (
            key   TEXT PRIMARY KEY,
            value TEXT NOT NULL
        ) WITHOUT ROWID;)";

// The words of every note for full-text search: its title and its body reduced to words
// (body_words). note_words keeps them, the body packed (pack_words: the words of a page
// take about two fifths of the room packed), and note_text indexes them, reading them back through
// note_words_text for its snippets and to take a row's words out again. note_title indexes
// the title alone: a small index in which a search finds the notes whose title holds all
// its words without reading where every word occurs in every body. A row shares the rowid of
// the note's row in notes, which an upsert keeps and nothing renumbers (the index is never
// vacuumed), so a search joins the two on it. Both indexes read their words from note_words,
// so a row leaves them before it leaves note_words.
constexpr const char* kCreateTextTables = R"(
        CREATE TABLE IF NOT EXISTS note_words (
            id    INTEGER PRIMARY KEY,
            title TEXT NOT NULL,
            body  BLOB NOT NULL
        );
        CREATE VIEW IF NOT EXISTS note_words_text AS SELECT id, title, unpack_words(body) AS body FROM note_words;
        CREATE VIRTUAL TABLE IF NOT EXISTS note_text USING fts5(title, body, content = 'note_words_text',
            content_rowid = 'id', tokenize = 'unicode61 remove_diacritics 2');
        CREATE VIRTUAL TABLE IF NOT EXISTS note_title USING fts5(title, content = 'note_words', content_rowid = 'id',
            tokenize = 'unicode61 remove_diacritics 2');)";

// Indexes of earlier versions kept the words inside note_text; they go, and the start-up
// scan, seeing the older format, fills the new tables.
void drop_older_text_tables(Database& db) {
    Statement select(db, "SELECT sql FROM sqlite_schema WHERE name = 'note_text'");
    if (select.step() && select.view(0).find("note_words_text") == std::string_view::npos) {
        select.reset();
        db.exec("DROP TABLE IF EXISTS note_text; DROP TABLE IF EXISTS note_title;");
    }
}

}  // namespace

Database open_index(const std::filesystem::path& path) {
    Database db = Database::open(path);
    db.exec("PRAGMA journal_mode = WAL");
    db.exec("PRAGMA foreign_keys = ON");
    db.exec(R"(CREATE TABLE IF NOT EXISTS notes (
            id            TEXT PRIMARY KEY,
            path          TEXT NOT NULL,
            title         TEXT NOT NULL,
            title_lower   TEXT NOT NULL,
            subject       TEXT NOT NULL DEFAULT '',
            subject_lower TEXT NOT NULL DEFAULT '',
            tags_json     TEXT NOT NULL DEFAULT '[]',
            language      TEXT NOT NULL DEFAULT 'en',
            font          TEXT NOT NULL DEFAULT 'Inter',
            favorite      INTEGER NOT NULL DEFAULT 0,
            pinned        INTEGER NOT NULL DEFAULT 0,
            position      INTEGER NOT NULL DEFAULT 0,
            kind          TEXT NOT NULL DEFAULT '',
            folder        TEXT NOT NULL DEFAULT '',
            created_at    TEXT NOT NULL DEFAULT '',
            updated_at    TEXT NOT NULL DEFAULT ''
        );

        CREATE TABLE IF NOT EXISTS note_tags (
            note_id   TEXT NOT NULL,
            tag       TEXT NOT NULL,
            tag_lower TEXT NOT NULL,
            FOREIGN KEY(note_id) REFERENCES notes(id) ON DELETE CASCADE
        );)");
    // Databases of earlier versions lack these columns; on a current one each fails.
    db.try_exec("ALTER TABLE notes ADD COLUMN favorite INTEGER NOT NULL DEFAULT 0");
    db.try_exec("ALTER TABLE notes ADD COLUMN pinned INTEGER NOT NULL DEFAULT 0");
    db.try_exec("ALTER TABLE notes ADD COLUMN position INTEGER NOT NULL DEFAULT 0");
    db.try_exec("ALTER TABLE notes ADD COLUMN kind TEXT NOT NULL DEFAULT ''");
    db.try_exec("ALTER TABLE notes ADD COLUMN folder TEXT NOT NULL DEFAULT ''");
    db.exec(kCreateKeptTables);
    open_text_search(db);
    drop_older_text_tables(db);
    db.exec(kCreateTextTables);
    db.exec(kCreateSecondaryIndexes);
    open_search_table(db);
    return db;
}

namespace {

constexpr const char* kUpsertNote = R"(INSERT INTO notes
            (id, path, title, title_lower, subject, subject_lower, tags_json, language, font, favorite, created_at, updated_at, kind, folder, pinned, position)
         VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16)
         ON CONFLICT(id) DO UPDATE SET
            path=excluded.path,
            title=excluded.title,
            title_lower=excluded.title_lower,
            subject=excluded.subject,
            subject_lower=excluded.subject_lower,
            tags_json=excluded.tags_json,
            language=excluded.language,
            font=excluded.font,
            favorite=excluded.favorite,
            created_at=excluded.created_at,
            updated_at=excluded.updated_at,
            kind=excluded.kind,
            folder=excluded.folder,
            pinned=excluded.pinned,
            position=excluded.position
         RETURNING rowid)";
constexpr const char* kDeleteTags = "DELETE FROM note_tags WHERE note_id = ?1";
constexpr const char* kInsertTag = "INSERT INTO note_tags (note_id, tag, tag_lower) VALUES (?1, ?2, ?3)";
constexpr const char* kDeleteNote = "DELETE FROM notes WHERE id = ?1";

// The tags as a compact JSON array, written as the JSON library writes it; "[]" when a
// tag is not valid UTF-8, which JSON cannot hold.
std::string tags_json(const std::vector<std::string>& tags) {
    std::string out = "[";
    for (const auto& tag : tags) {
        if (!is_valid_utf8(tag)) return "[]";
        if (out.size() > 1) out += ',';
        append_json_string(out, tag);
    }
    return out + "]";
}

// ---- RFC 3339 date-times

bool digits(std::string_view s, std::size_t at, std::size_t n, int& out) {
    if (at + n > s.size()) return false;
    out = 0;
    for (std::size_t i = at; i < at + n; ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        out = out * 10 + (s[i] - '0');
    }
    return true;
}

bool is_leap(long long y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int days_in_month(long long y, int m) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && is_leap(y) ? 29 : days[m - 1];
}

// Days since 1970-01-01 of a civil date (Howard Hinnant's algorithm).
long long days_from_civil(long long y, unsigned m, unsigned d) {
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

void civil_from_days(long long z, long long& y, unsigned& m, unsigned& d) {
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y = static_cast<long long>(yoe) + era * 400 + (m <= 2);
}

// Seconds since the epoch of an RFC 3339 date-time, or nothing.
std::optional<long long> parse_rfc3339(std::string_view s) {
    int year, month, day, hour, minute, second;
    if (!digits(s, 0, 4, year) || s.size() < 19 || s[4] != '-' || !digits(s, 5, 2, month) || s[7] != '-' ||
        !digits(s, 8, 2, day))
        return std::nullopt;
    if (s[10] != 'T' && s[10] != 't' && s[10] != ' ') return std::nullopt;
    if (!digits(s, 11, 2, hour) || s[13] != ':' || !digits(s, 14, 2, minute) || s[16] != ':' ||
        !digits(s, 17, 2, second))
        return std::nullopt;
    if (month < 1 || month > 12 || day < 1 || day > days_in_month(year, month) || hour > 23 || minute > 59 ||
        second > 59)
        return std::nullopt;
    std::size_t i = 19;
    if (i < s.size() && s[i] == '.') {
        const std::size_t first = ++i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
        if (i == first) return std::nullopt;
    }
    long long offset = 0;
    if (i < s.size() && (s[i] == 'Z' || s[i] == 'z')) {
        ++i;
    } else if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        int oh, om;
        if (!digits(s, i + 1, 2, oh) || i + 3 >= s.size() || s[i + 3] != ':' || !digits(s, i + 4, 2, om) || oh > 23 ||
            om > 59)
            return std::nullopt;
        offset = (oh * 60LL + om) * 60 * (s[i] == '-' ? -1 : 1);
        i += 6;
    } else {
        return std::nullopt;
    }
    if (i != s.size()) return std::nullopt;
    const long long days = days_from_civil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
    return days * 86400 + hour * 3600LL + minute * 60LL + second - offset;
}

}  // namespace

std::string normalize_timestamp(const std::string& text) {
    const auto seconds = parse_rfc3339(trim(text));
    if (!seconds) return text;
    // Already in the written form (what this system writes): nothing to change.
    if (text.size() == 20 && text[10] == 'T' && text[19] == 'Z') return text;
    long long days = *seconds / 86400;
    long long rest = *seconds % 86400;
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    long long y;
    unsigned m, d;
    civil_from_days(days, y, m, d);
    if (y < 0 || y > 9999) return text;  // not writable in the four-digit form
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04lld-%02u-%02uT%02lld:%02lld:%02lldZ", y, m, d, rest / 3600, rest / 60 % 60,
                  rest % 60);
    return buffer;
}

namespace {

constexpr const char* kDeleteRefs = "DELETE FROM note_refs WHERE note_id = ?1";
constexpr const char* kInsertRefs = "INSERT INTO note_refs (note_id, links, attachments) VALUES (?1, ?2, ?3)";
constexpr const char* kSelectRefs = "SELECT links FROM note_refs WHERE note_id = ?1";
constexpr const char* kDeleteLink = "DELETE FROM note_links WHERE target = ?1 AND note_id = ?2";
constexpr const char* kInsertLink = "INSERT OR IGNORE INTO note_links (target, note_id) VALUES (?1, ?2)";
constexpr const char* kDeleteSummary = "DELETE FROM note_summaries WHERE note = ?1";
constexpr const char* kDeleteSummaryOf =
    "DELETE FROM note_summaries WHERE note = (SELECT rowid FROM notes WHERE id = ?1)";
constexpr const char* kInsertSummary =
    "INSERT INTO note_summaries (favorite, updated_at, title, note, summary) VALUES (?1, ?2, ?3, ?4, ?5)";
constexpr const char* kDeleteGraph = "DELETE FROM note_graph WHERE note = ?1";
constexpr const char* kDeleteGraphOf = "DELETE FROM note_graph WHERE note = (SELECT rowid FROM notes WHERE id = ?1)";
constexpr const char* kInsertGraph =
    "INSERT INTO note_graph (favorite, updated_at, title, note, node) VALUES (?1, ?2, ?3, ?4, ?5)";
constexpr const char* kDeleteText = "DELETE FROM note_text WHERE rowid = ?1";
constexpr const char* kDeleteTextOf = "DELETE FROM note_text WHERE rowid = (SELECT rowid FROM notes WHERE id = ?1)";
constexpr const char* kInsertText = "INSERT INTO note_text (rowid, title, body) VALUES (?1, ?2, ?3)";
constexpr const char* kDeleteTitle = "DELETE FROM note_title WHERE rowid = ?1";
constexpr const char* kDeleteTitleOf = "DELETE FROM note_title WHERE rowid = (SELECT rowid FROM notes WHERE id = ?1)";
constexpr const char* kInsertTitle = "INSERT INTO note_title (rowid, title) VALUES (?1, ?2)";
constexpr const char* kDeleteWords = "DELETE FROM note_words WHERE id = ?1";
constexpr const char* kDeleteWordsOf = "DELETE FROM note_words WHERE id = (SELECT rowid FROM notes WHERE id = ?1)";
constexpr const char* kInsertWords = "INSERT INTO note_words (id, title, body) VALUES (?1, ?2, ?3)";

}  // namespace

std::string join_lines(const std::vector<std::string>& items) {
    std::string out;
    for (const auto& item : items) {
        if (!out.empty()) out += '\n';
        out += item;
    }
    return out;
}

std::vector<std::string> split_lines(std::string_view text) {
    std::vector<std::string> items;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        items.emplace_back(text.substr(0, end));
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    return items;
}

namespace {

void append_array(std::string& out, const std::vector<std::string>& items, std::string_view except) {
    out += '[';
    bool first = true;
    for (const std::string& item : items) {
        if (item == except) continue;
        if (!first) out += ',';
        first = false;
        append_json_string(out, item);
    }
    out += ']';
}

// The note's node of the link graph: tags_json is already JSON in the writer's own form.
std::string graph_node_json(const NoteRow& row) {
    const Frontmatter& f = row.meta;
    std::string out;
    out.reserve(256 + f.title.size() + f.subject.size() + row.tags_json.size() + 40 * row.links.size());
    append_json_field(out, "{\"id\":", f.id);
    append_json_field(out, ",\"title\":", f.title);
    append_json_field(out, ",\"kind\":", f.kind);
    append_json_field(out, ",\"folder\":", f.folder);
    append_json_field(out, ",\"subject\":", f.subject);
    out += ",\"tags\":";
    out += row.tags_json;
    append_json_field(out, ",\"createdAt\":", row.created_at);
    append_json_field(out, ",\"updatedAt\":", row.updated_at);
    out += ",\"links\":";
    append_array(out, row.links, f.id);
    out += ",\"attachments\":";
    append_array(out, row.attachments, {});
    out += '}';
    return out;
}

// The summary a read of the note's row in notes gives.
NoteSummary summary_of(const NoteRow& row) {
    const Frontmatter& f = row.meta;
    NoteSummary s;
    s.id = f.id;
    s.path = row.path;
    s.title = f.title;
    s.subject = f.subject;
    s.tags = decode_tags(row.tags_json);
    s.language = f.language;
    s.font = f.font;
    s.favorite = f.favorite;
    s.created_at = row.created_at;
    s.updated_at = row.updated_at;
    s.kind = f.kind;
    s.folder = f.folder;
    s.pinned = f.pinned;
    s.position = f.position;
    return s;
}

}  // namespace

NoteRow make_note_row(Frontmatter meta, std::string path, std::string_view body) {
    NoteRow row;
    row.title_lower = to_lower(meta.title);
    row.subject_lower = to_lower(meta.subject);
    row.tags_json = tags_json(meta.tags);
    row.created_at = normalize_timestamp(meta.created_at);
    row.updated_at = normalize_timestamp(meta.updated_at);
    std::vector<std::string> tag_texts;
    for (const auto& tag : meta.tags) {
        const std::string_view trimmed = trim(tag);
        if (trimmed.empty()) continue;
        row.tags.emplace_back(std::string(trimmed), to_lower(trimmed));
        tag_texts.push_back(row.tags.back().second);
    }
    row.search_tags = join_tags(tag_texts);
    row.title_words = without_match_marks(meta.title);
    if (!meta.is_notebook()) {
        row.links = extract_links(body, {});
        row.attachments = extract_attachments(body);
        row.body_words = body_words(body);
        row.packed_body_words = pack_words(row.body_words);
    }
    row.meta = std::move(meta);
    row.path = std::move(path);
    row.graph_node = graph_node_json(row);
    append_summary_json(row.summary, summary_of(row));
    return row;
}

NoteRowWriter::NoteRowWriter(Database& db)
    : upsert_(db.cached(kUpsertNote)),
      delete_tags_(db.cached(kDeleteTags)),
      insert_tag_(db.cached(kInsertTag)),
      upsert_search_(db.cached(kUpsertSearchRow)),
      select_refs_(db.cached(kSelectRefs)),
      delete_refs_(db.cached(kDeleteRefs)),
      insert_refs_(db.cached(kInsertRefs)),
      delete_link_(db.cached(kDeleteLink)),
      insert_link_(db.cached(kInsertLink)),
      delete_summary_(db.cached(kDeleteSummary)),
      delete_summary_of_(db.cached(kDeleteSummaryOf)),
      insert_summary_(db.cached(kInsertSummary)),
      delete_graph_(db.cached(kDeleteGraph)),
      delete_graph_of_(db.cached(kDeleteGraphOf)),
      insert_graph_(db.cached(kInsertGraph)),
      delete_note_(db.cached(kDeleteNote)),
      delete_search_(db.cached(kDeleteSearchRow)),
      delete_text_(db.cached(kDeleteText)),
      delete_text_of_(db.cached(kDeleteTextOf)),
      insert_text_(db.cached(kInsertText)),
      delete_title_(db.cached(kDeleteTitle)),
      delete_title_of_(db.cached(kDeleteTitleOf)),
      insert_title_(db.cached(kInsertTitle)),
      delete_words_(db.cached(kDeleteWords)),
      delete_words_of_(db.cached(kDeleteWordsOf)),
      insert_words_(db.cached(kInsertWords)) {}

Statement& NoteRowWriter::fresh(Statement& statement) {
    statement.reset();
    return statement;
}

void NoteRowWriter::write(const NoteRow& row, bool clear_old) {
    // Every text is bound without a copy: the row outlives the statements' runs.
    const Frontmatter& f = row.meta;
    fresh(upsert_)
        .bind_static(1, f.id)
        .bind_static(2, row.path)
        .bind_static(3, f.title)
        .bind_static(4, row.title_lower)
        .bind_static(5, f.subject)
        .bind_static(6, row.subject_lower)
        .bind_static(7, row.tags_json)
        .bind_static(8, f.language)
        .bind_static(9, f.font)
        .bind(10, std::int64_t{f.favorite})
        .bind_static(11, row.created_at)
        .bind_static(12, row.updated_at)
        .bind_static(13, f.kind)
        .bind_static(14, f.folder)
        .bind(15, std::int64_t{f.pinned})
        .bind(16, f.position);
    if (!upsert_.step()) throw AppError::db("The note's row was not written.");
    const std::int64_t rowid = upsert_.integer(0);
    upsert_.reset();

    if (clear_old) {
        fresh(delete_tags_).bind_static(1, f.id).run();
        fresh(delete_text_).bind(1, rowid).run();
        fresh(delete_title_).bind(1, rowid).run();
        fresh(delete_words_).bind(1, rowid).run();
        fresh(delete_summary_).bind(1, rowid).run();
        fresh(delete_graph_).bind(1, rowid).run();
        remove_references(f.id);
    }
    // The summary and the graph node are kept with the same columns that order them.
    const auto keep_json = [&](Statement& insert, const std::string& json) {
        fresh(insert)
            .bind(1, std::int64_t{f.favorite})
            .bind_static(2, row.updated_at)
            .bind_static(3, f.title)
            .bind(4, rowid)
            .bind_static(5, json)
            .run();
    };
    keep_json(insert_summary_, row.summary);
    keep_json(insert_graph_, row.graph_node);
    fresh(insert_words_)
        .bind(1, rowid)
        .bind_static(2, row.title_words)
        .bind_static_blob(3, row.packed_body_words)
        .run();
    fresh(insert_text_).bind(1, rowid).bind_static(2, row.title_words).bind_static(3, row.body_words).run();
    fresh(insert_title_).bind(1, rowid).bind_static(2, row.title_words).run();
    for (const auto& [tag, lower] : row.tags)
        fresh(insert_tag_).bind_static(1, f.id).bind_static(2, tag).bind_static(3, lower).run();
    fresh(upsert_search_)
        .bind(1, rowid)
        .bind_static(2, row.title_lower)
        .bind_static(3, row.subject_lower)
        .bind_static_blob(4, row.search_tags)
        .run();
    if (row.links.empty() && row.attachments.empty()) return;
    const std::string links = join_lines(row.links);
    const std::string attachments = join_lines(row.attachments);
    fresh(insert_refs_).bind_static(1, f.id).bind_static(2, links).bind_static(3, attachments).run();
    for (const auto& target : row.links) fresh(insert_link_).bind_static(1, target).bind_static(2, f.id).run();
}

void NoteRowWriter::remove_references(const std::string& id) {
    Statement& select = fresh(select_refs_).bind_static(1, id);
    const std::vector<std::string> old_links = select.step() ? split_lines(select.view(0)) : std::vector<std::string>();
    select.reset();
    for (const auto& target : old_links) fresh(delete_link_).bind_static(1, target).bind_static(2, id).run();
    fresh(delete_refs_).bind_static(1, id).run();
}

void NoteRowWriter::remove(const std::string& id) {
    fresh(delete_tags_).bind_static(1, id).run();
    fresh(delete_text_of_).bind_static(1, id).run();
    fresh(delete_title_of_).bind_static(1, id).run();
    fresh(delete_words_of_).bind_static(1, id).run();
    fresh(delete_summary_of_).bind_static(1, id).run();
    fresh(delete_graph_of_).bind_static(1, id).run();
    fresh(delete_search_).bind_static(1, id).run();
    fresh(delete_note_).bind_static(1, id).run();
    remove_references(id);
}

void clear_note_rows(Database& db) {
    db.exec(
        "DELETE FROM note_tags; DELETE FROM notes; DELETE FROM note_refs; DELETE FROM note_links; "
        "DELETE FROM note_summaries; DELETE FROM note_graph;");
    db.exec(kClearSearchRows);
    // Emptying a full-text index row by row would tokenize every row again to remove it, so
    // the indexes are made anew; a statement still reading from the connection forbids that,
    // and they are then emptied in place, which needs no words back.
    const bool dropped = db.try_exec("DROP TABLE note_text; DROP TABLE note_title");
    db.exec(kCreateTextTables);
    if (!dropped)
        db.exec(
            "INSERT INTO note_text (note_text) VALUES ('delete-all'); "
            "INSERT INTO note_title (note_title) VALUES ('delete-all');");
    db.exec("DELETE FROM note_words");
}

void drop_secondary_indexes(Database& db) { db.exec(kDropSecondaryIndexes); }
void create_secondary_indexes(Database& db) { db.exec(kCreateSecondaryIndexes); }

// Outside a transaction every statement would be synced on its own: one per tag and link.
void upsert_note(Database& db, const Note& note) {
    std::optional<IndexBatch> batch;
    if (db.in_autocommit()) batch.emplace(db);
    NoteRowWriter(db).write(make_note_row(note.meta, note.path, note.body), true);
    if (batch) batch->commit();
}

void remove_note_from_index(Database& db, const std::string& id) {
    std::optional<IndexBatch> batch;
    if (db.in_autocommit()) batch.emplace(db);
    NoteRowWriter(db).remove(id);
    if (batch) batch->commit();
}

std::size_t count_notes(Database& db) {
    Statement& count = db.cached("SELECT count(*) FROM notes");
    const std::size_t notes = count.step() ? static_cast<std::size_t>(count.integer(0)) : 0;
    count.reset();
    return notes;
}

std::vector<std::string> decode_tags(const std::string& text) {
    const Json j = Json::parse(text, nullptr, false);
    std::vector<std::string> tags;
    if (!j.is_array()) return tags;
    for (const auto& e : j) {
        if (!e.is_string()) return {};
        tags.push_back(e.get<std::string>());
    }
    return tags;
}

NoteSummary read_summary(const Statement& row) {
    NoteSummary s;
    s.id = row.text(0);
    s.path = row.text(1);
    s.title = row.text(2);
    s.subject = row.text(3);
    s.tags = decode_tags(row.text(4));
    s.language = row.text(5);
    s.font = row.text(6);
    s.favorite = row.integer(7) != 0;
    s.created_at = row.text(8);
    s.updated_at = row.text(9);
    s.kind = row.text(10);
    s.folder = row.text(11);
    s.pinned = row.integer(12) != 0;
    s.position = row.integer(13);
    return s;
}

}  // namespace duzarer
