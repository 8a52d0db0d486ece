#include "notes/search_table.h"

#include <sqlite3.h>

#include <cstdint>
#include <map>

#include "core/app_error.h"

namespace duzarer {
namespace {

std::string_view bytes_of(sqlite3_value* value) {
    const auto* data = static_cast<const char*>(sqlite3_value_blob(value));
    return data ? std::string_view(data, static_cast<std::size_t>(sqlite3_value_bytes(value))) : std::string_view();
}

// Calls visit on each tag of a packed list until it returns true; says whether it did.
template <typename Visit>
bool any_tag(std::string_view packed, Visit visit) {
    while (packed.size() >= 4) {
        std::uint32_t length = 0;
        for (int i = 3; i >= 0; --i) length = (length << 8) | static_cast<unsigned char>(packed[i]);
        packed.remove_prefix(4);
        if (length > packed.size()) return false;  // not a list pack_tags wrote
        if (visit(packed.substr(0, length))) return true;
        packed.remove_prefix(length);
    }
    return false;
}

void contains_text(sqlite3_context* context, int, sqlite3_value** args) {
    const std::string_view needle = bytes_of(args[1]);
    sqlite3_result_int(context, bytes_of(args[0]).find(needle) != std::string_view::npos);
}

void any_tag_contains(sqlite3_context* context, int, sqlite3_value** args) {
    const std::string_view needle = bytes_of(args[1]);
    sqlite3_result_int(context, any_tag(bytes_of(args[0]), [&](std::string_view tag) {
                           return tag.find(needle) != std::string_view::npos;
                       }));
}

void any_tag_equals(sqlite3_context* context, int, sqlite3_value** args) {
    const std::string_view needle = bytes_of(args[1]);
    sqlite3_result_int(context, any_tag(bytes_of(args[0]), [&](std::string_view tag) { return tag == needle; }));
}

void register_function(Database& db, const char* name, void (*function)(sqlite3_context*, int, sqlite3_value**)) {
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    if (sqlite3_create_function_v2(db.handle(), name, 2, flags, nullptr, function, nullptr, nullptr, nullptr) !=
        SQLITE_OK)
        throw AppError::db(db.last_error());
}

// Fills the table from the rows the index holds, for a connection opened on an index
// that already has notes.
void fill_search_table(Database& db) {
    std::map<std::string, std::vector<std::string>> tags;
    Statement tag_rows(db, "SELECT note_id, tag_lower FROM note_tags");
    while (tag_rows.step()) tags[tag_rows.text(0)].push_back(tag_rows.text(1));

    Statement notes(db, "SELECT id, title_lower, subject_lower FROM notes");
    Statement& insert = db.cached(kUpsertSearchRow);
    const std::vector<std::string> none;
    while (notes.step()) {
        const std::string id = notes.text(0), title = notes.text(1), subject = notes.text(2);
        const auto found = tags.find(id);
        const std::string packed = pack_tags(found == tags.end() ? none : found->second);
        insert.reset();
        insert.bind_static(1, id).bind_static(2, title).bind_static(3, subject).bind_static_blob(4, packed).run();
    }
}

}  // namespace

std::string pack_tags(const std::vector<std::string>& tag_texts) {
    std::string out;
    for (const auto& tag : tag_texts) {
        auto length = static_cast<std::uint32_t>(tag.size());
        for (int i = 0; i < 4; ++i, length >>= 8) out += static_cast<char>(length & 0xFF);
        out += tag;
    }
    return out;
}

void open_search_table(Database& db) {
    register_function(db, "contains_text", contains_text);
    register_function(db, "any_tag_contains", any_tag_contains);
    register_function(db, "any_tag_equals", any_tag_equals);
    db.exec(R"(ATTACH DATABASE ':memory:' AS search;
        CREATE TABLE search.note_search (
            note_id      TEXT PRIMARY KEY,
            title_text   TEXT NOT NULL,
            subject_text TEXT NOT NULL,
            tag_texts    BLOB NOT NULL
        ) WITHOUT ROWID;)");
    fill_search_table(db);
}

}  // namespace duzarer
