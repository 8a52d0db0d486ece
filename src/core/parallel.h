#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <future>
#include <mutex>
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

// Makes produce(i) for every i below count on `threads` threads and hands each result to
// consume(i, result) on the calling thread, in order of i. Results are made a batch ahead
// of the one being consumed, so producing and consuming overlap while at most two batches
// are held at a time.
template <typename Result, typename Produce, typename Consume>
void produce_in_parallel_consume_in_order(std::size_t count, std::size_t threads, std::size_t batch,
                                          const Produce& produce, const Consume& consume) {
    batch = std::max<std::size_t>(batch, 1);
    auto make_batch = [&](std::size_t first) {
        std::vector<Result> results(std::min(batch, count - first));
        for_each_index_in_parallel(results.size(), threads, [&](std::size_t k) { results[k] = produce(first + k); });
        return results;
    };
    if (count == 0) return;
    std::future<std::vector<Result>> ahead = std::async(std::launch::async, make_batch, 0);
    for (std::size_t first = 0; first < count; first += batch) {
        std::vector<Result> current = ahead.get();
        if (first + batch < count) ahead = std::async(std::launch::async, make_batch, first + batch);
        try {
            for (std::size_t k = 0; k < current.size(); ++k) consume(first + k, std::move(current[k]));
        } catch (...) {
            if (ahead.valid()) ahead.wait();  // the batch ahead still refers to this frame
            throw;
        }
    }
}

}  // namespace duzarer
