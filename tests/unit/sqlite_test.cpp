#include <gtest/gtest.h>

#include "core/app_error.h"
#include "core/index_lock.h"
#include "support/temp_dir.h"

namespace duzarer::testing {
namespace {

// Cached statements are prepared at start-up and keep working after the connection moves
// into the index lock, errors included.
TEST(Sqlite, CachedStatementsSurviveMovingTheConnection) {
    TempDir dir;
    Database db = Database::open(dir.path() / "x.sqlite");
    db.exec("CREATE TABLE t (x TEXT UNIQUE)");
    db.cached("INSERT INTO t VALUES (?1)").bind(1, "a").run();
    {
        IndexLock lock(std::move(db));
        try {
            lock.with([](Database& moved) { moved.cached("INSERT INTO t VALUES (?1)").bind(1, "a").run(); });
            FAIL() << "inserted a duplicate";
        } catch (const AppError& e) {
            EXPECT_EQ(e.text(), "Database error: UNIQUE constraint failed: t.x");
        }
        EXPECT_FALSE(lock.poisoned());
    }
}

}  // namespace
}  // namespace duzarer::testing
