#pragma once

#include <iosfwd>
#include <memory>
#include <string>

#include "core/app_state.h"
#include "history/page_history.h"

namespace duzarer {

// The page history of the data folder, started and listening to the app's changes, or
// nothing (said on err) when its repository cannot be opened: the app then runs without it.
std::unique_ptr<PageHistory> open_page_history(AppState& state, std::ostream& err);

// The name commits are signed with: the "vederuzo:historyAuthor" preference, cleaned of what
// a signature cannot hold, or "Duzarer".
std::string history_author(const std::filesystem::path& settings_file);

}  // namespace duzarer
