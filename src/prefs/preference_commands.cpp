/*
 * Registers four blocking commands that tie the page to the settings file and the background
 * pictures. Each handler reads its arguments by the declared names and types, calls the matching
 * prefs function with a path taken from the command context's state, and wraps the result in Json.
 * Commands with nothing to report return JSON null.
 */
#include "commands/command_table.h"
#include "commands/modules.h"
#include "prefs/backgrounds.h"
#include "prefs/preferences.h"

namespace duzarer {
namespace {

// A missing image becomes JSON null, so the reply always carries both keys.
Json optional_path(const std::optional<std::string>& path) { return path ? Json(*path) : Json(nullptr); }

}  // namespace

void register_preference_commands(CommandTable& table) {
    table.add({"save_preferences",
               Mode::Blocking,
               {{"prefs", ArgType::TextMap}},
               [](CommandContext& context, const Args& args) {
                   // The sent map replaces the whole file, so any stored key the page leaves out
                   // is lost.
                   save_preferences(context.state.settings_file, args.text_map("prefs"));
                   return Json(nullptr);
               }});
    table.add({"get_backgrounds", Mode::Blocking, {}, [](CommandContext& context, const Args&) {
                   const Backgrounds found = get_backgrounds(context.state.backgrounds_dir());
                   Json reply = Json::object();
                   reply["home"] = optional_path(found.home);
                   reply["editor"] = optional_path(found.editor);
                   return reply;
               }});
    table.add({"set_background",
               Mode::Blocking,
               {{"slot", ArgType::Text}, {"data", ArgType::Bytes}, {"ext", ArgType::Text}},
               [](CommandContext& context, const Args& args) {
                   // The reply is the new picture's absolute path, which the page can use at once.
                   return Json(set_background(context.state.backgrounds_dir(), args.text("slot"), args.bytes("data"),
                                              args.text("ext")));
               }});
    table.add(
        {"clear_background", Mode::Blocking, {{"slot", ArgType::Text}}, [](CommandContext& context, const Args& args) {
             clear_background(context.state.backgrounds_dir(), args.text("slot"));
             return Json(nullptr);
         }});
}

}  // namespace duzarer
