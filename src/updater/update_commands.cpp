#include "commands/command_table.h"
#include "commands/modules.h"
#include "commands/services.h"
#include "updater/updater.h"

namespace duzarer {
namespace {

UpdaterState& updater(CommandContext& context) {
    if (!context.services.updater) throw AppError::other("Updates aren't available here.");
    return *context.services.updater;
}

// Windows of the application that are open now. The loopback transport has no windows of
// its own; the desktop shell's window service will report its count here.
std::size_t open_window_count(const CommandContext& /*context*/) { return 1; }

}  // namespace

void register_update_commands(CommandTable& table) {
    table.add({"check_for_update", Mode::Async, {}, [](CommandContext& context, const Args&) {
                   return check_for_update(updater(context));
               }});
    table.add({"download_update",
               Mode::Async,
               {{"onProgress", ArgType::Any}},
               [](CommandContext& context, const Args&) -> Json { download_update(updater(context)); }});
    table.add({"install_update", Mode::Blocking, {}, [](CommandContext& context, const Args&) -> Json {
                   install_update(updater(context), open_window_count(context));
               }});
}

}  // namespace duzarer
