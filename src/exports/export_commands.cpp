/*
 * Registers two blocking export commands that save into the Downloads folder and return the new
 * file's path as text. export_note looks the note's path up by id in the index database and copies
 * that file. export_doc wraps the given HTML as a word-processor document.
 */
#include <optional>

#include "commands/command_table.h"
#include "commands/modules.h"
#include "core/app_error.h"
#include "exports/export_destination.h"
#include "exports/exports.h"

namespace duzarer {
namespace {

std::optional<std::string> indexed_path(AppState& state, const std::string& id) {
    return state.index->with([&](Database& db) -> std::optional<std::string> {
        Statement& s = db.cached("SELECT path FROM notes WHERE id = ?1");
        s.bind(1, id);
        std::optional<std::string> found;
        if (s.step()) found = s.text(0);
        // Reset after reading the one row, so the cached statement is not left mid-step until its
        // next use.
        s.reset();
        return found;
    });
}

}  // namespace

void register_export_commands(CommandTable& table) {
    table.add(
        {"export_note", Mode::Blocking, {{"id", ArgType::Text}}, [](CommandContext& context, const Args& args) -> Json {
             const std::string id = args.text("id");
             const auto path = indexed_path(context.state, id);
             if (!path) throw AppError::not_found(id);
             return export_note_file_to(downloads_dir(), *path).string();
         }});

    table.add({"export_doc",
               Mode::Blocking,
               {{"title", ArgType::Text}, {"html", ArgType::Text}},
               [](CommandContext&, const Args& args) -> Json {
                   return export_doc_to(downloads_dir(), args.text("title"), args.text("html")).string();
               }});
}

}  // namespace duzarer
