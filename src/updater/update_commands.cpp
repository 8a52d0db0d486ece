#include "commands/command_table.h"
#include "commands/modules.h"

namespace duzarer {

void register_update_commands(CommandTable& /*table*/) {}

} // namespace duzarer
