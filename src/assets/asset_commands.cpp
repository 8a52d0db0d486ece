#include "assets/assets.h"
#include "commands/command_table.h"
#include "commands/modules.h"
#include "core/app_error.h"

namespace duzarer {

void register_asset_commands(CommandTable& table) {
    table.add({"save_asset",
               Mode::Blocking,
               {{"data", ArgType::Bytes},
                {"ext", ArgType::Text},
                {"name", ArgType::OptionalText},
                {"subdir", ArgType::OptionalText}},
               [](CommandContext& context, const Args& args) -> Json {
                   return save_asset(context.state.assets_dir(), args.bytes("data"), args.text("ext"),
                                     args.optional_text("name"), args.optional_text("subdir"));
               }});

    Command save_raw{"save_asset_raw", Mode::Blocking, {}, [](CommandContext& context, const Args&) -> Json {
                         if (context.body_is_json)
                             throw AppError::validation("save_asset_raw expects a binary invoke body");
                         return save_asset(context.state.assets_dir(), context.raw_body,
                                           raw_upload_extension(context.headers), std::nullopt, std::nullopt);
                     }};
    save_raw.raw_body = true;
    table.add(std::move(save_raw));

    table.add({"get_assets_dir", Mode::Blocking, {}, [](CommandContext& context, const Args&) -> Json {
                   return std::filesystem::absolute(context.state.assets_dir()).string();
               }});

    table.add({"list_assets",
               Mode::Blocking,
               {{"subdir", ArgType::OptionalText}},
               [](CommandContext& context, const Args& args) -> Json {
                   return list_assets(context.state.assets_dir(), args.optional_text("subdir"));
               }});
}

}  // namespace duzarer
