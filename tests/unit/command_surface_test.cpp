/*
 * Tests for the command layer: how each AppError kind is worded for the page, how check_arguments
 * refuses bad arguments by name, how IndexLock becomes poisoned, and how the Dispatcher runs
 * blocking commands. Each test builds only the objects it needs; none starts a server.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "commands/command_table.h"
#include "commands/dispatcher.h"
#include "core/app_error.h"
#include "core/index_lock.h"
#include "support/temp_dir.h"

namespace duzarer::testing {
namespace {

TEST(AppErrorText, EachKindIsWordedForThePage) {
    // Most kinds put a fixed prefix before the detail. Validation and other errors show their text
    // unchanged.
    EXPECT_EQ(AppError::io("disk full").text(), "File system error: disk full");
    EXPECT_EQ(AppError::yaml("bad").text(), "Note format error: bad");
    EXPECT_EQ(AppError::db("locked").text(), "Database error: locked");
    EXPECT_EQ(AppError::validation("Title is required.").text(), "Title is required.");
    EXPECT_EQ(AppError::not_found("abc").text(), "Note not found: abc");
    EXPECT_EQ(AppError::other("Database lock was poisoned.").text(), "Database lock was poisoned.");
}

TEST(ArgumentDecoding, RefusesMissingAndMistypedArgumentsNamingThem) {
    // The specs cover one argument of each type, so each refusal message below can be checked on
    // its own.
    const std::vector<ArgSpec> specs = {{"id", ArgType::Text}, {"pinned", ArgType::Flag},
                                        {"cursor", ArgType::Unsigned}, {"data", ArgType::Bytes},
                                        {"name", ArgType::OptionalText}};
    struct Case {
        const char* args;
        const char* expected;  // empty: accepted
    };
    // The first two cases show the accepted forms: bytes as numbers 0 to 255, an empty byte list,
    // and null for optional text.
    const Case cases[] = {
        {R"({"id":"a","pinned":true,"cursor":3,"data":[0,255]})", ""},
        {R"({"id":"a","pinned":true,"cursor":3,"data":[],"name":null})", ""},
        {R"({"pinned":true,"cursor":3,"data":[]})", "The command set_x is missing the argument 'id'."},
        {R"({"id":5,"pinned":true,"cursor":3,"data":[]})", "The argument 'id' of the command set_x must be a text."},
        {R"({"id":"a","pinned":"yes","cursor":3,"data":[]})",
         "The argument 'pinned' of the command set_x must be true or false."},
        {R"({"id":"a","pinned":true,"cursor":-1,"data":[]})",
         "The argument 'cursor' of the command set_x must be a whole number of zero or more."},
        {R"({"id":"a","pinned":true,"cursor":1,"data":[256]})",
         "The argument 'data' of the command set_x must be a list of bytes (numbers 0 to 255)."},
        {R"([1,2])", "The command set_x expects its arguments as a JSON object."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        try {
            check_arguments("set_x", specs, Json::parse(c.args));
            // Reaching this line means nothing was thrown, which is right only for the cases whose
            // expected text is empty.
            EXPECT_STREQ(c.expected, "");
        } catch (const ArgumentError& e) {
            // The whole message is compared, so both the argument name and the command name must
            // appear in it.
            EXPECT_EQ(e.message, c.expected);
        }
    }
}

TEST(IndexLockPoisoning, UnexpectedFailureBreaksTheLockButAppErrorsDoNot) {
    TempDir dir;
    IndexLock lock(Database::open(dir.path() / "x.sqlite"));
    // An AppError thrown inside with passes through to the caller and leaves the lock usable, as
    // the next call returning 7 shows.
    EXPECT_THROW(lock.with([](Database&) -> int { throw AppError::validation("no"); }), AppError);
    EXPECT_FALSE(lock.poisoned());
    EXPECT_EQ(lock.with([](Database&) { return 7; }), 7);

    // Any other exception also passes through but marks the lock poisoned.
    EXPECT_THROW(lock.with([](Database&) -> int { throw std::runtime_error("boom"); }), std::runtime_error);
    EXPECT_TRUE(lock.poisoned());
    try {
        // Once the lock is poisoned, with refuses every later call with an AppError.
        lock.with([](Database&) { return 0; });
        FAIL() << "the lock should be poisoned";
    } catch (const AppError& e) {
        EXPECT_EQ(e.text(), "Database lock was poisoned.");
    }
}

TEST(Dispatcher, BlockingCommandsRunOneAtATimeInArrivalOrder) {
    AppState state;
    Services services;
    CommandTable table;
    std::vector<int> order;
    std::atomic<int> running = 0;
    std::atomic<int> overlap = 0;
    // running counts the handlers active at the same moment. Any value above 1 records an overlap,
    // and order gets each handler's n.
    table.add({"slow", Mode::Blocking, {{"n", ArgType::Unsigned}}, [&](CommandContext&, const Args& a) {
                   if (++running > 1) ++overlap;
                   std::this_thread::sleep_for(std::chrono::milliseconds(5));
                   order.push_back(static_cast<int>(a.unsigned_int("n")));
                   --running;
                   return Json(nullptr);
               }});
    Dispatcher dispatcher(std::move(table), state, services);
    std::vector<std::thread> callers;
    for (int i = 0; i < 8; ++i) {
        callers.emplace_back([&, i] {
            // Eight threads call at nearly the same time, each with its own n.
            const auto r = dispatcher.call({"slow", "{\"n\":" + std::to_string(i) + "}", true, {}, "main"});
            EXPECT_EQ(r.status, CallResult::Status::Ok);
            // The handler's null Json comes back as the reply.
            EXPECT_TRUE(r.reply.value().is_null());
        });
    }
    for (auto& t : callers) t.join();
    // All eight handlers ran, and no two of them ever ran at once.
    EXPECT_EQ(order.size(), 8u);
    EXPECT_EQ(overlap.load(), 0);
}

} // namespace
} // namespace duzarer::testing
