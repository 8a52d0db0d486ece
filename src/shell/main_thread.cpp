#include "shell/main_thread.h"

#include <glib.h>

namespace duzarer {

bool MainThreadQueue::post(std::function<void()> job) {
    {
        std::lock_guard guard(mutex_);
        if (closed_) return false;
        jobs_.push_back(std::move(job));
    }
    // One idle call per job; g_idle_add wakes the main loop from any thread.
    g_idle_add_full(G_PRIORITY_DEFAULT, &MainThreadQueue::run_next, this, nullptr);
    return true;
}

void MainThreadQueue::close() {
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard guard(mutex_);
        closed_ = true;
        dropped.swap(jobs_);
    }
    // Destroying the jobs outside the lock breaks the promises their posters wait on.
}

int MainThreadQueue::run_next(void* self) {
    auto& queue = *static_cast<MainThreadQueue*>(self);
    std::function<void()> job;
    {
        std::lock_guard guard(queue.mutex_);
        if (queue.jobs_.empty()) return G_SOURCE_REMOVE;
        job = std::move(queue.jobs_.front());
        queue.jobs_.pop_front();
    }
    job();
    return G_SOURCE_REMOVE;
}

}  // namespace duzarer
