/*
 * Checks how the data folders are derived from the home folder: from HOME when it is set, and from
 * the current user's password database entry when HOME is empty. HomeVariable scopes each change
 * to HOME so that every test leaves the environment as it found it.
 */
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>

#include "app/data_dirs.h"

namespace duzarer::testing {
namespace {

// Sets HOME for the length of a test and puts the old value back.
class HomeVariable {
public:
    explicit HomeVariable(const char* value) {
        if (const char* old = std::getenv("HOME")) old_ = old;
        ::setenv("HOME", value, 1);
    }
    ~HomeVariable() {
        if (old_)
            ::setenv("HOME", old_->c_str(), 1);
        else
            ::unsetenv("HOME");
    }

private:
    // Empty when HOME was unset, so the destructor unsets it instead of setting it to an empty
    // string.
    std::optional<std::string> old_;
};

TEST(DataDirs, FoldersHangOffHome) {
    HomeVariable home("/tmp/someone");
    EXPECT_EQ(resolve_app_data_dir(),
              std::filesystem::path("/tmp/someone/Library/Application Support/com.kel-vara.desktop"));
    EXPECT_EQ(resolve_data_dir(), std::filesystem::path("/tmp/someone/Documents/Duzarer"));
}

TEST(DataDirs, AnEmptyHomeFallsBackToTheUserDatabase) {
    const passwd* user = ::getpwuid(::getuid());
    ASSERT_NE(user, nullptr);
    HomeVariable home("");
    EXPECT_EQ(home_dir(), std::filesystem::path(user->pw_dir));
    EXPECT_EQ(resolve_data_dir(), std::filesystem::path(user->pw_dir) / "Documents" / "Duzarer");
}

}  // namespace
}  // namespace duzarer::testing
