/*
 * Exposes saving, renaming and deleting a note as blocking commands: each handler reads the
 * arguments registered for it by name, calls the note operation on the shared state and turns the
 * result into a reply.
 */
#include "commands/command_table.h"
#include "commands/modules.h"
#include "notes/note_ops.h"

namespace duzarer {
namespace {

Reply save_note_command(CommandContext& context, const Args& args) {
    return Reply::json_text(saved_note_json_text(save_note(context.state, note_input_from_json(args.json("input")))));
}

Json rename_note_command(CommandContext& context, const Args& args) {
    return summary_to_json(rename_note(context.state, args.text("id"), args.text("title")));
}

Json delete_note_command(CommandContext& context, const Args& args) {
    delete_note(context.state, args.text("id"));
    // Deleting has no result, so the reply is a JSON null.
    return nullptr;
}

}  // namespace

void register_note_commands(CommandTable& table) {
    table.add({"save_note", Mode::Blocking, {{"input", ArgType::Object}}, save_note_command});
    table.add({"rename_note", Mode::Blocking, {{"id", ArgType::Text}, {"title", ArgType::Text}}, rename_note_command});
    table.add({"delete_note", Mode::Blocking, {{"id", ArgType::Text}}, delete_note_command});
}

}  // namespace duzarer
