/*
 * Wraps the SQLite C API in owning types that turn each failure into AppError::db. Database owns
 * the connection and caches prepared statements by their SQL text. Statement owns one prepared
 * statement and binds, steps and reads columns. Each use resets the statement, binds values and
 * steps until done. Column reads are valid only between a step that returned true and the next
 * step or reset.
 */
#include "core/sqlite.h"

#include <sqlite3.h>

#include "core/app_error.h"

namespace duzarer {

void Statement::Finalizer::operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
void Database::Closer::operator()(sqlite3* db) const { sqlite3_close_v2(db); }

Statement::Statement(Database& db, std::string_view sql) {
    sqlite3_stmt* raw = nullptr;
    // Passing the length lets sql be a view without a terminating NUL.
    const int rc = sqlite3_prepare_v2(db.handle(), sql.data(), static_cast<int>(sql.size()), &raw, nullptr);
    // stmt_ takes raw before the check, so it is finalized on every path.
    stmt_.reset(raw);
    if (rc != SQLITE_OK) throw AppError::db(db.last_error());
}

Statement& Statement::bind(int index, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the text, so the caller's buffer may be freed at once.
    if (sqlite3_bind_text(stmt_.get(), index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT) !=
        SQLITE_OK)
        throw AppError::db(last_error());
    return *this;
}

// SQLITE_STATIC copies nothing: the bytes must stay alive and unchanged until the statement is
// reset or rebound.
Statement& Statement::bind_static(int index, std::string_view text) {
    if (sqlite3_bind_text(stmt_.get(), index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC) != SQLITE_OK)
        throw AppError::db(last_error());
    return *this;
}

Statement& Statement::bind_static_blob(int index, std::string_view bytes) {
    if (sqlite3_bind_blob(stmt_.get(), index, bytes.data(), static_cast<int>(bytes.size()), SQLITE_STATIC) != SQLITE_OK)
        throw AppError::db(last_error());
    return *this;
}

Statement& Statement::bind(int index, std::int64_t value) {
    if (sqlite3_bind_int64(stmt_.get(), index, value) != SQLITE_OK) throw AppError::db(last_error());
    return *this;
}

Statement& Statement::bind_null(int index) {
    if (sqlite3_bind_null(stmt_.get(), index) != SQLITE_OK) throw AppError::db(last_error());
    return *this;
}

std::string Statement::last_error() const { return sqlite3_errmsg(sqlite3_db_handle(stmt_.get())); }

bool Statement::step() {
    const int rc = sqlite3_step(stmt_.get());
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    // The message is taken before the reset so that it stays the step's own. The reset leaves the
    // statement usable after the throw.
    const std::string message = last_error();
    sqlite3_reset(stmt_.get());
    throw AppError::db(message);
}

void Statement::run() {
    while (step()) {
    }
}

void Statement::reset() {
    sqlite3_reset(stmt_.get());
    // Clearing sets every parameter back to NULL, so nothing bound for an earlier use carries
    // over.
    sqlite3_clear_bindings(stmt_.get());
}

int Statement::column_count() const { return sqlite3_column_count(stmt_.get()); }

std::string Statement::text(int column) const {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_.get(), column));
    // A NULL column reads as an empty string, just like ''; is_null tells them apart.
    if (!p) return {};
    return std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(stmt_.get(), column)));
}

// The view points into SQLite's row buffer and lasts only until the next step or reset.
std::string_view Statement::view(int column) const {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_.get(), column));
    if (!p) return {};
    return {p, static_cast<std::size_t>(sqlite3_column_bytes(stmt_.get(), column))};
}

std::int64_t Statement::integer(int column) const { return sqlite3_column_int64(stmt_.get(), column); }

bool Statement::is_null(int column) const { return sqlite3_column_type(stmt_.get(), column) == SQLITE_NULL; }

Database::Database(sqlite3* db) : db_(db) {}

Database Database::open(const std::filesystem::path& path) {
    sqlite3* raw = nullptr;
    // The index lock serialises every use of the connection, so SQLite's own mutex is off.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    const int rc = sqlite3_open_v2(path.c_str(), &raw, flags, nullptr);
    // open may return a handle even on failure; db takes it so that it is closed when the throw
    // unwinds.
    Database db(raw);
    if (rc != SQLITE_OK) {
        // With a handle, its message gives the reason; without one, the result code's generic text
        // is used.
        throw AppError::db(raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc));
    }
    sqlite3_extended_result_codes(raw, 1);
    // Waits up to 5000 ms for another connection's lock before a statement reports busy.
    sqlite3_busy_timeout(raw, 5000);
    return db;
}

void Database::exec(std::string_view sql) {
    const std::string text(sql);
    char* message = nullptr;
    if (sqlite3_exec(db_.get(), text.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        std::string error = message ? message : last_error();
        sqlite3_free(message);
        throw AppError::db(error);
    }
}

// Returns false on failure without keeping any message, for statements whose failure the caller
// can ignore.
bool Database::try_exec(std::string_view sql) noexcept {
    const std::string text(sql);
    return sqlite3_exec(db_.get(), text.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

Statement& Database::cached(std::string_view sql) {
    auto it = cache_.find(sql);
    // The map owns each Statement through a unique_ptr, so a returned reference stays valid while
    // the map grows.
    if (it == cache_.end()) it = cache_.emplace(std::string(sql), std::make_unique<Statement>(*this, sql)).first;
    // The reset on each call clears a statement left mid-step by its last use, along with its old
    // bindings.
    it->second->reset();
    return *it->second;
}

// True when no transaction is open.
bool Database::in_autocommit() const { return sqlite3_get_autocommit(db_.get()) != 0; }

std::string Database::last_error() const { return sqlite3_errmsg(db_.get()); }

}  // namespace duzarer
