/*
 * Changes how notes are grouped and shown inside notebooks: it lists a notebook's pages, maps
 * which notes are notebooks or their pages, and rewrites per-note settings such as the last page,
 * page position, pinned, favourite and editor view. Queries run on the Database under the caller's
 * index lock. The setters read the note file, change fields and write it back through
 * write_rewritten_note. All of them except set_view_state then refresh the note's index row.
 */
#include "notes/organisation.h"

#include "core/app_error.h"
#include "core/files.h"
#include "core/ids.h"
#include "notes/index.h"
#include "notes/note_format.h"
#include "notes/note_ops.h"

namespace duzarer {
namespace fs = std::filesystem;

std::vector<NoteSummary> list_notebook_pages(Database& db, const std::string& notebook_id) {
    Statement& select = db.cached(std::string("SELECT ") + kSummaryColumns + R"( FROM notes
         WHERE folder = ?1 AND kind <> 'folder'
         ORDER BY pinned DESC, (position = 0) ASC, position ASC, created_at ASC, title COLLATE NOCASE ASC)");
    // Binding replaces ?1 on the cached statement for each call, so one prepared query serves
    // every notebook.
    select.bind(1, notebook_id);
    std::vector<NoteSummary> pages;
    while (select.step()) pages.push_back(read_summary(select));
    return pages;
}

NotebookMembership notebook_membership(Database& db) {
    // One pass over the table; a page counts only when its notebook exists. Matching the
    // folders in SQL (folder IN (SELECT ...)) makes SQLite scan the table twice.
    Statement& select =
        db.cached("SELECT id, kind = 'folder', folder FROM notes WHERE kind = 'folder' OR folder <> ''");
    NotebookMembership membership;
    // Pages are held back until the scan ends because a page's row can come before its notebook's
    // row.
    std::vector<std::pair<std::string, std::string>> pages;  // id, notebook
    while (select.step()) {
        // Column 1 is the SQL boolean kind = 'folder', which is 1 for a notebook.
        if (select.integer(1) != 0)
            membership.emplace(select.text(0), true);
        else
            pages.emplace_back(select.text(0), select.text(2));
    }
    // Resetting here frees the cached statement before the map is finished in memory.
    select.reset();
    for (auto& [id, notebook] : pages) {
        const auto found = membership.find(notebook);
        // Page entries map to false, so a page whose folder names a page or a missing note stays
        // out: page p in notebook n gets p -> false only if n -> true was recorded.
        if (found != membership.end() && found->second) membership.emplace(std::move(id), false);
    }
    return membership;
}

void set_folder_page(AppState& state, const std::string& notebook_id, const std::string& page) {
    check_id_for_file_name(notebook_id);
    // Reading, writing and re-indexing all run inside one index lock, so no other change through
    // the lock lands between them.
    state.index->with([&](Database& db) {
        const fs::path path = note_file_path(state.notes_dir, notebook_id);
        std::string before;
        // before receives the file's text as read, which write_rewritten_note needs; an absent
        // file yields no note, and nothing is written.
        auto notebook = load_note_if_present(path, before);
        if (!notebook || !notebook->meta.is_notebook()) return;
        notebook->meta.last_page = page;
        write_rewritten_note(state, path, before, *notebook);
        upsert_note(db, *notebook);
    });
}

void set_page_order(AppState& state, const std::string& notebook_id, const std::vector<std::string>& ids) {
    // k counts from 1 over the whole list, so skipped ids still use up a place: for ids a, b, c
    // with b unindexed, a gets position 1 and c gets position 3.
    for (std::size_t k = 1; k <= ids.size(); ++k) {
        const std::string& id = ids[k - 1];
        // The lock is held only for the lookup and the upsert, not while the file is read and
        // written.
        const auto path = state.index->with([&](Database& db) { return indexed_note_path(db, id); });
        if (!path) continue;
        std::string before;
        Note note = read_note_file(*path, before);
        // A page of another notebook keeps its position but is still written back and re-indexed.
        if (note.meta.folder == notebook_id) note.meta.position = static_cast<std::int64_t>(k);
        write_rewritten_note(state, *path, before, note);
        state.index->with([&](Database& db) { upsert_note(db, note); });
    }
}

NoteSummary set_pinned(AppState& state, const std::string& id, bool pinned) {
    return rewrite_note(state, id, [&](Note& note) { note.meta.pinned = pinned; });
}

NoteSummary set_favorite(AppState& state, const std::string& id, bool favorite) {
    return rewrite_note(state, id, [&](Note& note) { note.meta.favorite = favorite; });
}

void set_view_state(AppState& state, const std::string& id, const ViewState& view) {
    check_id_for_file_name(id);
    const fs::path path = note_file_path(state.notes_dir, id);
    std::error_code ec;
    // Only a clear absence returns; when the existence check itself fails, the read below goes
    // ahead.
    if (!fs::exists(path, ec) && !ec) return;
    std::string before;
    Note note = read_note_file(path, before);
    note.meta.wrap = view.wrap;
    note.meta.preview = view.preview;
    note.meta.sidebar = view.sidebar;
    note.meta.cursor = view.cursor;
    write_rewritten_note(state, path, before, note);
}

}  // namespace duzarer
