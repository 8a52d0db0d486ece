/*
 * Builds the full table by letting each module add its commands. A name registered twice throws
 * from CommandTable::add; the table is sorted by name, so call order does not affect lookups.
 */
#include "commands/command_table.h"
#include "commands/modules.h"

namespace duzarer {

CommandTable build_command_table() {
    CommandTable table;
    register_index_commands(table);
    register_note_commands(table);
    register_organisation_commands(table);
    register_link_commands(table);
    register_trash_commands(table);
    register_asset_commands(table);
    register_export_commands(table);
    register_preference_commands(table);
    register_host_commands(table);
    register_update_commands(table);
    register_window_commands(table);
    register_ocr_commands(table);
    register_history_commands(table);
    return table;
}

} // namespace duzarer
