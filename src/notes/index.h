#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

#include "core/sqlite.h"
#include "notes/note.h"

namespace duzarer {

// Opens (creating) the index database and brings its schema up to date. Throws AppError::db.
Database open_index(const std::filesystem::path& path);
// Writes the note's row and tag rows; runs in the caller's transaction, if any.
void upsert_note(Database& db, const Note& note);
void remove_note_from_index(Database& db, const std::string& id);
// Replaces every row with the notes read from the folder, in one transaction, taking the
// files that note_file_rules.h describes (one file per id). Names the skipped files on err
// (standard error by default). Returns the number of notes indexed. On failure the
// previous rows stay.
std::size_t rebuild_index(Database& db, const std::filesystem::path& notes_dir);
std::size_t rebuild_index(Database& db, const std::filesystem::path& notes_dir, std::ostream& err);

struct IndexScanReport {
    std::size_t indexed = 0;     // the number rebuild_index returns
    bool full = false;           // the whole folder was read: a full rebuild
    std::size_t files_read = 0;  // note files read and parsed
};
// Brings the index kept from the last start up to date with the folder, reading only the
// files whose size, times or inode changed, and names the skipped files on err exactly as
// rebuild_index does: the rows and the lines are what a full rebuild gives. Falls back to
// a full rebuild when the kept index can't be trusted (another layout, another folder, a
// scan that never finished, a clock set back).
IndexScanReport refresh_index(Database& db, const std::filesystem::path& notes_dir, std::ostream& err);
// RFC 3339 date-times become YYYY-MM-DDTHH:MM:SSZ in UTC; anything else is returned unchanged.
std::string normalize_timestamp(const std::string& text);

// The column list every summary query reads, in this order.
inline constexpr const char* kSummaryColumns =
    "id, path, title, subject, tags_json, language, font, favorite, created_at, updated_at, kind, folder, pinned, "
    "position";
// The tags of a tags_json text; text that does not decode gives no tags.
std::vector<std::string> decode_tags(const std::string& text);

// The number of notes the index holds, read from the small id index.
std::size_t count_notes(Database& db);
// Reads a NoteSummary from a row whose first columns are kSummaryColumns.
NoteSummary read_summary(const Statement& row);

}  // namespace duzarer
