#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "core/sqlite.h"
#include "notes/note.h"

namespace duzarer {

// The Recycle Bin is the `trash` folder of the data folder:
//   trash/{id}.md           a deleted note, moved unchanged from notes/{id}.md
//   trash/{id}.json         its tombstone
//   trash/{id}~2.md, ...    a later note deleted from notes/{id}.md while the first is
//                           still in the bin; its tombstone names the file it came from
//   trash/assets/{file}     a deleted asset, renamed to "asset-{uuid}.{ext}"
//   trash/assets/{id}.json  its tombstone
// A note's bin id is its file's stem; an asset's bin id begins "asset-".

// How long an item stays in the bin: 30 days.
inline constexpr std::int64_t kTrashRetentionSeconds = 2'592'000;

struct Tombstone {
    std::string deleted_at;  // deletedAt: YYYY-MM-DDTHH:MM:SSZ
    std::string group;       // a page deleted with its notebook: the notebook's bin id
    std::string original;    // assets: the reference it had, "assets/..."
    std::string file;        // assets: its file name inside trash/assets
    std::string name = {};   // a note whose bin id is not its file's stem: that stem
};

// One compact JSON object, keys deletedAt, group, original, file in that order, then name
// when it is not empty.
std::string tombstone_to_json(const Tombstone& tombstone);
// Missing keys read as empty, other keys are ignored; anything but an object of
// strings gives nothing.
std::optional<Tombstone> parse_tombstone(std::string_view text);

// An item as the bin listing shows it.
struct TrashEntry {
    std::string id;
    std::string title;
    std::string subject;
    std::string kind;  // "folder", "" for a page, "asset"
    std::string deleted_at;
    std::string expires_at;
    std::uint64_t size = 0;
    std::uint64_t page_count = 0;
    std::string original;
    std::string file;  // assets: absolute path of the file in the bin
};
Json trash_entry_to_json(const TrashEntry& entry);

struct TrashPreview {
    std::string title;
    std::string body;  // at most 4000 characters
    bool truncated = false;
};

// Throws AppError::validation "Invalid Recycle Bin item." for an id that is empty, begins
// with a dot, or holds a control character or one of  " * / : < > ? \ |
void validate_trash_id(std::string_view id);
bool is_valid_trash_id(std::string_view id);
// Backslashes become slashes; the result must begin "assets/" and hold no ':', no ".."
// component and no control character. Otherwise AppError::validation "Invalid file path.".
std::string validate_asset_path(std::string_view rel);
bool is_asset_trash_id(std::string_view id);

// deletedAt plus 30 days in the same form; empty when deletedAt is not an RFC 3339 time.
std::string expires_at(std::string_view deleted_at);

// Moves a note file into the bin with its tombstone and returns its bin id (empty for a
// path without a stem, which is not moved). The bin id is the file's stem, unless an item
// of that id is in the bin already: nothing in the bin is ever replaced, the later note
// takes the stem followed by "~2", "~3" and so on. A note file that is already gone is not
// an error.
std::string move_note_to_trash(const std::filesystem::path& trash_dir, const std::filesystem::path& note_path,
                               const std::string& group, const std::string& deleted_at);
// A bin id taken for a note file before the file moves, for a notebook whose pages are
// grouped under the id it will have. The tombstone is written at once; it is removed again
// unless move_in() moves the file there.
class TrashReservation {
public:
    TrashReservation(std::filesystem::path trash_dir, std::filesystem::path note_path, const std::string& group,
                     const std::string& deleted_at);
    ~TrashReservation();
    TrashReservation(const TrashReservation&) = delete;
    TrashReservation& operator=(const TrashReservation&) = delete;

    // Empty for a path without a stem, which is never moved.
    const std::string& bin_id() const { return bin_id_; }
    // Moves the note file in. A note file that is already gone is not an error.
    void move_in();
    // Writes this text into the bin as the note file instead. Throws AppError::io.
    void write_in(std::string_view text);

private:
    std::filesystem::path trash_dir_;
    std::filesystem::path note_path_;
    std::string bin_id_;
    bool moved_ = false;
};

// Puts a note that has no file in the notes folder into the bin, under its id: a copy the
// app keeps for the user. Returns its bin id.
std::string put_note_copy_in_trash(const std::filesystem::path& trash_dir, const Frontmatter& meta,
                                   std::string_view body, const std::string& deleted_at);

// Moves notes/{rel} into trash/assets under a fresh "asset-" id. A reference that names
// no file does nothing; an invalid one gives "Invalid file path.".
void move_asset_to_trash(const std::filesystem::path& notes_dir, const std::filesystem::path& trash_dir,
                         std::string_view rel, const std::string& deleted_at);

// Every visible item, newest first: notebooks carry their pages, assets are listed too.
std::vector<TrashEntry> list_trash(const std::filesystem::path& trash_dir);
TrashPreview preview_trash_item(const std::filesystem::path& trash_dir, std::string_view id);

// The file a note in the bin goes back to: the one it came from.
std::filesystem::path restored_note_path(const std::filesystem::path& notes_dir, const std::filesystem::path& trash_dir,
                                         const std::string& id);
// Moves a note and the pages grouped under it back to the notes folder, each under the
// file name it had there, and indexes them.
// The caller holds the index lock for the whole call. Returns the number of files moved;
// moved, when given, receives their paths in the notes folder.
std::size_t restore_trashed_note(Database& db, const std::filesystem::path& notes_dir,
                                 const std::filesystem::path& trash_dir, std::string_view id,
                                 std::vector<std::filesystem::path>* moved = nullptr);
// Moves an asset back to the reference it had. Returns 1.
std::size_t restore_trashed_asset(const std::filesystem::path& notes_dir, const std::filesystem::path& trash_dir,
                                  std::string_view id);

// Deletes one item for good (a notebook with its pages). Returns the number of note or
// asset files removed.
std::size_t delete_trash_entry(const std::filesystem::path& trash_dir, std::string_view id);
// Deletes every item. Returns the number of items.
std::size_t empty_trash(const std::filesystem::path& trash_dir);
// Deletes the items deleted more than 30 days before now. Never fails; returns the
// number of files removed.
std::size_t purge_expired_trash(const std::filesystem::path& trash_dir, std::chrono::system_clock::time_point now);

}  // namespace duzarer
