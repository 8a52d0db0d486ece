#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "core/app_state.h"
#include "watch/notes_watcher.h"

namespace duzarer {

// What the page is told when note files changed outside the app.
struct NotesChanged {
    std::vector<std::string> changed;  // ids whose file was created, changed or renamed into place
    std::vector<std::string> removed;  // ids no file holds any more
    bool refresh = false;              // too much to list: everything should be looked at again
    bool empty() const { return !refresh && changed.empty() && removed.empty(); }
};

// More ids than this are reported as a refresh.
inline constexpr std::size_t kMaxListedIds = 500;

// Brings the index in step with a batch of changed note files, with one scan of the folder
// however many there are (reading only the files that changed), and says what changed. Files
// as the app itself last left them are not counted: their changes are the app's own. Throws
// AppError.
NotesChanged take_outside_changes(const AppState& state, const FolderChanges& batch);

// {"changed":[…],"removed":[…],"refresh":false}
std::string notes_changed_json(const NotesChanged& changes);

}  // namespace duzarer
