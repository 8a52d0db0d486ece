#include "commands/command_table.h"
#include "commands/modules.h"

namespace duzarer {

void register_note_commands(CommandTable& /*table*/) {}

} // namespace duzarer
