#pragma once

namespace duzarer {

class CommandTable;

// Each folder registers the commands it owns. A command that is not built yet is simply
// absent from the table.
void register_index_commands(CommandTable& table);         // notes/index_commands.cpp
void register_note_commands(CommandTable& table);          // notes/note_commands.cpp
void register_organisation_commands(CommandTable& table);  // notes/organisation_commands.cpp
void register_link_commands(CommandTable& table);          // notes/link_commands.cpp
void register_trash_commands(CommandTable& table);         // trash/trash_commands.cpp
void register_asset_commands(CommandTable& table);         // assets/asset_commands.cpp
void register_export_commands(CommandTable& table);        // exports/export_commands.cpp
void register_preference_commands(CommandTable& table);    // prefs/preference_commands.cpp
void register_host_commands(CommandTable& table);          // app/host_commands.cpp
void register_update_commands(CommandTable& table);        // updater/update_commands.cpp
void register_window_commands(CommandTable& table);        // shell/window_commands.cpp
void register_ocr_commands(CommandTable& table);           // ocr/ocr_commands.cpp
void register_history_commands(CommandTable& table);       // history/history_commands.cpp

} // namespace duzarer
