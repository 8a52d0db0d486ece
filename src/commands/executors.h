#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace duzarer {

// A fixed set of threads taking tasks from one queue in arrival order. With one thread
// it is the blocking-command executor: one command at a time, in the order they came.
class TaskQueue {
public:
    explicit TaskQueue(unsigned threads);
    ~TaskQueue();
    TaskQueue(const TaskQueue&) = delete;
    TaskQueue& operator=(const TaskQueue&) = delete;

    void post(std::function<void()> task);

private:
    void work();

    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::function<void()>> tasks_;
    bool stopping_ = false;
    std::vector<std::jthread> threads_;
};

} // namespace duzarer
