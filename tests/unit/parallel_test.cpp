/*
 * Checks produce_in_parallel_consume_in_order for zero, one and many items. Results produced on
 * several workers must reach the consumer one at a time, in index order, each paired with its own
 * result. A throw in either callback must stop the run and reach the caller.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "core/parallel.h"

namespace duzarer::testing {
namespace {

TEST(ProduceInParallel, HandsEveryResultOverInOrder) {
    for (const std::size_t count : {0u, 1u, 31u, 1000u}) {
        std::vector<std::size_t> consumed;
        produce_in_parallel_consume_in_order<std::size_t>(
            count, 8, 64, 7,
            [](std::size_t i) {
                if (i % 13 == 0) std::this_thread::yield();  // finish out of order
                return i * i;
            },
            [&](std::size_t i, std::size_t&& square) {
                EXPECT_EQ(square, i * i);
                consumed.push_back(i);
            });
        ASSERT_EQ(consumed.size(), count);
        for (std::size_t i = 0; i < count; ++i) EXPECT_EQ(consumed[i], i);
    }
}

TEST(ProduceInParallel, AFailureOnEitherSideStopsEverythingAndIsRethrown) {
    auto produce_fails = [] {
        produce_in_parallel_consume_in_order<int>(
            500, 4, 32, 4,
            [](std::size_t i) {
                if (i == 77) throw std::runtime_error("produce");
                return 0;
            },
            [](std::size_t, int&&) {});
    };
    EXPECT_THROW(produce_fails(), std::runtime_error);
    std::size_t consumed = 0;
    auto consume_fails = [&] {
        produce_in_parallel_consume_in_order<int>(
            500, 4, 32, 4, [](std::size_t) { return 0; },
            [&](std::size_t i, int&&) {
                if (i == 40) throw std::runtime_error("consume");
                ++consumed;
            });
    };
    EXPECT_THROW(consume_fails(), std::runtime_error);
    // The consumer runs in index order and throws at 40, so exactly indices 0 to 39 were counted
    // and no later item was consumed.
    EXPECT_EQ(consumed, 40u);
}

}  // namespace
}  // namespace duzarer::testing
