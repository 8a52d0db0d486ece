#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace duzarer {

class Database;

// A prepared statement. Errors become AppError::db with SQLite's message.
class Statement {
public:
    Statement(Database& db, std::string_view sql);

    Statement& bind(int index, std::string_view text);
    // Binds without a copy: the text must stay alive and unchanged until the statement has
    // run. For hot loops that bind texts they hold anyway.
    Statement& bind_static(int index, std::string_view text);
    // Binds bytes as a blob, without a copy; alive until the statement has run, as above.
    Statement& bind_static_blob(int index, std::string_view bytes);
    Statement& bind(int index, std::int64_t value);
    Statement& bind_null(int index);
    // Steps once: true when a row is ready, false when done.
    bool step();
    // Runs to completion, ignoring rows.
    void run();
    void reset();

    int column_count() const;
    std::string text(int column) const;
    // The column's text without a copy, valid until the next step or reset.
    std::string_view view(int column) const;
    std::int64_t integer(int column) const;
    bool is_null(int column) const;

private:
    struct Finalizer {
        void operator()(sqlite3_stmt* s) const;
    };
    // The connection's latest error message; the statement outlives moves of its Database.
    std::string last_error() const;
    std::unique_ptr<sqlite3_stmt, Finalizer> stmt_;
};

// One SQLite connection with a cache of prepared statements.
class Database {
public:
    // Opens read-write, creating the file when missing.
    static Database open(const std::filesystem::path& path);

    // Runs one or more statements without parameters.
    void exec(std::string_view sql);
    // Like exec, but reports failure as false instead of throwing.
    bool try_exec(std::string_view sql) noexcept;
    // A statement prepared once per connection; reset and unbound when handed out.
    Statement& cached(std::string_view sql);

    std::string last_error() const;
    // True when no transaction is open on the connection.
    bool in_autocommit() const;
    sqlite3* handle() const { return db_.get(); }

private:
    struct Closer {
        void operator()(sqlite3* db) const;
    };
    explicit Database(sqlite3* db);
    std::unique_ptr<sqlite3, Closer> db_;
    std::map<std::string, std::unique_ptr<Statement>, std::less<>> cache_;
};

}  // namespace duzarer
