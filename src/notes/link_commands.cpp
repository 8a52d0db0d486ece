#include "commands/command_table.h"
#include "commands/modules.h"
#include "notes/links.h"
#include "notes/query.h"

namespace duzarer {
namespace {

// Links are not indexed: both link queries take the note list from the index, then read
// every note file afresh, outside the index lock.
std::vector<NoteSummary> all_notes(AppState& state) {
    return state.index->with([](Database& db) { return query_notes(db, "", {}, {}); });
}

}  // namespace

void register_link_commands(CommandTable& table) {
    table.add(
        {"find_backlinks", Mode::Async, {{"id", ArgType::Text}}, [](CommandContext& context, const Args& args) -> Json {
             return summaries_to_json(find_backlinks_in(all_notes(context.state), args.text("id")));
         }});

    table.add({"get_link_graph", Mode::Async, {}, [](CommandContext& context, const Args&) -> Json {
                   Json nodes = Json::array();
                   for (const auto& node : build_link_graph(all_notes(context.state)))
                       nodes.push_back(graph_node_to_json(node));
                   return nodes;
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
