/*
 * Exposes the Recycle Bin to the page as five commands: listing and preview run asynchronously,
 * while restore, permanent delete and emptying block. Each handler reads its "id" argument and
 * passes the bin and notes folders from the shared app state to the trash functions. A note
 * restore runs inside the index's lock. Afterwards it records every other moved page as the app's
 * own write and announces the main note as Restored.
 */
#include <chrono>

#include "commands/command_table.h"
#include "commands/modules.h"
#include "trash/trash.h"

namespace duzarer {
namespace {

Json list_trash_command(CommandContext& context, const Args&) {
    Json entries = Json::array();
    for (const auto& entry : list_trash(context.state.trash_dir)) entries.push_back(trash_entry_to_json(entry));
    return entries;
}

Json preview_trash_item_command(CommandContext& context, const Args& args) {
    const TrashPreview preview = preview_trash_item(context.state.trash_dir, args.text("id"));
    Json json = Json::object();
    json["title"] = preview.title;
    json["body"] = preview.body;
    json["truncated"] = preview.truncated;
    return json;
}

Json restore_trash_item_command(CommandContext& context, const Args& args) {
    const AppState& state = context.state;
    const std::string id = args.text("id");
    // Asset ids are recognised by their prefix and skip note id validation. The count that
    // restore_trashed_asset returns becomes the JSON result.
    if (is_asset_trash_id(id)) return restore_trashed_asset(state.notes_dir, state.trash_dir, id);
    validate_trash_id(id);
    // Taken before the restore so the main note can be picked out from the moved paths afterwards.
    const auto destination = restored_note_path(state.notes_dir, state.trash_dir, id);
    // A note restore holds the index lock from the first move to the last upsert.
    std::vector<std::filesystem::path> moved;
    const auto restored = state.index->with(
        [&](Database& db) { return restore_trashed_note(db, state.notes_dir, state.trash_dir, id, &moved); });
    // The main note is left out here and announced through note_changed instead. Pages restored
    // with it are only recorded as own writes.
    for (const auto& path : moved)
        if (path != destination) state.own_writes.wrote(path);
    state.note_changed(destination, NoteChange::Restored);
    return restored;
}

Json delete_trash_item_command(CommandContext& context, const Args& args) {
    return delete_trash_entry(context.state.trash_dir, args.text("id"));
}

Json empty_trash_command(CommandContext& context, const Args&) { return empty_trash(context.state.trash_dir); }

}  // namespace

// Blocking mode is used for the three commands that move or remove files; listing and preview only
// read.
void register_trash_commands(CommandTable& table) {
    table.add({"list_trash", Mode::Async, {}, list_trash_command});
    table.add({"preview_trash_item", Mode::Async, {{"id", ArgType::Text}}, preview_trash_item_command});
    table.add({"restore_trash_item", Mode::Blocking, {{"id", ArgType::Text}}, restore_trash_item_command});
    table.add({"delete_trash_item", Mode::Blocking, {{"id", ArgType::Text}}, delete_trash_item_command});
    table.add({"empty_trash", Mode::Blocking, {}, empty_trash_command});
}

}  // namespace duzarer
