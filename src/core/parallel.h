#pragma once

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace duzarer {

// Runs work(i) once for every i below count on up to `threads` threads, the calling one
// among them. The first exception thrown by any work is rethrown here once all threads have
// stopped; the others stop at their next item.
template <typename Work>
void for_each_index_in_parallel(std::size_t count, std::size_t threads, const Work& work) {
    std::atomic<std::size_t> next{0};
    std::mutex failure_mutex;
    std::exception_ptr failure;
    auto run = [&] {
        try {
            for (std::size_t i; (i = next.fetch_add(1)) < count;) work(i);
        } catch (...) {
            next = count;
            const std::lock_guard lock(failure_mutex);
            if (!failure) failure = std::current_exception();
        }
    };
    {
        std::vector<std::jthread> helpers;
        for (std::size_t t = 1; t < threads && t < count; ++t) helpers.emplace_back(run);
        run();
    }
    if (failure) std::rethrow_exception(failure);
}

// Makes produce(i) for every i below count on `threads` threads of its own and hands each
// result to consume(i, result) on the calling thread, in order of i. The threads take runs of
// `chunk` indices and stay at most `window` results ahead of the one being consumed, so
// producing and consuming overlap while memory stays bounded. The first exception, from
// either side, is rethrown here once every thread has stopped.
template <typename Result, typename Produce, typename Consume>
void produce_in_parallel_consume_in_order(std::size_t count, std::size_t threads, std::size_t window, std::size_t chunk,
                                          const Produce& produce, const Consume& consume) {
    chunk = std::max<std::size_t>(chunk, 1);
    window = std::max(window, chunk);
    std::vector<std::optional<Result>> slots(window);  // result i waits in slot i % window
    std::mutex mutex;
    std::condition_variable produced;
    std::condition_variable consumed;
    std::size_t next = 0;      // the first index no thread has taken yet
    std::size_t consumer = 0;  // the next index to consume
    std::size_t waiting = 0;   // threads waiting for the consumer to move on
    bool stop = false;
    std::exception_ptr failure;

    auto fail = [&](std::exception_ptr error) {
        const std::lock_guard lock(mutex);
        if (!failure) failure = std::move(error);
        stop = true;
        produced.notify_all();
        consumed.notify_all();
    };
    auto work = [&] {
        std::vector<Result> results;
        for (;;) {
            std::size_t first;
            {
                std::unique_lock lock(mutex);
                ++waiting;
                consumed.wait(lock, [&] { return stop || next >= count || next + chunk <= consumer + window; });
                --waiting;
                if (stop || next >= count) return;
                first = next;
                next = std::min(count, next + chunk);
            }
            const std::size_t last = std::min(count, first + chunk);
            try {
                results.clear();
                for (std::size_t i = first; i < last; ++i) results.push_back(produce(i));
            } catch (...) {
                fail(std::current_exception());
                return;
            }
            const std::lock_guard lock(mutex);
            for (std::size_t i = first; i < last; ++i) slots[i % window].emplace(std::move(results[i - first]));
            if (first <= consumer && consumer < last) produced.notify_one();
        }
    };
    {
        std::vector<std::jthread> workers;
        const std::size_t thread_count = std::clamp<std::size_t>(threads, 1, (count + chunk - 1) / chunk);
        for (std::size_t t = 0; t < thread_count; ++t) workers.emplace_back(work);
        for (std::size_t i = 0; i < count; ++i) {
            std::optional<Result> result;
            bool wake = false;
            {
                std::unique_lock lock(mutex);
                produced.wait(lock, [&] { return stop || slots[i % window].has_value(); });
                if (stop) break;
                result = std::move(slots[i % window]);
                slots[i % window].reset();
                consumer = i + 1;
                wake = waiting > 0 && consumer % chunk == 0;
            }
            if (wake) consumed.notify_all();
            try {
                consume(i, std::move(*result));
            } catch (...) {
                fail(std::current_exception());
                break;
            }
        }
    }  // the workers are joined here
    if (failure) std::rethrow_exception(failure);
}

}  // namespace duzarer
