#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "core/note_changes.h"

namespace duzarer {

// The messages of the history's commits; their first lines are what the page history lists.

inline constexpr const char* kHistoryStartedMessage = "Page history started";

// One page's change from its recorded text to its text now (nothing: no file). reported:
// the app made the change itself (a save creates, anything else only adds).
std::string describe_page_change(const std::string& path, const std::optional<std::string>& before,
                                 const std::optional<std::string>& after, NoteChange change, bool reported = true);
std::string describe_many_changes(std::size_t pages);
std::string describe_start_up_changes(std::size_t pages);
std::string describe_attachment_changes(std::size_t added, std::size_t removed, std::size_t changed);
// "Restored the version of 2025-03-01 09:30" for a version recorded at that UTC time.
std::string describe_version_restore(const std::string& recorded_at);

// The title a note's text gives, or its file's name when the text has no readable header.
std::string title_for_history(const std::string& path, const std::optional<std::string>& text);

}  // namespace duzarer
