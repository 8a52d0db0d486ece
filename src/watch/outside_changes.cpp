/*
 * Turns one watcher batch into a report for the page. Names whose files are still as the app
 * itself last left them are dropped first. If nothing is left and no events were lost, the folder
 * is not scanned at all. Otherwise one refresh_index scan runs under the index's lock. Removals
 * come from comparing the indexed ids before and after that scan. Changes come from the id now
 * recorded for each remaining name. notes_changed_json then serialises the result for the page.
 */
#include "watch/outside_changes.h"

#include <algorithm>
#include <set>
#include <sstream>

#include "core/json.h"
#include "notes/index.h"

namespace duzarer {
namespace {

// Returns every indexed id in a std::set, so the ids come out sorted, which std::set_difference
// below requires.
std::set<std::string> indexed_ids(Database& db) {
    std::set<std::string> ids;
    Statement& select = db.cached("SELECT id FROM notes");
    while (select.step()) ids.emplace(select.view(0));
    // Resetting the cached statement leaves it ready for its next caller.
    select.reset();
    return ids;
}

// The id the last scan found in the named file, if it holds a note.
std::string recorded_id(Database& db, const std::string& name) {
    Statement& select = db.cached("SELECT note_id FROM note_files WHERE name = ?1");
    select.bind_static_blob(1, name);
    std::string id = select.step() && !select.is_null(0) ? select.text(0) : std::string();
    select.reset();
    return id;
}

}  // namespace

NotesChanged take_outside_changes(const AppState& state, const FolderChanges& batch) {
    std::vector<std::string> names;
    for (const auto& name : batch.names)
        if (!state.own_writes.is_as_left(state.notes_dir / name)) names.push_back(name);
    // An empty NotesChanged has empty() true, so there is nothing to send.
    if (names.empty() && !batch.overflow) return {};

    return state.index->with([&](Database& db) {
        const std::set<std::string> before = indexed_ids(db);
        std::ostringstream lines;  // the files left out were named at start-up; not again at every change
        refresh_index(db, state.notes_dir, lines);
        NotesChanged changes;
        // When events were lost the names cannot be trusted, so after the scan the page is only
        // told to refresh.
        if (batch.overflow) {
            changes.refresh = true;
            return changes;
        }
        const std::set<std::string> after = indexed_ids(db);
        std::set<std::string> changed;
        for (const auto& name : names) {
            const std::string id = recorded_id(db, name);
            // An empty id means the file holds no note after the scan, so a deleted or emptied
            // file is never listed as changed.
            if (!id.empty() && after.contains(id)) changed.insert(id);
        }
        // Ids indexed before the scan but not after it are the removed ones: before {a,b,c} and
        // after {a,c} gives removed {b}.
        std::set_difference(before.begin(), before.end(), after.begin(), after.end(),
                            std::back_inserter(changes.removed));
        changes.changed.assign(changed.begin(), changed.end());
        // For example, 300 changed plus 201 removed is 501, which is over the 500 limit, so the
        // lists are dropped and refresh is set instead.
        if (changes.changed.size() + changes.removed.size() > kMaxListedIds) changes = {{}, {}, true};
        return changes;
    });
}

std::string notes_changed_json(const NotesChanged& changes) {
    Json json = Json::object();
    json["changed"] = changes.changed;
    json["removed"] = changes.removed;
    json["refresh"] = changes.refresh;
    return json.dump();
}

}  // namespace duzarer
