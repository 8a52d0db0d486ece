#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/app_state.h"
#include "core/json.h"
#include "core/sqlite.h"
#include "notes/note.h"

namespace duzarer {

// The argument of save_note. Only the title is required; missing keys take these defaults.
struct NoteInput {
    std::optional<std::string> id;  // null or blank: a new note
    std::string title;
    std::string subject;
    std::vector<std::string> tags;
    std::string kind;
    std::string folder;
    std::string language = "en";
    std::string font = "Inter";
    bool favorite = false;
    bool wrap = false;
    bool preview = false;
    std::string sidebar;
    std::uint64_t cursor = 0;
    std::string body;
};

// Decodes the `input` object of save_note. Unknown keys are ignored and null counts as
// missing; a missing title or a field of the wrong type throws ArgumentError.
NoteInput note_input_from_json(const Json& input);

// The input trimmed when that leaves something; otherwise the stored text unchanged;
// otherwise empty.
std::string resolve_text_field(std::string_view input, const std::optional<std::string>& stored);
// Trims each tag and strips its leading '#' and '$' markers; drops empty tags and tags
// equal to an earlier one under full Unicode case folding.
std::vector<std::string> clean_tags(const std::vector<std::string>& tags);

// The path of the indexed note with this id, if any. The caller holds the index lock.
std::optional<std::string> indexed_note_path(Database& db, const std::string& id);

// A copy of a note file's earlier content that a save kept in the Recycle Bin.
struct KeptCopy {
    std::string bin_id;
    std::string title;  // "<title> (changed outside)"
};

struct SavedNote {
    Note note;
    // Set when the file had been changed by another program since the page got it: that
    // version went to the Recycle Bin as a page of its own before the save replaced it.
    std::optional<KeptCopy> kept_outside_version;
};

// Writes the note, then its index row; a page's notebook is marked as changed.
SavedNote save_note(AppState& state, const NoteInput& input);
// The reply of save_note as JSON text: the Note, and "keptOutsideVersion" ({id, title}) only
// when a copy was kept, so that every other reply is the plain Note. Written without building
// a JSON value: a page's body can be megabytes.
std::string saved_note_json_text(const SavedNote& saved);
// Writes a note that the app changed in fields the page does not hold, given the file's
// text as it was read (see FileVersions::app_rewrote). Throws AppError.
void write_rewritten_note(AppState& state, const std::filesystem::path& path, std::string_view before,
                          const Note& note);
// Reads the indexed note, applies change, writes it back and re-indexes it. updatedAt is
// left alone unless change sets it.
NoteSummary rewrite_note(AppState& state, const std::string& id, const std::function<void(Note&)>& change);
// Sets a notebook's updatedAt; anything that is not a notebook is left alone.
void touch_notebook(AppState& state, const std::string& notebook_id, const std::string& time);
NoteSummary rename_note(AppState& state, const std::string& id, std::string_view title);
// Moves the note to the Recycle Bin (a notebook's pages first, grouped under it) and
// removes it from the index, all under the index lock.
void delete_note(AppState& state, const std::string& id);

}  // namespace duzarer
