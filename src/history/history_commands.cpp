/*
 * Registers the page-history and sync commands in the command table and implements their handlers.
 * Each history handler gets the PageHistory service, which throws when it is absent. It then
 * resolves the note id through the index to a file and its path inside the repository, and reads
 * versions through with_repository. Restoring writes an old version back through save_note, with a
 * record_file_now call before and after, so the text being replaced and the restored text each
 * become a commit. The sync handlers get the SyncService and answer with its status as JSON.
 */
#include "commands/command_table.h"
#include "commands/modules.h"
#include "commands/services.h"
#include "core/app_error.h"
#include "history/change_messages.h"
#include "history/page_history.h"
#include "history/page_versions.h"
#include "history/sync.h"
#include "history/sync_service.h"
#include "notes/note_format.h"
#include "notes/note_ops.h"

namespace duzarer {
namespace {

// Throws instead of returning null, so every handler below can use the reference without checking
// it.
PageHistory& page_history(CommandContext& context) {
    if (!context.services.history) throw AppError::other("Page history isn't available.");
    return *context.services.history;
}

// The page's file, and its path in the history.
struct PageFile {
    std::filesystem::path file;
    std::string path;
};

PageFile page_file(CommandContext& context, PageHistory& history, const std::string& id) {
    // The index is queried under its own lock; an id it doesn't know is reported as not found
    // before the repository is touched.
    const auto indexed = context.state.index->with([&](Database& db) { return indexed_note_path(db, id); });
    if (!indexed) throw AppError::not_found(id);
    const std::filesystem::path file(*indexed);
    // relative_path gives nothing for a file that is not inside the repository's folder, which is
    // the case the error below reports.
    auto path = history.with_repository([&](NotesRepository& repository) { return repository.relative_path(file); });
    if (!path) throw AppError::other("This page is outside the notes folder, so it has no history.");
    return {file, std::move(*path)};
}

PageVersionText find_version(PageHistory& history, const PageFile& page, const std::string& version) {
    git_oid ignored;
    // The version must parse as a git object id before any lookup; the parsed oid is discarded and
    // the text itself is passed on.
    if (!git::parse_oid(version, ignored)) throw AppError::validation("Invalid page version.");
    auto found = history.with_repository(
        [&](NotesRepository& repository) { return read_page_version(repository, page.path, version); });
    // A well-formed id that names no version of this page's path ends up here.
    if (!found) throw AppError::other("This version isn't in the page's history.");
    return std::move(*found);
}

Json list_page_history_command(CommandContext& context, const Args& args) {
    PageHistory& history = page_history(context);
    const PageFile page = page_file(context, history, args.text("id"));
    // Entries keep the order list_page_versions gives them, each flattened to version, at, size
    // and summary.
    const auto versions =
        history.with_repository([&](NotesRepository& repository) { return list_page_versions(repository, page.path); });
    Json list = Json::array();
    for (const auto& version : versions) {
        Json item = Json::object();
        item["version"] = version.version;
        item["at"] = version.at;
        item["size"] = version.size;
        item["summary"] = version.summary;
        list.push_back(std::move(item));
    }
    return list;
}

Json get_page_version_command(CommandContext& context, const Args& args) {
    PageHistory& history = page_history(context);
    const PageFile page = page_file(context, history, args.text("id"));
    const PageVersionText found = find_version(history, page, args.text("version"));
    // The old text is parsed with the page's current file, so the returned note carries the path
    // it has now.
    return note_to_json(parse_note(found.text, page.file));
}

// Saves the version as the page: what the page says now is recorded first, and the restore
// becomes a version of its own, so that nothing is lost either way.
Reply restore_page_version_command(CommandContext& context, const Args& args) {
    PageHistory& history = page_history(context);
    const std::string id = args.text("id");
    const PageFile page = page_file(context, history, id);
    const PageVersionText found = find_version(history, page, args.text("version"));
    const Note old = parse_note(found.text, page.file);

    // Pinned state, position, last_page and the created and updated times of the old version are
    // not copied into the input.
    NoteInput input;
    input.id = id;
    input.title = old.meta.title;
    input.subject = old.meta.subject;
    input.tags = old.meta.tags;
    input.kind = old.meta.kind;
    input.folder = old.meta.folder;
    input.language = old.meta.language;
    input.font = old.meta.font;
    input.favorite = old.meta.favorite;
    input.wrap = old.meta.wrap;
    input.preview = old.meta.preview;
    input.sidebar = old.meta.sidebar;
    input.cursor = old.meta.cursor;
    input.body = old.body;

    // Recording the current file first, with no message, puts the text about to be overwritten
    // into the history even while its edits were still waiting in the queue; record_file_now also
    // removes that queued entry.
    history.record_file_now(page.file);
    const SavedNote saved = save_note(context.state, input);
    // The second commit records the file the save reports, labelled with the restored version's
    // time instead of a generated description.
    history.record_file_now(saved.note.path, describe_version_restore(found.version.at));
    return Reply::json_text(saved_note_json_text(saved));
}

SyncService& sync_service(CommandContext& context) {
    // The message ties the missing sync service to the page history being off.
    if (!context.services.sync) throw AppError::other("Sync isn't available, because the page history is off.");
    return *context.services.sync;
}

Json get_sync_status_command(CommandContext& context, const Args&) { return sync_service(context).describe(); }

Json sync_now_command(CommandContext& context, const Args&) {
    return sync_status_to_json(sync_service(context).sync_now());
}

// Keeps the password for the remote (an empty one forgets it) and answers with the status.
Json set_sync_password_command(CommandContext& context, const Args& args) {
    SyncService& sync = sync_service(context);
    const std::string remote = args.text("remote");
    // The remote is validated first, so a bad remote throws and no password is stored.
    validate_remote(remote);
    sync.credentials().set_password(remote, args.text("password"));
    return sync.describe();
}

}  // namespace

// Only restore_page_version is registered as Blocking; it is also the only handler here that
// writes a page. Each argument list names the text arguments its handler reads through args.text.
void register_history_commands(CommandTable& table) {
    table.add({"get_sync_status", Mode::Async, {}, get_sync_status_command});
    table.add({"sync_now", Mode::Async, {}, sync_now_command});
    table.add({"set_sync_password",
               Mode::Async,
               {{"remote", ArgType::Text}, {"password", ArgType::Text}},
               set_sync_password_command});
    table.add({"list_page_history", Mode::Async, {{"id", ArgType::Text}}, list_page_history_command});
    table.add({"get_page_version",
               Mode::Async,
               {{"id", ArgType::Text}, {"version", ArgType::Text}},
               get_page_version_command});
    table.add({"restore_page_version",
               Mode::Blocking,
               {{"id", ArgType::Text}, {"version", ArgType::Text}},
               restore_page_version_command});
}

}  // namespace duzarer
