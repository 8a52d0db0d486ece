/*
 * Exposes the organisation operations as named commands. Each handler takes its arguments from
 * Args by the names registered for it and calls the matching organisation function with the app
 * state. It answers with summary JSON, the page list, or null for setters that return nothing.
 * register_organisation_commands adds every handler to the CommandTable together with its argument
 * names and types.
 */
#include "commands/command_table.h"
#include "commands/modules.h"
#include "notes/organisation.h"

namespace duzarer {
namespace {

Json list_folder_pages_command(CommandContext& context, const Args& args) {
    const std::string folder = args.text("folder");
    // The index lock is held only while the pages are read; they are turned into JSON after it is
    // released.
    return summaries_to_json(context.state.index->with([&](Database& db) { return list_notebook_pages(db, folder); }));
}

Json set_folder_page_command(CommandContext& context, const Args& args) {
    set_folder_page(context.state, args.text("id"), args.text("page"));
    return nullptr;
}

Json set_page_order_command(CommandContext& context, const Args& args) {
    // The command's folder argument is the notebook id that the positions apply to.
    set_page_order(context.state, args.text("folder"), args.text_list("ids"));
    return nullptr;
}

Json set_pinned_command(CommandContext& context, const Args& args) {
    return summary_to_json(set_pinned(context.state, args.text("id"), args.flag("pinned")));
}

Json set_favorite_command(CommandContext& context, const Args& args) {
    return summary_to_json(set_favorite(context.state, args.text("id"), args.flag("favorite")));
}

Json set_view_state_command(CommandContext& context, const Args& args) {
    // The order inside the braces must follow ViewState's fields: wrap, preview, sidebar, cursor.
    const ViewState view{args.flag("wrap"), args.flag("preview"), args.text("sidebar"), args.unsigned_int("cursor")};
    set_view_state(context.state, args.text("id"), view);
    return nullptr;
}

}  // namespace

void register_organisation_commands(CommandTable& table) {
    // Each entry's argument names must match the keys its handler reads, and each type must match
    // the Args accessor the handler calls, for example cursor as Unsigned for unsigned_int.
    table.add({"list_folder_pages", Mode::Blocking, {{"folder", ArgType::Text}}, list_folder_pages_command});
    table.add(
        {"set_folder_page", Mode::Blocking, {{"id", ArgType::Text}, {"page", ArgType::Text}}, set_folder_page_command});
    table.add({"set_page_order",
               Mode::Blocking,
               {{"folder", ArgType::Text}, {"ids", ArgType::TextList}},
               set_page_order_command});
    table.add({"set_pinned", Mode::Blocking, {{"id", ArgType::Text}, {"pinned", ArgType::Flag}}, set_pinned_command});
    table.add(
        {"set_favorite", Mode::Blocking, {{"id", ArgType::Text}, {"favorite", ArgType::Flag}}, set_favorite_command});
    table.add({"set_view_state",
               Mode::Blocking,
               {{"id", ArgType::Text},
                {"wrap", ArgType::Flag},
                {"preview", ArgType::Flag},
                {"sidebar", ArgType::Text},
                {"cursor", ArgType::Unsigned}},
               set_view_state_command});
}

}  // namespace duzarer
