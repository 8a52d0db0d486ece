#pragma once

#include "core/app_error.h"
#include "core/sqlite.h"

namespace duzarer {

// Groups many index writes into one transaction, so that the database is synced once
// instead of after every statement. What was written stays written even when the work
// stops half-way (the note files it mirrors have already moved), so an early exit
// commits too. The caller holds the index lock.
class IndexBatch {
public:
    explicit IndexBatch(Database& db) : db_(db) { db_.exec("BEGIN"); }
    ~IndexBatch() {
        if (open_ && !db_.try_exec("COMMIT")) db_.try_exec("ROLLBACK");
    }
    IndexBatch(const IndexBatch&) = delete;
    IndexBatch& operator=(const IndexBatch&) = delete;

    void commit() {
        open_ = false;
        try {
            db_.exec("COMMIT");
        } catch (const AppError&) {
            db_.try_exec("ROLLBACK");
            throw;
        }
    }

private:
    Database& db_;
    bool open_ = true;
};

}  // namespace duzarer
