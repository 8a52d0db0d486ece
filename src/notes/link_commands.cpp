/*
 * Registers the link commands, all asynchronous, in the command table. Backlinks and the link
 * graph are read from the index through its with() lock, while the graph layout is read from and
 * written to its own file, with no index involved. Backlinks take one of two paths, decided by
 * can_be_link_target on the requested id.
 */
#include "commands/command_table.h"
#include "commands/modules.h"
#include "notes/link_queries.h"
#include "notes/links.h"
#include "notes/query.h"

namespace duzarer {
namespace {

// Joins summaries into a JSON array. The comma goes before every element but the first, since the
// text holds only "[" until one is written. No notes give [].
Reply summaries_reply(const std::vector<NoteSummary>& notes) {
    std::string text = "[";
    for (const auto& note : notes) {
        if (text.size() > 1) text += ',';
        append_summary_json(text, note);
    }
    return Reply::json_text(text + "]");
}

// Links are kept in the index, which both link queries read under the index lock.
Reply find_backlinks(CommandContext& context, const Args& args) {
    const std::string id = args.text("id");
    if (!can_be_link_target(id)) {
        // No kept target holds such an id whole: the note files are asked instead.
        const auto notes = context.state.index->with([](Database& db) { return query_notes(db, "", {}, {}); });
        return summaries_reply(find_backlinks_in(notes, id));
    }
    return summaries_reply(context.state.index->with([&](Database& db) { return backlinks_from_index(db, id); }));
}

}  // namespace

void register_link_commands(CommandTable& table) {
    table.add({"find_backlinks", Mode::Async, {{"id", ArgType::Text}}, find_backlinks});

    table.add({"get_link_graph", Mode::Async, {}, [](CommandContext& context, const Args&) -> Reply {
                   return Reply::json_text(context.state.index->with([](Database& db) { return link_graph_json(db); }));
               }});

    table.add({"load_graph_layout", Mode::Async, {}, [](CommandContext& context, const Args&) -> Json {
                   return load_graph_layout(context.state.graph_layout_file());
               }});

    table.add({"save_graph_layout",
               Mode::Async,
               {{"json", ArgType::Text}},
               [](CommandContext& context, const Args& args) -> Json {
                   save_graph_layout(context.state.graph_layout_file(), args.text("json"));
                   return nullptr;
               }});
}

}  // namespace duzarer
