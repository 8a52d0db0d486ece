/*
 * Registers the asset commands in a command table: saving, listing and deleting assets and
 * signatures, reporting the assets folder's absolute path, and measuring storage use. Each entry
 * pairs a name and a mode with typed arguments and a handler that takes the command context and
 * the parsed arguments and returns Json. Saves and listings call the assets functions on the
 * state's assets folder. Deletions move files to the Recycle Bin stamped with the current time.
 */
#include "app/data_dirs.h"
#include "assets/assets.h"
#include "assets/storage_usage.h"
#include "commands/command_table.h"
#include "commands/modules.h"
#include "core/app_error.h"
#include "notes/note_format.h"
#include "notes/organisation.h"
#include "trash/trash.h"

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

    // Declares no arguments and sets raw_body, so the upload comes as bytes or as an already
    // received file, with its extension and sub-folder taken from headers; a JSON body is refused
    // before anything is written.
    Command save_raw{"save_asset_raw", Mode::Blocking, {}, [](CommandContext& context, const Args&) -> Json {
                         if (context.body_is_json)
                             throw AppError::validation("save_asset_raw expects a binary invoke body");
                         const std::string subdir = raw_upload_subdir(context.headers);
                         // An upload already received into a file is named in place, which
                         // requires it to lie in the assets folder; otherwise the raw bytes are
                         // saved under a fresh UUID, because no name is passed.
                         if (context.body_file)
                             return save_received_asset(context.state.assets_dir(), *context.body_file,
                                                        raw_upload_extension(context.headers), subdir);
                         return save_asset(context.state.assets_dir(), context.raw_body,
                                           raw_upload_extension(context.headers), std::nullopt, subdir);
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

    // Deleted assets go to the Recycle Bin, which refuses references outside the assets folder.
    table.add({"delete_asset",
               Mode::Blocking,
               {{"rel", ArgType::Text}},
               [](CommandContext& context, const Args& args) -> Json {
                   move_asset_to_trash(context.state.notes_dir, context.state.trash_dir, args.text("rel"),
                                       now_timestamp());
                   return nullptr;
               }});

    table.add({"delete_signature",
               Mode::Blocking,
               {{"name", ArgType::Text}},
               [](CommandContext& context, const Args& args) -> Json {
                   // signature_reference throws a validation error for a bad name before anything
                   // is moved.
                   move_asset_to_trash(context.state.notes_dir, context.state.trash_dir,
                                       signature_reference(args.text("name")), now_timestamp());
                   return nullptr;
               }});

    // The page history's objects are counted once and then only again where files came or went.
    auto history_objects = std::make_shared<SettledFolderSizes>();
    // The shared cache is captured by value, so every call of this handler reuses the same folder
    // counts.
    table.add({"get_storage_usage", Mode::Async, {}, [history_objects](CommandContext& context, const Args&) -> Json {
                   AppState& state = context.state;
                   // Notebook membership is read while holding the index lock and is used
                   // afterwards without it.
                   const auto membership = state.index->with([](Database& db) { return notebook_membership(db); });
                   std::filesystem::path app_data;
                   // The app data folder is resolved again on every call, and a failure is
                   // rethrown naming that folder.
                   try {
                       app_data = resolve_app_data_dir();
                   } catch (const AppError& e) {
                       throw AppError::other("Couldn't find the app data folder: " + e.text());
                   }
                   const StorageLocations where{state.notes_dir, state.trash_dir, state.backgrounds_dir(),
                                                state.settings_file, app_data};
                   return storage_usage_to_json(measure_storage(membership, where, *history_objects));
               }});
}

}  // namespace duzarer
