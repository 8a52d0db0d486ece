#include "commands/command_table.h"
#include "commands/modules.h"
#include "exports/export_destination.h"
#include "exports/exports.h"

namespace duzarer {

void register_export_commands(CommandTable& table) {
    table.add({"export_doc",
               Mode::Blocking,
               {{"title", ArgType::Text}, {"html", ArgType::Text}},
               [](CommandContext&, const Args& args) -> Json {
                   return export_doc_to(downloads_dir(), args.text("title"), args.text("html")).string();
               }});
}

}  // namespace duzarer
