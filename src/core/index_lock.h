#pragma once

#include <mutex>
#include <type_traits>

#include "core/app_error.h"
#include "core/sqlite.h"

namespace duzarer {

// The one index connection behind one mutex. An unexpected exception (anything but an
// AppError) escaping while the lock is held breaks the lock for the rest of the process:
// every later use fails with "Database lock was poisoned.".
class IndexLock {
public:
    explicit IndexLock(Database db) : db_(std::move(db)) {}

    template <typename Fn>
    auto with(Fn&& fn) -> std::invoke_result_t<Fn, Database&> {
        std::lock_guard guard(mutex_);
        if (poisoned_) throw AppError::other("Database lock was poisoned.");
        try {
            return fn(db_);
        } catch (const AppError&) {
            throw;
        } catch (...) {
            poisoned_ = true;
            throw;
        }
    }

    bool poisoned() const {
        std::lock_guard guard(mutex_);
        return poisoned_;
    }

private:
    mutable std::mutex mutex_;
    bool poisoned_ = false;
    Database db_;
};

} // namespace duzarer
