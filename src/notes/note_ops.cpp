/*
 * Carries a note from a save command's JSON to its file and index row, and renames or deletes
 * notes in place. save_note merges the request with whatever note the file already holds and keeps
 * a copy in the Recycle Bin when page_versions reports the file as changed outside. It then writes
 * the file atomically and updates the index and the notebook's updated time. Renames go through
 * rewrite_note, which finds the file through the index, changes the parsed note and writes it
 * back. delete_note moves a notebook's pages and then its own file to the bin within one index
 * batch.
 */
#include "notes/note_ops.h"

#include <algorithm>
#include <unordered_set>

#include "commands/args.h"
#include "core/app_error.h"
#include "core/files.h"
#include "core/ids.h"
#include "core/json_text.h"
#include "core/unicode.h"
#include "notes/index.h"
#include "notes/index_batch.h"
#include "notes/note_format.h"
#include "notes/organisation.h"
#include "trash/trash.h"

namespace duzarer {
namespace fs = std::filesystem;
namespace {

[[noreturn]] void refuse_field(const std::string& key, const char* expected) {
    throw ArgumentError{"The field '" + key + "' of the argument 'input' of the command save_note must be " + expected +
                        "."};
}

// The field's value when present and not null.
const Json* field(const Json& input, const std::string& key) {
    const auto it = input.find(key);
    // A null value counts as absent, so the field keeps its NoteInput default.
    return it == input.end() || it->is_null() ? nullptr : &*it;
}

void read_text(const Json& input, const std::string& key, std::string& out) {
    if (const Json* value = field(input, key)) {
        if (!value->is_string()) refuse_field(key, "a text");
        out = value->get<std::string>();
    }
}

void read_flag(const Json& input, const std::string& key, bool& out) {
    if (const Json* value = field(input, key)) {
        if (!value->is_boolean()) refuse_field(key, "true or false");
        out = value->get<bool>();
    }
}

NoteSummary summary_from_index(Database& db, const std::string& id) {
    Statement& select = db.cached(std::string("SELECT ") + kSummaryColumns + " FROM notes WHERE id = ?1");
    select.bind(1, id);
    if (!select.step()) throw AppError::not_found(id);
    NoteSummary summary = read_summary(select);
    select.reset();  // ends the read, so no snapshot is held until the next use
    return summary;
}

void create_folder(const fs::path& folder) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) throw AppError::io(ec);
}

// A note file as it is on disk before a save: its bytes when it can be read, and the note
// when they also parse. A file that cannot be read or parsed counts as no stored note.
struct StoredFile {
    std::optional<std::string> bytes;
    std::optional<Note> note;
};

// A missing or unreadable file leaves both parts empty. Invalid UTF-8 keeps the bytes but gives no
// note, so the save still compares those bytes and can keep them.
StoredFile read_stored_file(const fs::path& path) {
    StoredFile stored;
    try {
        stored.bytes = read_file(path);
    } catch (const AppError&) {
        return stored;  // missing or unreadable
    }
    if (!is_valid_utf8(*stored.bytes)) return stored;
    try {
        stored.note = parse_note(*stored.bytes, path);
    } catch (const AppError&) {
        // A broken file is overwritten like a missing one; its bytes are still compared.
    }
    return stored;
}

constexpr std::string_view kChangedOutside = " (changed outside)";

// Keeps what another program made of the file in the Recycle Bin, as a page of its own: a
// copy with a fresh id that restores beside the note instead of over it.
KeptCopy keep_outside_version(AppState& state, const StoredFile& stored, const std::string& fallback_title,
                              const std::string& now) {
    Frontmatter meta;
    std::string body;
    if (stored.note) {
        meta = stored.note->meta;
        body = stored.note->body;
    } else {
        // Text that no longer reads as a note is kept whole as the copy's body.
        meta.title = fallback_title;
        // Here the new title is used: when a save titled "Plan" meets a file that does not parse,
        // the copy is titled "Plan (changed outside)" and its body is the old bytes made valid
        // UTF-8.
        body = to_valid_utf8(*stored.bytes);
    }
    meta.id = new_note_id();
    meta.title += kChangedOutside;
    meta.kind.clear();  // a page, even where the file was a notebook's
    // Pinning, position and the last page belong to the original, so they are cleared on the copy.
    meta.pinned = false;
    meta.position = 0;
    meta.last_page.clear();
    meta.updated_at = now;
    if (meta.created_at.empty()) meta.created_at = now;
    return {put_note_copy_in_trash(state.trash_dir, meta, body, now), meta.title};
}

}  // namespace

NoteInput note_input_from_json(const Json& input) {
    NoteInput out;
    const Json* title = field(input, "title");
    // A missing or null title is refused here with its own message; validate_title later refuses a
    // blank one.
    if (!title) throw ArgumentError{"The argument 'input' of the command save_note is missing the field 'title'."};
    read_text(input, "title", out.title);
    if (const Json* id = field(input, "id")) {
        if (!id->is_string()) refuse_field("id", "a text or null");
        out.id = id->get<std::string>();
    }
    read_text(input, "subject", out.subject);
    if (const Json* tags = field(input, "tags")) {
        if (!tags->is_array()) refuse_field("tags", "a list of texts");
        for (const auto& tag : *tags) {
            if (!tag.is_string()) refuse_field("tags", "a list of texts");
            out.tags.push_back(tag.get<std::string>());
        }
    }
    read_text(input, "kind", out.kind);
    read_text(input, "folder", out.folder);
    read_text(input, "language", out.language);
    read_text(input, "font", out.font);
    read_flag(input, "favorite", out.favorite);
    read_flag(input, "wrap", out.wrap);
    read_flag(input, "preview", out.preview);
    read_text(input, "sidebar", out.sidebar);
    if (const Json* cursor = field(input, "cursor")) {
        // Negative integers and numbers with a fraction are refused, so the get<std::uint64_t>
        // below only receives a value that fits.
        const bool fits =
            cursor->is_number_unsigned() || (cursor->is_number_integer() && cursor->get<std::int64_t>() >= 0);
        if (!fits) refuse_field("cursor", "a whole number of zero or more");
        out.cursor = cursor->get<std::uint64_t>();
    }
    read_text(input, "body", out.body);
    return out;
}

// Blank input falls back to the stored value. For example, "  " with a stored "x" gives "x", " y "
// gives "y", and blank input with no stored note gives empty text.
std::string resolve_text_field(std::string_view input, const std::optional<std::string>& stored) {
    const std::string_view trimmed = trim(input);
    if (!trimmed.empty()) return std::string(trimmed);
    return stored.value_or(std::string());
}

// Trims each tag, strips leading # and $ marks, drops empty tags and keeps the first spelling of
// each case-folded tag: {" #Work ", "work", "$$", "# Home"} gives {"Work", "Home"}.
std::vector<std::string> clean_tags(const std::vector<std::string>& tags) {
    std::vector<std::string> kept;
    std::unordered_set<std::string> kept_folded;
    for (const auto& tag : tags) {
        std::string_view text = trim(tag);
        while (!text.empty() && (text.front() == '#' || text.front() == '$')) text.remove_prefix(1);
        text = trim(text);
        if (text.empty()) continue;
        if (!kept_folded.insert(case_fold(text)).second) continue;
        kept.emplace_back(text);
    }
    return kept;
}

std::optional<std::string> indexed_note_path(Database& db, const std::string& id) {
    Statement& select = db.cached("SELECT path FROM notes WHERE id = ?1");
    select.bind(1, id);
    if (!select.step()) return std::nullopt;
    std::string path = select.text(0);
    select.reset();  // ends the read, so no snapshot is held until the next use
    return path;
}

SavedNote save_note(AppState& state, const NoteInput& input) {
    const std::string title = validate_title(input.title);
    const std::string now = now_timestamp();

    std::string id;
    StoredFile stored_file;
    // A blank id counts as none: the note gets a fresh id and there is no stored file to merge.
    if (input.id && !is_blank(*input.id)) {
        id = *input.id;
        check_id_for_file_name(id);
        stored_file = read_stored_file(note_file_path(state.notes_dir, id));
    } else {
        id = new_note_id();
    }
    const std::optional<Note>& stored = stored_file.note;
    // Returns one text field of the stored header, or nothing when there is no stored note, so
    // resolve_text_field can fall back to it.
    auto stored_text = [&](std::string Frontmatter::*member) -> std::optional<std::string> {
        if (!stored) return std::nullopt;
        return stored->meta.*member;
    };

    Frontmatter meta;
    meta.id = id;
    meta.title = title;
    // A stored creation time survives every save; a blank or missing one is replaced by now.
    const std::string stored_created = stored ? std::string(trim(stored->meta.created_at)) : std::string();
    meta.created_at = stored_created.empty() ? now : stored_created;
    meta.updated_at = now;
    meta.kind = resolve_text_field(input.kind, stored_text(&Frontmatter::kind));
    // A notebook is given no folder, whatever the input or the stored file says.
    if (!meta.is_notebook()) meta.folder = resolve_text_field(input.folder, stored_text(&Frontmatter::folder));
    // Pinning, position and last page are not part of the request. A save carries them over from
    // the stored file, and a new note starts with the defaults.
    if (stored) {
        meta.pinned = stored->meta.pinned;
        meta.position = stored->meta.position;
        meta.last_page = stored->meta.last_page;
    }
    // Pages take their grouping from their notebook; notebooks have no tags of their own.
    if (meta.folder.empty()) meta.subject = std::string(trim(input.subject));
    if (meta.folder.empty() && !meta.is_notebook()) meta.tags = clean_tags(input.tags);
    meta.language = input.language;
    meta.font = input.font;
    meta.sidebar = input.sidebar;
    meta.favorite = input.favorite;
    meta.wrap = input.wrap;
    meta.preview = input.preview;
    meta.cursor = input.cursor;

    Note note;
    note.meta = std::move(meta);
    // A notebook's body is dropped, so its file holds only a header.
    if (!note.meta.is_notebook()) note.body = input.body;

    create_folder(state.notes_dir);
    const fs::path path = note_file_path(state.notes_dir, id);
    SavedNote saved;
    // The outside version is kept before the file is overwritten, so if keeping it fails, the save
    // stops with the old bytes still in place.
    if (stored_file.bytes && state.page_versions.changed_outside(path, *stored_file.bytes))
        saved.kept_outside_version = keep_outside_version(state, stored_file, title, now);
    const std::string text = render_note(note.meta, note.body);
    write_file_atomically(path, text);
    state.page_versions.page_holds(path, text);
    state.note_changed(path, NoteChange::Saved);
    note.path = path_to_text(path);

    // The index row is updated only after the file is written, so a failed write leaves the row as
    // it was.
    state.index->with([&](Database& db) { upsert_note(db, note); });

    if (!note.meta.folder.empty()) {
        try {
            touch_notebook(state, note.meta.folder, now);
        } catch (const AppError&) {
            // The page is saved; a notebook that cannot be marked only shows an older time.
        }
    }
    saved.note = std::move(note);
    return saved;
}

std::string saved_note_json_text(const SavedNote& saved) {
    std::string out;
    out.reserve(saved.note.body.size() + 1024);
    append_note_json(out, saved.note);
    if (const auto& kept = saved.kept_outside_version) {
        // The kept copy's object is spliced in and the brace put back, giving
        // {...,"keptOutsideVersion":{"id":...,"title":...}}; this relies on append_note_json
        // ending with that brace.
        out.pop_back();  // the note's closing brace
        out += ",\"keptOutsideVersion\":{\"id\":";
        append_json_string(out, kept->bin_id);
        out += ",\"title\":";
        append_json_string(out, kept->title);
        out += "}}";
    }
    return out;
}

void write_rewritten_note(AppState& state, const fs::path& path, std::string_view before, const Note& note) {
    const std::string after = render_note(note.meta, note.body);
    write_file_atomically(path, after);
    state.own_writes.wrote(path);
    state.page_versions.app_rewrote(path, before, after);
}

NoteSummary rewrite_note(AppState& state, const std::string& id, const std::function<void(Note&)>& change) {
    // The file is found through the index rather than built from the id, so a note whose file name
    // differs from its id is still rewritten in place.
    const auto path = state.index->with([&](Database& db) { return indexed_note_path(db, id); });
    if (!path) throw AppError::not_found(id);
    std::string before;
    Note note = read_note_file(*path, before);
    change(note);
    write_rewritten_note(state, *path, before, note);
    // The row is upserted and read back in one index call, so the summary returned is the one just
    // written.
    return state.index->with([&](Database& db) {
        upsert_note(db, note);
        return summary_from_index(db, note.meta.id);
    });
}

void touch_notebook(AppState& state, const std::string& notebook_id, const std::string& time) {
    // A folder value that could not name a file in the notes folder names no notebook.
    if (!is_plain_file_name(notebook_id)) return;
    state.index->with([&](Database& db) {
        const fs::path path = note_file_path(state.notes_dir, notebook_id);
        std::string before;
        auto notebook = load_note_if_present(path, before);
        // A missing file, one that does not parse or one that is not a notebook is left alone
        // without an error.
        if (!notebook || !notebook->meta.is_notebook()) return;
        notebook->meta.updated_at = time;
        write_rewritten_note(state, path, before, *notebook);
        upsert_note(db, *notebook);
    });
}

NoteSummary rename_note(AppState& state, const std::string& id, std::string_view title) {
    const std::string trimmed = validate_title(title);
    return rewrite_note(state, id, [&](Note& note) { note.meta.title = trimmed; });
}

void delete_note(AppState& state, const std::string& id) {
    state.index->with([&](Database& db) {
        const std::string deleted_at = now_timestamp();
        fs::path path;
        // An indexed note's recorded path is used; otherwise the id is checked and its default
        // file name is tried.
        if (auto indexed = indexed_note_path(db, id)) {
            path = *indexed;
        } else {
            check_id_for_file_name(id);
            path = note_file_path(state.notes_dir, id);
        }
        // All index removals happen in one batch, which is committed only after every file has
        // moved.
        IndexBatch batch(db);
        // The pages are grouped under the bin id the notebook's file is about to take.
        TrashReservation notebook(state.trash_dir, path, "", deleted_at);
        // For a notebook, every listed page moves first, so the pages are in the bin before the
        // notebook they are grouped under.
        for (const auto& page : list_notebook_pages(db, id)) {
            state.note_changed(page.path, NoteChange::Deleting);
            move_note_to_trash(state.trash_dir, page.path, notebook.bin_id(), deleted_at);
            remove_note_from_index(db, page.id);
        }
        state.note_changed(path, NoteChange::Deleting);
        notebook.move_in();
        remove_note_from_index(db, id);
        batch.commit();
    });
}

}  // namespace duzarer
