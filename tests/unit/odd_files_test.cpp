// Odd entries in the data folders, as other programs leave them: commands refuse or pass
// over them at once and lose nothing.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>

#include "core/app_error.h"
#include "notes/note_ops.h"
#include "notes/organisation.h"
#include "prefs/preferences.h"
#include "shell/placement.h"
#include "support/notes_state.h"

namespace duzarer::testing {
namespace {

namespace fs = std::filesystem;

// Runs the call on a thread of its own and gives its error text ("(no error)" when it
// succeeds). A call that is still waiting on the pipe after ten seconds has hung: the test
// opens the pipe for writing, which releases it, and reports the hang.
std::string error_text_without_hanging(const fs::path& fifo, const std::function<void()>& call) {
    auto result = std::async(std::launch::async, [&]() -> std::string {
        try {
            call();
        } catch (const AppError& e) {
            return e.text();
        }
        return "(no error)";
    });
    if (result.wait_for(std::chrono::seconds(10)) == std::future_status::timeout) {
        const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0) ::close(writer);
        result.wait();
        return "(hung on the pipe)";
    }
    return result.get();
}

TEST(OddFiles, NamedPipesAreNeverWaitedOn) {
    NotesState s;
    const auto fifo = s.note_path("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string refused =
        "File system error: This is not a regular file (a folder, pipe, socket or device), so it is not read.";

    EXPECT_EQ(error_text_without_hanging(fifo, [&] { read_file(fifo); }), refused);
    EXPECT_EQ(error_text_without_hanging(fifo,
                                         [&] {
                                             set_view_state(s.state, "fifo", {true, false, "", 3});
                                         }),
              refused);
    EXPECT_EQ(error_text_without_hanging(fifo, [&] { load_note_if_present(fifo); }), "(no error)");
    EXPECT_EQ(error_text_without_hanging(fifo, [&] { read_file(s.state.notes_dir); }), refused);

    // A pipe in place of the settings file counts as no settings.
    const auto settings = s.state.settings_file;
    ASSERT_EQ(::mkfifo(settings.c_str(), 0600), 0);
    EXPECT_EQ(error_text_without_hanging(settings, [&] { EXPECT_FALSE(read_settings_object(settings)); }),
              "(no error)");
    EXPECT_EQ(error_text_without_hanging(settings, [&] { EXPECT_FALSE(startup_window_is_half(settings)); }),
              "(no error)");
}

}  // namespace
}  // namespace duzarer::testing
