#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/app_state.h"
#include "core/sqlite.h"
#include "core/text_map.h"
#include "notes/note.h"

namespace duzarer {

// A notebook's pages in page order: pinned first; then placed pages by position; then
// unplaced ones (position 0) oldest first; ties by title. The caller holds the index lock.
std::vector<NoteSummary> list_notebook_pages(Database& db, const std::string& notebook_id);

// Note id -> true for a notebook, false for a page inside a notebook; other notes are left
// out. The caller holds the index lock.
using NotebookMembership = TextMap<bool>;
NotebookMembership notebook_membership(Database& db);

// None of these changes updatedAt.

// Remembers the page last opened in a notebook; anything that is not a notebook, or a
// missing file, is left alone. An empty page clears it.
void set_folder_page(AppState& state, const std::string& notebook_id, const std::string& page);
// Gives each page of the notebook named in ids its place in the list, counted from 1.
// Unindexed ids are skipped; pages of other notebooks are rewritten unchanged.
void set_page_order(AppState& state, const std::string& notebook_id, const std::vector<std::string>& ids);
NoteSummary set_pinned(AppState& state, const std::string& id, bool pinned);
NoteSummary set_favorite(AppState& state, const std::string& id, bool favorite);

struct ViewState {
    bool wrap = false;
    bool preview = false;
    std::string sidebar;
    std::uint64_t cursor = 0;
};
// Writes the editor's view state into the note file; the index holds none of it and is
// not touched. A missing file is left missing.
void set_view_state(AppState& state, const std::string& id, const ViewState& view);

}  // namespace duzarer
