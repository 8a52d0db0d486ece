/*
 * Sets up the per-connection search table. open_search_table registers the byte-matching SQL
 * functions and creates an attached database holding note_search and a one-row fill_state flag.
 * fill_search_table_once copies lower-cased titles, subjects and joined tags from notes the first
 * time a search needs them. mark_search_table_filled sets the flag when the rows have been written
 * another way.
 */
#include "notes/search_table.h"

#include <sqlite3.h>

#include <string_view>

#include "core/app_error.h"

namespace duzarer {
namespace {

constexpr char kTagSeparator = '\xFF';

std::string_view bytes_of(sqlite3_value* value) {
    // The blob pointer is read before the byte count, and a NULL value gives a null pointer, which
    // becomes an empty view.
    const auto* data = static_cast<const char*>(sqlite3_value_blob(value));
    return data ? std::string_view(data, static_cast<std::size_t>(sqlite3_value_bytes(value))) : std::string_view();
}

void contains_text(sqlite3_context* context, int count, sqlite3_value** args) {
    const std::string_view needle = bytes_of(args[0]);
    bool found = false;
    // An empty needle occurs in any haystack, so it matches whenever at least one haystack is
    // given.
    for (int i = 1; i < count && !found; ++i) found = bytes_of(args[i]).find(needle) != std::string_view::npos;
    sqlite3_result_int(context, found);
}

void has_tag(sqlite3_context* context, int, sqlite3_value** args) {
    std::string_view tags = bytes_of(args[0]);
    const std::string_view tag = bytes_of(args[1]);
    bool found = false;
    while (!found && !tags.empty()) {
        // Each pass compares the text up to the next 0xFF. For math<FF>physics and the tag
        // physics, math fails, five bytes are dropped, then physics matches. The min keeps the
        // last tag, which has no separator after it, from running past the end.
        const std::size_t end = std::min(tags.find(kTagSeparator), tags.size());
        found = tags.substr(0, end) == tag;
        tags.remove_prefix(std::min(end + 1, tags.size()));
    }
    sqlite3_result_int(context, found);
}

void register_function(Database& db, const char* name, int arguments,
                       void (*function)(sqlite3_context*, int, sqlite3_value**)) {
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    if (sqlite3_create_function_v2(db.handle(), name, arguments, flags, nullptr, function, nullptr, nullptr, nullptr) !=
        SQLITE_OK)
        throw AppError::db(db.last_error());
}

}  // namespace

std::string join_tags(const std::vector<std::string>& tag_texts) {
    std::string out;
    for (const auto& tag : tag_texts) {
        if (!out.empty()) out += kTagSeparator;
        out += tag;
    }
    return out;
}

void open_search_table(Database& db) {
    register_function(db, "contains_text", -1, contains_text);
    register_function(db, "has_tag", 2, has_tag);
    // A temporary database rather than one held in memory: a search reads the whole table,
    // but pages past its small cache wait in the system's file cache, not in this process
    // (at 100,000 notes the table takes about 15 MB).
    db.exec(R"(ATTACH DATABASE '' AS search;
        CREATE TABLE search.note_search (
            note         INTEGER PRIMARY KEY,
            title_text   TEXT NOT NULL,
            subject_text TEXT NOT NULL,
            tag_texts    BLOB NOT NULL
        );
        CREATE TABLE search.fill_state (filled INTEGER NOT NULL);
        INSERT INTO search.fill_state VALUES (0);)");
}

void fill_search_table_once(Database& db) {
    Statement& state = db.cached("SELECT filled FROM search.fill_state");
    const bool filled = state.step() && state.integer(0) != 0;
    state.reset();
    if (filled) return;
    // INSERT OR REPLACE overwrites rows that upserts already wrote, and COALESCE gives a note
    // without tags an empty string for the NOT NULL column.
    db.exec(R"(INSERT OR REPLACE INTO search.note_search (note, title_text, subject_text, tag_texts)
        SELECT n.rowid, n.title_lower, n.subject_lower,
               COALESCE((SELECT group_concat(t.tag_lower, CAST(x'FF' AS TEXT)) FROM note_tags t WHERE t.note_id = n.id), '')
        FROM notes n;)");
    // The flag is set only after the copy statement returns.
    mark_search_table_filled(db);
}

void mark_search_table_filled(Database& db) { db.exec("UPDATE search.fill_state SET filled = 1"); }

}  // namespace duzarer
