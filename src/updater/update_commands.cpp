#include <algorithm>

#include "commands/command_table.h"
#include "commands/modules.h"
#include "commands/services.h"
#include "shell/window_service.h"
#include "updater/updater.h"

namespace duzarer {
namespace {

UpdaterState& updater(CommandContext& context) {
    if (!context.services.updater) throw AppError::other("Updates aren't available here.");
    return *context.services.updater;
}

// Windows of the application that are open now. In a browser there are no windows of our
// own: the page that asks is the only one that counts.
std::size_t open_window_count(const CommandContext& context) {
    if (!context.services.windows) return 1;
    return static_cast<std::size_t>(std::max(context.services.windows->page_window_count(), 0));
}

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
