#include "notes/index.h"

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <optional>
#include <unordered_map>

#include "core/app_error.h"
#include "core/unicode.h"
#include "notes/index_batch.h"
#include "notes/note_file_rules.h"
#include "notes/note_format.h"
#include "notes/search_table.h"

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
            position=excluded.position)";
constexpr const char* kDeleteTags = "DELETE FROM note_tags WHERE note_id = ?1";
constexpr const char* kInsertTag = "INSERT INTO note_tags (note_id, tag, tag_lower) VALUES (?1, ?2, ?3)";
constexpr const char* kDeleteNote = "DELETE FROM notes WHERE id = ?1";

// The tags as a compact JSON array, written as the JSON library writes it; "[]" when a
// tag is not valid UTF-8, which JSON cannot hold.
std::string tags_json(const std::vector<std::string>& tags) {
    static constexpr char hex[] = "0123456789abcdef";
    std::string out = "[";
    for (const auto& tag : tags) {
        if (!is_valid_utf8(tag)) return "[]";
        if (out.size() > 1) out += ',';
        out += '"';
        for (const char c : tag) {
            switch (c) {
                case '"': out += "\\\""; break;
                case '\\': out += "\\\\"; break;
                case '\b': out += "\\b"; break;
                case '\f': out += "\\f"; break;
                case '\n': out += "\\n"; break;
                case '\r': out += "\\r"; break;
                case '\t': out += "\\t"; break;
                default:
                    if (static_cast<unsigned char>(c) < 0x20) {
                        out += "\\u00";
                        out += hex[c >> 4];
                        out += hex[c & 0xF];
                    } else {
                        out += c;
                    }
            }
        }
        out += '"';
    }
    return out + "]";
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

// Rolls the transaction back unless it was committed.
class Transaction {
public:
    explicit Transaction(Database& db) : db_(db) { db_.exec("BEGIN DEFERRED"); }
    ~Transaction() {
        if (!done_) db_.try_exec("ROLLBACK");
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit() {
        db_.exec("COMMIT");
        done_ = true;
    }

private:
    Database& db_;
    bool done_ = false;
};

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

// upsert_note's statements, prepared once per connection and fetched once per use.
struct NoteRowStatements {
    explicit NoteRowStatements(Database& db)
        : upsert(db.cached(kUpsertNote)),
          delete_tags(db.cached(kDeleteTags)),
          insert_tag(db.cached(kInsertTag)),
          upsert_search(db.cached(kUpsertSearchRow)) {}
    Statement& upsert;
    Statement& delete_tags;
    Statement& insert_tag;
    Statement& upsert_search;
};

// upsert_note's work. clear_old_tags: whether the id may have tag rows already.
void write_note_rows(NoteRowStatements& statements, const Frontmatter& f, std::string_view path, bool clear_old_tags) {
    // Every text bound stays alive until its statement has run.
    const std::string title_lower = to_lower(f.title);
    const std::string subject_lower = to_lower(f.subject);
    const std::string tags = tags_json(f.tags);
    const std::string created_at = normalize_timestamp(f.created_at);
    const std::string updated_at = normalize_timestamp(f.updated_at);
    Statement& upsert = statements.upsert;
    upsert.reset();
    upsert.bind_static(1, f.id)
        .bind_static(2, path)
        .bind_static(3, f.title)
        .bind_static(4, title_lower)
        .bind_static(5, f.subject)
        .bind_static(6, subject_lower)
        .bind_static(7, tags)
        .bind_static(8, f.language)
        .bind_static(9, f.font)
        .bind(10, std::int64_t{f.favorite})
        .bind_static(11, created_at)
        .bind_static(12, updated_at)
        .bind_static(13, f.kind)
        .bind_static(14, f.folder)
        .bind(15, std::int64_t{f.pinned})
        .bind(16, f.position)
        .run();

    if (clear_old_tags) {
        statements.delete_tags.reset();
        statements.delete_tags.bind_static(1, f.id).run();
    }
    std::vector<std::string> tag_texts;
    for (const auto& tag : f.tags) {
        const std::string_view trimmed = trim(tag);
        if (trimmed.empty()) continue;
        const std::string& lower = tag_texts.emplace_back(to_lower(trimmed));
        statements.insert_tag.reset();
        statements.insert_tag.bind_static(1, f.id).bind_static(2, trimmed).bind_static(3, lower).run();
    }
    const std::string joined_tags = join_tags(tag_texts);
    statements.upsert_search.reset();
    statements.upsert_search.bind_static(1, f.id)
        .bind_static(2, title_lower)
        .bind_static(3, subject_lower)
        .bind_static_blob(4, joined_tags)
        .run();
}

// Foreign keys off for the span of a rebuild: it empties both tables and writes every tag
// row right after its note, so there is nothing to check, and unchecked SQLite empties a
// table at once instead of row by row. The setting cannot change inside a transaction,
// so this wraps the rebuild's transaction.
class ForeignKeysOff {
public:
    explicit ForeignKeysOff(Database& db) : db_(db) { db_.exec("PRAGMA foreign_keys = OFF"); }
    ~ForeignKeysOff() { db_.try_exec("PRAGMA foreign_keys = ON"); }
    ForeignKeysOff(const ForeignKeysOff&) = delete;
    ForeignKeysOff& operator=(const ForeignKeysOff&) = delete;

private:
    Database& db_;
};

}  // namespace

void upsert_note(Database& db, const Note& note) {
    // Outside a transaction every statement would be synced on its own: one per tag.
    std::optional<IndexBatch> batch;
    if (db.in_autocommit()) batch.emplace(db);
    NoteRowStatements statements(db);
    write_note_rows(statements, note.meta, note.path, true);
    if (batch) batch->commit();
}

void remove_note_from_index(Database& db, const std::string& id) {
    db.cached(kDeleteTags).bind(1, id).run();
    db.cached(kDeleteNote).bind(1, id).run();
    db.cached(kDeleteSearchRow).bind(1, id).run();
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

std::size_t rebuild_index(Database& db, const std::filesystem::path& notes_dir) {
    return rebuild_index(db, notes_dir, std::cerr);
}

std::size_t rebuild_index(Database& db, const std::filesystem::path& notes_dir, std::ostream& err) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::create_directories(notes_dir, ec);
    if (ec) throw AppError::io(ec);

    const ForeignKeysOff unchecked(db);
    Transaction transaction(db);
    db.exec("DELETE FROM note_tags");
    db.exec("DELETE FROM notes");
    db.exec(kClearSearchRows);
    mark_search_table_filled(db);  // every row is written below
    db.exec(kDropSecondaryIndexes);

    fs::directory_iterator it(notes_dir, ec);
    if (ec) throw AppError::io(ec);
    std::size_t count = 0;
    std::string buffer;  // one file's text at a time
    NoteRowStatements statements(db);
    // The file that holds each id so far (see holds_id_before), and the files left out
    // because of it, named once the holders are final.
    std::unordered_map<std::string, fs::path> holders;
    std::vector<std::pair<fs::path, std::string>> left_out;  // file, id
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) throw AppError::io(ec);
        const fs::directory_entry& entry = *it;
        if (!is_note_file_entry(entry)) continue;
        const fs::path& path = entry.path();
        if (const auto line = unreadable_name_line(path)) {
            err << *line << '\n';
            continue;
        }
        const std::string shown = path_to_text(path);

        Frontmatter header;
        try {
            header = read_note_header_file(path, buffer);
        } catch (const AppError& e) {
            if (e.kind() == ErrorKind::Io)
                err << "Cannot read " << shown << ": " << e.text() << '\n';
            else
                err << "Skipping " << shown << ": " << e.text() << '\n';
            continue;
        }
        if (is_blank(header.id)) {
            err << "Skipping " << shown << ": note has no id.\n";
            continue;
        }
        // The tables start empty, so old rows of this id can only come from a file met
        // before in this rebuild, which this one then replaces.
        const auto [holder, first_holder] = holders.try_emplace(header.id, path);
        if (!first_holder && !holds_id_before(path, holder->second, header.id)) {
            left_out.emplace_back(path, header.id);
            continue;
        }
        try {
            write_note_rows(statements, header, shown, !first_holder);
        } catch (const AppError& e) {
            err << "Skipping " << shown << ": index error: " << e.text() << '\n';
            if (first_holder) holders.erase(holder);
            continue;
        }
        if (first_holder) {
            ++count;
        } else {
            left_out.emplace_back(holder->second, header.id);
            holder->second = path;
        }
    }
    std::sort(left_out.begin(), left_out.end());
    for (const auto& [file, id] : left_out) err << id_taken_line(file, holders.at(id)) << '\n';
    if (ec) throw AppError::io(ec);
    db.exec(kCreateSecondaryIndexes);
    transaction.commit();
    return count;
}

}  // namespace duzarer
