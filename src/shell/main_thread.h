#pragma once

#include <deque>
#include <functional>
#include <mutex>

namespace duzarer {

// Hands work from any thread to the GTK main loop, which runs it in posting order.
// Once closed (the loop has ended), posting fails and jobs still waiting are dropped
// unrun, so that nobody waits on a loop that will never run them.
class MainThreadQueue {
public:
    // False when the queue is closed.
    bool post(std::function<void()> job);
    // Main thread, after the loop has ended.
    void close();

private:
    static int run_next(void* self);

    std::mutex mutex_;
    std::deque<std::function<void()>> jobs_;
    bool closed_ = false;
};

}  // namespace duzarer
