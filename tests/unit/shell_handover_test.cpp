#include <glib.h>
#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <thread>

#include "shell/main_thread.h"
#include "shell/pdf_printer.h"

namespace duzarer::testing {
namespace {

using namespace std::chrono_literals;

TEST(PrintReport, TheFirstOutcomeCountsAndSilenceIsATimeOut) {
    PrintReport silent;
    EXPECT_EQ(silent.wait(20ms).kind, PrintOutcome::Kind::TimedOut);

    // The print operation announces "finished" after "failed": the failure stands.
    PrintReport report;
    std::thread printer([&] {
        report.report({PrintOutcome::Kind::Failed, "The print system couldn't write the PDF file."});
        report.report({PrintOutcome::Kind::Written, {}});
    });
    const PrintOutcome outcome = report.wait(5s);
    printer.join();
    EXPECT_EQ(outcome.kind, PrintOutcome::Kind::Failed);
    EXPECT_EQ(outcome.message, "The print system couldn't write the PDF file.");
}

TEST(MainThreadQueue, RunsJobsInOrderOnTheLoopAndDropsThemOnceClosed) {
    MainThreadQueue queue;
    std::vector<int> ran;
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(queue.post([&ran, i] { ran.push_back(i); }));
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2}));

    // A job still waiting when the loop ends is dropped: whoever waits on it hears so.
    auto promise = std::make_shared<std::promise<void>>();
    auto answer = promise->get_future();
    ASSERT_TRUE(queue.post([promise = std::move(promise)] { promise->set_value(); }));
    queue.close();
    EXPECT_THROW(answer.get(), std::future_error);
    EXPECT_FALSE(queue.post([] {}));
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
}

}  // namespace
}  // namespace duzarer::testing
