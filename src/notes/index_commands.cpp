/*
 * Registers the note index commands and their handlers. Each handler reads its arguments, then
 * does its database work inside ctx.state.index->with, which hands it the Database and returns
 * what the lambda returns. Listing and search reply with query_notes_json's text; the others reply
 * with Json values. get_note is the one handler that also reads the disk: it reads the note file
 * after the index gives its path.
 */
#include <optional>

#include "commands/command_table.h"
#include "commands/modules.h"
#include "core/app_error.h"
#include "notes/index.h"
#include "notes/note_format.h"
#include "notes/query.h"
#include "notes/text_search.h"

namespace duzarer {
namespace {

Reply summaries_reply(CommandContext& ctx, const std::string& text, const std::vector<std::string>& tags,
                      const std::vector<std::string>& subjects) {
    return Reply::json_text(
        ctx.state.index->with([&](Database& db) { return query_notes_json(db, text, tags, subjects); }));
}

Reply list_notes(CommandContext& ctx, const Args&) { return summaries_reply(ctx, "", {}, {}); }

Reply search_notes(CommandContext& ctx, const Args& args) {
    return summaries_reply(ctx, args.text("text"), args.text_list("tags"), args.text_list("subjects"));
}

// The limit of a text search: missing or null for the default, else a whole number in range.
std::size_t text_search_limit(const Args& args) {
    // Worked cases: a null limit gives the default, 5 gives 5, and 0, 2.5 or a string fall through
    // to the validation error.
    const Json& limit = args.json("limit");
    if (limit.is_null()) return kDefaultTextSearchLimit;
    if (limit.is_number_integer()) {
        const auto value = limit.get<std::int64_t>();
        if (value >= 1 && value <= static_cast<std::int64_t>(kMaxTextSearchLimit))
            return static_cast<std::size_t>(value);
    }
    throw AppError::validation("The limit must be a whole number from 1 to " + std::to_string(kMaxTextSearchLimit) +
                               ".");
}

Json search_text_command(CommandContext& ctx, const Args& args) {
    const std::string query = args.text("query");
    const std::size_t limit = text_search_limit(args);
    return ctx.state.index->with([&](Database& db) { return search_text(db, query, limit); });
}

Json get_subjects(CommandContext& ctx, const Args&) {
    return ctx.state.index->with([](Database& db) {
        // Blank subjects are left out, and each other subject comes back once, ordered without
        // regard to case.
        Statement& s = db.cached(R"(SELECT DISTINCT subject FROM notes
         WHERE subject <> ''
         ORDER BY subject COLLATE NOCASE)");
        Json subjects = Json::array();
        while (s.step()) subjects.push_back(s.text(0));
        // The statement is cached on the connection, so it is reset here before the next call
        // reuses it.
        s.reset();
        return subjects;
    });
}

Json get_note(CommandContext& ctx, const Args& args) {
    const std::string id = args.text("id");
    // Only the path lookup runs under with; the note file is read afterwards, outside it. When no
    // row matches, found stays empty and the id is reported as not found.
    const std::optional<std::string> path = ctx.state.index->with([&](Database& db) -> std::optional<std::string> {
        Statement& s = db.cached("SELECT path FROM notes WHERE id = ?1");
        s.bind(1, id);
        std::optional<std::string> found;
        if (s.step()) found = s.text(0);
        s.reset();
        return found;
    });
    if (!path) throw AppError::not_found(id);
    std::string text;
    Json note = note_to_json(read_note_file(*path, text));
    // Passes the path and the exact text just read to page_versions.
    ctx.state.page_versions.page_holds(*path, text);
    return note;
}

Json rebuild_index_command(CommandContext& ctx, const Args&) {
    // The folder path is copied out of ctx.state before the lambda runs.
    const std::filesystem::path notes_dir = ctx.state.notes_dir;
    // The reply is rebuild_index's count of indexed notes; the overload used names skipped files
    // on standard error.
    return ctx.state.index->with([&](Database& db) { return Json(rebuild_index(db, notes_dir)); });
}

}  // namespace

void register_index_commands(CommandTable& table) {
    table.add({"list_notes", Mode::Blocking, {}, list_notes});
    table.add({"search_notes",
               Mode::Blocking,
               {{"text", ArgType::Text}, {"tags", ArgType::TextList}, {"subjects", ArgType::TextList}},
               search_notes});
    // The limit is declared as Any, so text_search_limit checks its type and range itself and
    // gives one error message for both.
    table.add(
        {"search_text", Mode::Blocking, {{"query", ArgType::Text}, {"limit", ArgType::Any}}, search_text_command});
    table.add({"get_subjects", Mode::Blocking, {}, get_subjects});
    table.add({"get_note", Mode::Blocking, {{"id", ArgType::Text}}, get_note});
    table.add({"rebuild_index_command", Mode::Blocking, {}, rebuild_index_command});
}

}  // namespace duzarer
