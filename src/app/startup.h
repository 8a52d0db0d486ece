#pragma once

#include <filesystem>
#include <iosfwd>
#include <memory>

#include "core/app_state.h"

namespace duzarer {

struct StartupResult {
    std::filesystem::path app_data_dir;
    std::filesystem::path data_dir;
    std::unique_ptr<AppState> state;
};

// The start-up sequence: folders, migrations, index, bin purge. Progress goes to out,
// skipped steps to err. A failing step throws StartupError naming it.
StartupResult run_startup(std::ostream& out, std::ostream& err);

struct StartupError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

} // namespace duzarer
