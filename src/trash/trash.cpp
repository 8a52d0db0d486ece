/*
 * Manages a recycle bin folder of deleted notes and assets, each described by a small JSON
 * tombstone. A note lies directly in the trash folder as <id>.md, and beside it <id>.json records
 * the deletion time, the id of the item it went to the bin with (group) and, for suffixed ids, the
 * original stem. An asset lies in trash/assets as a renamed file, together with asset-<uuid>.json
 * naming that file and its original relative path. Deleting a note goes through TrashReservation,
 * which claims a bin id by creating its tombstone before the note is moved or written in. Listing,
 * preview, restore, permanent deletion, emptying and expiry purging all find items again by
 * scanning these folders, so the file layout is the only state they share.
 */
#include "trash/trash.h"

#include <sys/stat.h>

#include <algorithm>
#include <unordered_map>

#include "core/app_error.h"
#include "core/files.h"
#include "core/ids.h"
#include "core/new_file.h"
#include "core/random.h"
#include "core/unicode.h"
#include "notes/index.h"
#include "notes/index_batch.h"
#include "notes/note_format.h"
#include "trash/bin_time.h"

namespace duzarer {
namespace fs = std::filesystem;
namespace {

// Upper bound, in Unicode scalar values, on the body shown in a preview; longer bodies are cut and
// flagged as truncated.
constexpr std::size_t kPreviewCharacters = 4000;

// A note in the bin is the file <id>.md, and its tombstone is <id>.json beside it in the same
// folder.
fs::path note_in_bin(const fs::path& trash_dir, std::string_view id) { return trash_dir / (std::string(id) + ".md"); }
fs::path note_tombstone(const fs::path& trash_dir, std::string_view id) {
    return trash_dir / (std::string(id) + ".json");
}
// Asset files and their tombstones live one level down, in trash/assets.
fs::path asset_bin(const fs::path& trash_dir) { return trash_dir / "assets"; }

bool is_regular_file_here(const fs::path& path) {
    std::error_code ec;
    // symlink_status does not follow links, so a link to a regular file does not count. When the
    // status cannot be read, the answer is false.
    return fs::is_regular_file(fs::symlink_status(path, ec));
}

// Anything at all at path, a dangling link included. When the system cannot tell,
// the answer is yes: restores must never replace a file.
bool something_exists(const fs::path& path) {
    std::error_code ec;
    const auto status = fs::symlink_status(path, ec);
    // Only 'no such file' means absent; any other error, such as a denied permission, counts as
    // present.
    if (ec && ec != std::errc::no_such_file_or_directory) return true;
    return fs::exists(status);
}

// A file that is already gone is not an error.
void remove_if_present(const fs::path& path) {
    std::error_code ec;
    fs::remove(path, ec);
    if (ec && ec != std::errc::no_such_file_or_directory) throw AppError::io(ec);
}

void remove_quietly(const fs::path& path) {
    std::error_code ignored;
    // Used only for cleanup once the outcome is already decided, so a failure here is ignored.
    fs::remove(path, ignored);
}

void create_folder(const fs::path& folder) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    // create_directories reports no error when the folder already exists, so this is safe to call
    // before every write.
    if (ec) throw AppError::io(ec);
}

std::uint64_t file_size_or_zero(const fs::path& path) {
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    // A missing or unreadable file counts as size 0 instead of failing the whole listing.
    return ec ? 0 : size;
}

// The regular files directly inside folder; links and sub-folders are skipped, and a
// folder that cannot be listed has none.
std::vector<fs::path> regular_files_in(const fs::path& folder) {
    std::vector<fs::path> files;
    std::error_code ec;
    // An error on opening the folder or on advancing ends the loop, and the files collected so far
    // are kept.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code status_ec;
        // The status error of a single entry is ignored; such an entry is not regular and is
        // skipped.
        if (fs::is_regular_file(it->symlink_status(status_ec))) files.push_back(it->path());
    }
    return files;
}

// Stems of the files with the given extension. Names that are not UTF-8 cannot be
// named by the page and are left out.
std::vector<std::string> stems_with_extension(const fs::path& folder, std::string_view extension) {
    std::vector<std::string> stems;
    for (const auto& file : regular_files_in(folder)) {
        // extension() includes the dot, so callers pass '.md' or '.json'. A name such as 'a.b.md'
        // gives the stem 'a.b'.
        if (file.extension() != extension) continue;
        std::string stem = file.stem().string();
        if (is_valid_utf8(stem)) stems.push_back(std::move(stem));
    }
    return stems;
}

std::vector<std::string> list_trash_note_ids(const fs::path& trash_dir) {
    // Every .md file directly in the trash folder is a trashed note, and its stem is the bin id.
    return stems_with_extension(trash_dir, ".md");
}

Tombstone read_tombstone(const fs::path& trash_dir, std::string_view id) {
    try {
        // A missing, unreadable or malformed tombstone yields an empty Tombstone, so callers see
        // blank deleted_at, group and name instead of an error.
        return parse_tombstone(read_file(note_tombstone(trash_dir, id))).value_or(Tombstone{});
    } catch (const AppError&) {
        return {};
    }
}

// The tombstone's time, or else the note file's modification time, or else nothing.
std::string effective_deleted_at(const fs::path& trash_dir, std::string_view id, const Tombstone& tombstone) {
    if (!tombstone.deleted_at.empty()) return tombstone.deleted_at;
    struct stat info {};
    // If stat fails the time is empty. Such a note shows no expiry and is never purged, because an
    // empty time does not parse.
    if (::stat(note_in_bin(trash_dir, id).c_str(), &info) != 0) return {};
    return format_utc(UtcSeconds{std::chrono::seconds{info.st_mtime}});
}

struct TrashedAsset {
    std::string id;
    Tombstone tombstone;
};

// Assets whose tombstone reads and whose file is still there. A tombstone naming
// anything but a plain file name inside trash/assets is not trusted.
std::vector<TrashedAsset> list_trashed_assets(const fs::path& trash_dir) {
    std::vector<TrashedAsset> assets;
    const auto folder = asset_bin(trash_dir);
    // Asset ids come from the tombstone names, not from the stored files.
    for (auto& id : stems_with_extension(folder, ".json")) {
        std::optional<Tombstone> tombstone;
        try {
            tombstone = parse_tombstone(read_file(folder / (id + ".json")));
        } catch (const AppError&) {
            continue;
        }
        if (!tombstone || !is_plain_file_name(tombstone->file)) continue;
        // An asset whose file has vanished is left out, although its tombstone stays on disk.
        if (!is_regular_file_here(folder / tombstone->file)) continue;
        assets.push_back({std::move(id), std::move(*tombstone)});
    }
    return assets;
}

std::optional<TrashedAsset> find_trashed_asset(const fs::path& trash_dir, std::string_view id) {
    // Goes through the full listing, so a lookup applies exactly the checks that listing applies.
    for (auto& asset : list_trashed_assets(trash_dir))
        if (asset.id == id) return std::move(asset);
    return std::nullopt;
}

// The item and the pages that went to the bin with it.
std::vector<std::string> trash_group_ids(const fs::path& trash_dir, std::string_view id) {
    // The item itself comes first, so it is handled before the pages grouped with it.
    std::vector<std::string> ids{std::string(id)};
    for (auto& other : list_trash_note_ids(trash_dir))
        if (other != id && read_tombstone(trash_dir, other).group == id) ids.push_back(std::move(other));
    return ids;
}

// Reads a note file as UTF-8 and parses it; nothing when either fails.
std::optional<Note> read_note_quietly(const fs::path& path) {
    try {
        return read_note_file(path);
    } catch (const AppError&) {
        return std::nullopt;
    }
}

std::size_t delete_trashed_asset(const fs::path& trash_dir, std::string_view id) {
    const auto folder = asset_bin(trash_dir);
    std::size_t count = 0;
    // The count is 1 only when the asset passes the listing checks. Its tombstone is removed in
    // every case, so a stray tombstone is cleared without being counted.
    if (const auto asset = find_trashed_asset(trash_dir, id)) {
        remove_if_present(folder / asset->tombstone.file);
        count = 1;
    }
    remove_if_present(folder / (std::string(id) + ".json"));
    return count;
}

// Whether folder, with every link resolved, lies inside root. A folder of the assets
// that is a link to elsewhere must not carry a move out of the data folder.
bool resolves_inside(const fs::path& folder, const fs::path& root) {
    std::error_code ec;
    // canonical fails for a path that does not exist, so a missing folder or root is never treated
    // as inside.
    const auto resolved_root = fs::canonical(root, ec);
    if (ec) return false;
    const auto resolved = fs::canonical(folder, ec);
    if (ec) return false;
    // The comparison is element by element, not by characters, so /data/assets2 is not inside
    // /data/assets. A folder equal to the root counts as inside.
    const auto [root_end, unused] =
        std::mismatch(resolved_root.begin(), resolved_root.end(), resolved.begin(), resolved.end());
    return root_end == resolved_root.end();
}

bool has_control_character(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        // These are the C0 controls and DEL. Bytes from 0x80 up pass, so UTF-8 text is left alone.
        return u < 0x20 || u == 0x7F;
    });
}

// The first max_characters Unicode scalar values of valid UTF-8 text.
std::string_view first_characters(std::string_view text, std::size_t max_characters, bool& truncated) {
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A byte of the form 10xxxxxx continues a character; every other byte starts one.
        const bool starts_character = (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
        if (!starts_character) continue;
        // The cut falls at the start byte of character max+1, so a multi-byte character is never
        // split. For example, 'héllo' with max 2 returns 'hé', which is 3 bytes.
        if (characters == max_characters) {
            truncated = true;
            return text.substr(0, i);
        }
        ++characters;
    }
    truncated = false;
    return text;
}

}  // namespace

std::string tombstone_to_json(const Tombstone& tombstone) {
    Json json = Json::object();
    json["deletedAt"] = tombstone.deleted_at;
    json["group"] = tombstone.group;
    json["original"] = tombstone.original;
    json["file"] = tombstone.file;
    if (!tombstone.name.empty()) json["name"] = tombstone.name;
    // Invalid UTF-8 in a field is replaced instead of throwing. dump(-1) gives compact one-line
    // JSON, and name is written only when it is set.
    return json.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::optional<Tombstone> parse_tombstone(std::string_view text) {
    // With exceptions turned off, bad input parses to a discarded value that is not an object, so
    // the result is nothing.
    const Json json = Json::parse(text, nullptr, false);
    if (!json.is_object()) return std::nullopt;
    Tombstone tombstone;
    const std::pair<const char*, std::string*> fields[] = {{"deletedAt", &tombstone.deleted_at},
                                                           {"group", &tombstone.group},
                                                           {"original", &tombstone.original},
                                                           {"file", &tombstone.file},
                                                           {"name", &tombstone.name}};
    for (const auto& [key, field] : fields) {
        const auto it = json.find(key);
        if (it == json.end()) continue;
        // A missing key leaves its field empty, but a present key of any non-string type rejects
        // the whole tombstone.
        if (!it->is_string()) return std::nullopt;
        *field = it->get<std::string>();
    }
    return tombstone;
}

Json trash_entry_to_json(const TrashEntry& entry) {
    Json json = Json::object();
    json["id"] = entry.id;
    json["title"] = entry.title;
    json["subject"] = entry.subject;
    json["kind"] = entry.kind;
    json["deletedAt"] = entry.deleted_at;
    json["expiresAt"] = entry.expires_at;
    json["size"] = entry.size;
    json["pageCount"] = entry.page_count;
    json["original"] = entry.original;
    json["file"] = entry.file;
    return json;
}

bool is_valid_trash_id(std::string_view id) {
    // Besides being a plain file name, an id may not start with a dot, which excludes hidden names
    // and '..', and may not hold any character that Windows forbids in file names.
    return !id.empty() && id.front() != '.' && id.find_first_of("\"*/:<>?\\|") == std::string_view::npos &&
           is_plain_file_name(id);
}

void validate_trash_id(std::string_view id) {
    if (!is_valid_trash_id(id)) throw AppError::validation("Invalid Recycle Bin item.");
}

std::string validate_asset_path(std::string_view rel) {
    std::string path(rel);
    // Backslashes become slashes first, so the checks see a single separator and the returned path
    // uses '/'.
    std::replace(path.begin(), path.end(), '\\', '/');
    // The path must lie under assets/ and contain neither a colon nor a control character.
    bool bad = !path.starts_with("assets/") || path.find(':') != std::string::npos || has_control_character(path);
    // Each slash-separated segment is compared with '..'. start may reach the size, so the last
    // segment is checked too: 'assets/a/..' is rejected, while 'assets/a..b' passes.
    for (std::size_t start = 0; !bad && start <= path.size();) {
        const auto end = std::min(path.find('/', start), path.size());
        if (std::string_view(path).substr(start, end - start) == "..") bad = true;
        start = end + 1;
    }
    if (bad) throw AppError::validation("Invalid file path.");
    return path;
}

// Only ids that begin with 'asset-' are routed to the asset branch of delete_trash_entry.
bool is_asset_trash_id(std::string_view id) { return id.size() > 5 && id.starts_with("asset-"); }

std::string expires_at(std::string_view deleted_at) {
    const auto time = parse_rfc3339(deleted_at);
    if (!time) return {};
    // A deletion time that does not parse gives an empty expiry; otherwise the retention period is
    // added and the sum is printed in UTC.
    return format_utc(*time + std::chrono::seconds{kTrashRetentionSeconds});
}

TrashReservation::TrashReservation(fs::path trash_dir, fs::path note_path, const std::string& group,
                                   const std::string& deleted_at)
    : trash_dir_(std::move(trash_dir)), note_path_(std::move(note_path)) {
    const std::string stem = note_path_.stem().string();
    // An empty stem reserves nothing: bin_id stays empty, and move_in, write_in and the destructor
    // then do nothing.
    if (stem.empty()) return;
    // Throws before anything is written when the stem is not a valid bin id.
    validate_trash_id(stem);
    create_folder(trash_dir_);
    Tombstone tombstone{deleted_at, group, "", "", ""};
    // The tombstone is created, never replaced, so that the id is taken the moment it is
    // written; a tombstone left alone without its note file counts as taken too.
    for (std::size_t n = 1;; ++n) {
        // The note's own id is tried first, then id~2, id~3 and so on.
        std::string id = n == 1 ? stem : stem + "~" + std::to_string(n);
        // A note file already in the bin under this id rules the id out before any tombstone is
        // written.
        if (something_exists(note_in_bin(trash_dir_, id))) continue;
        // name records the original stem only for suffixed ids, so that a restore can return to
        // the original file name.
        tombstone.name = n == 1 ? "" : stem;
        // If the tombstone cannot be created as a new file, the id counts as taken and the next
        // suffix is tried.
        if (create_new_file(note_tombstone(trash_dir_, id), tombstone_to_json(tombstone))) {
            bin_id_ = std::move(id);
            return;
        }
    }
}

TrashReservation::~TrashReservation() {
    // Until the note is moved or written in, the reservation owns its tombstone. Dropping the
    // reservation unused, including during an exception, frees the id again.
    if (!bin_id_.empty() && !moved_) remove_quietly(note_tombstone(trash_dir_, bin_id_));
}

void TrashReservation::move_in() {
    if (bin_id_.empty()) return;
    std::error_code ec;
    fs::rename(note_path_, note_in_bin(trash_dir_, bin_id_), ec);
    // A note already gone from note_path is not an error; moved_ then stays false and the
    // destructor removes the tombstone.
    if (ec && ec != std::errc::no_such_file_or_directory) throw AppError::io(ec);
    moved_ = !ec;
}

void TrashReservation::write_in(std::string_view text) {
    if (bin_id_.empty()) return;
    // Writes the whole text under the reserved id; here the note file is created rather than moved
    // in.
    write_file_atomically(note_in_bin(trash_dir_, bin_id_), text);
    moved_ = true;
}

std::string put_note_copy_in_trash(const fs::path& trash_dir, const Frontmatter& meta, std::string_view body,
                                   const std::string& deleted_at) {
    // Only meta.id + '.md' matters here: its stem becomes the id, and no source file is moved.
    TrashReservation reservation(trash_dir, meta.id + ".md", "", deleted_at);
    reservation.write_in(render_note(meta, body));
    return reservation.bin_id();
}

std::string move_note_to_trash(const fs::path& trash_dir, const fs::path& note_path, const std::string& group,
                               const std::string& deleted_at) {
    // Returns the bin id, which may carry a ~n suffix, or an empty string when the path had no
    // stem.
    TrashReservation reservation(trash_dir, note_path, group, deleted_at);
    reservation.move_in();
    return reservation.bin_id();
}

void move_asset_to_trash(const fs::path& notes_dir, const fs::path& trash_dir, std::string_view rel,
                         const std::string& deleted_at) {
    const std::string clean_rel = validate_asset_path(rel);
    const fs::path source = notes_dir / clean_rel;
    // A missing source ends the call quietly. The source's folder must resolve inside notes/assets
    // even when links are followed.
    if (!is_regular_file_here(source)) return;
    if (!resolves_inside(source.parent_path(), notes_dir / "assets")) throw AppError::validation("Invalid file path.");

    const std::string id = "asset-" + new_uuid_v4();
    std::string extension;
    // Only ASCII letters and digits of the extension are kept, so '.JP-G' becomes 'JPG'. An
    // extension with none of them leaves the file without one.
    for (const char c : source.extension().string())
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) extension.push_back(c);
    const std::string file_name = extension.empty() ? id : id + "." + extension;

    const auto folder = asset_bin(trash_dir);
    create_folder(folder);
    const auto tombstone_path = folder / (id + ".json");
    // The tombstone is written before the move, so a file in the bin always has one; its name
    // field is left empty.
    write_file_atomically(tombstone_path, tombstone_to_json({deleted_at, "", clean_rel, file_name}));
    std::error_code ec;
    fs::rename(source, folder / file_name, ec);
    if (!ec) return;
    // A failed rename withdraws the tombstone. A source that vanished in the meantime ends
    // quietly, and any other error is thrown.
    remove_quietly(tombstone_path);
    if (ec != std::errc::no_such_file_or_directory) throw AppError::io(ec);
}

std::vector<TrashEntry> list_trash(const fs::path& trash_dir) {
    // is_notebook and group are kept beside the entry so that pages can be folded into their
    // notebook.
    struct TrashedNote {
        TrashEntry entry;
        bool is_notebook = false;
        std::string group;
    };
    std::vector<TrashedNote> notes;
    for (const auto& id : list_trash_note_ids(trash_dir)) {
        TrashedNote note;
        note.entry.id = id;
        // The id serves as the title when the note cannot be read or parsed.
        note.entry.title = id;
        if (const auto parsed = read_note_quietly(note_in_bin(trash_dir, id))) {
            note.entry.title = parsed->meta.title;
            note.entry.subject = parsed->meta.subject;
            note.is_notebook = parsed->meta.is_notebook();
        }
        // Notebooks are reported with the kind 'folder', and plain notes with an empty kind.
        note.entry.kind = note.is_notebook ? "folder" : "";
        note.entry.size = file_size_or_zero(note_in_bin(trash_dir, id));
        const Tombstone tombstone = read_tombstone(trash_dir, id);
        note.group = tombstone.group;
        note.entry.deleted_at = effective_deleted_at(trash_dir, id, tombstone);
        note.entry.expires_at = expires_at(note.entry.deleted_at);
        notes.push_back(std::move(note));
    }

    // Pages lying in the bin with their notebook are shown only through it.
    std::unordered_map<std::string, std::size_t> notebooks;
    for (std::size_t i = 0; i < notes.size(); ++i)
        if (notes[i].is_notebook) notebooks.emplace(notes[i].entry.id, i);
    auto notebook_of = [&](const TrashedNote& note) -> TrashedNote* {
        const auto it = note.group.empty() ? notebooks.end() : notebooks.find(note.group);
        // A note finds its notebook only when its group names a notebook that is in the bin, and a
        // notebook never counts as its own.
        if (it == notebooks.end() || &notes[it->second] == &note) return nullptr;
        return &notes[it->second];
    };
    // Sizes are copied first, so a notebook adds only its pages' own sizes. For example, a
    // 100-byte notebook with pages of 10 and 20 bytes shows 130 bytes and a pageCount of 2.
    std::vector<std::uint64_t> own_sizes;
    for (const auto& note : notes) own_sizes.push_back(note.entry.size);
    for (std::size_t i = 0; i < notes.size(); ++i) {
        if (TrashedNote* notebook = notebook_of(notes[i])) {
            notebook->entry.page_count += 1;
            notebook->entry.size += own_sizes[i];
        }
    }
    std::vector<TrashEntry> entries;
    // Pages folded into a notebook are left out of the result.
    for (auto& note : notes)
        if (!notebook_of(note)) entries.push_back(std::move(note.entry));

    const auto folder = asset_bin(trash_dir);
    for (auto& asset : list_trashed_assets(trash_dir)) {
        TrashEntry entry;
        entry.id = asset.id;
        // The title is the last segment of the original path, so 'assets/img/a.png' gives 'a.png';
        // when that segment is empty, the id is used.
        const auto slash = asset.tombstone.original.find_last_of('/');
        entry.title =
            slash == std::string::npos ? asset.tombstone.original : asset.tombstone.original.substr(slash + 1);
        if (entry.title.empty()) entry.title = asset.id;
        entry.kind = "asset";
        entry.deleted_at = asset.tombstone.deleted_at;
        entry.expires_at = expires_at(entry.deleted_at);
        entry.size = file_size_or_zero(folder / asset.tombstone.file);
        entry.original = asset.tombstone.original;
        // file holds the full path of the stored copy in the bin.
        entry.file = path_to_text(folder / asset.tombstone.file);
        entries.push_back(std::move(entry));
    }

    // deleted_at is compared as text, which orders by time, newest first, when both values use the
    // same fixed-width UTC form. Ties go by title.
    std::stable_sort(entries.begin(), entries.end(), [](const TrashEntry& a, const TrashEntry& b) {
        if (a.deleted_at != b.deleted_at) return a.deleted_at > b.deleted_at;
        return a.title < b.title;
    });
    return entries;
}

TrashPreview preview_trash_item(const fs::path& trash_dir, std::string_view id) {
    validate_trash_id(id);
    const auto path = note_in_bin(trash_dir, id);
    std::string text;
    try {
        text = read_file(path);
    } catch (const AppError&) {
        // Read failures and invalid UTF-8 are both reported as not found under the id, so the page
        // sees a single kind of error.
        throw AppError::not_found(std::string(id));
    }
    if (!is_valid_utf8(text)) throw AppError::not_found(std::string(id));
    const Note note = parse_note(text, path);
    TrashPreview preview;
    preview.title = note.meta.title;
    // first_characters sets truncated on both of its paths, so the flag is always written.
    preview.body = std::string(first_characters(note.body, kPreviewCharacters, preview.truncated));
    return preview;
}

// The bin id names the file unless the tombstone names another (a later delete of the same
// file). A name that could lead out of the notes folder is not trusted.
fs::path restored_note_path(const fs::path& notes_dir, const fs::path& trash_dir, const std::string& id) {
    const std::string name = read_tombstone(trash_dir, id).name;
    // An empty or invalid name falls back to the bin id.
    return note_file_path(notes_dir, is_valid_trash_id(name) ? name : id);
}

std::size_t restore_trashed_note(Database& db, const fs::path& notes_dir, const fs::path& trash_dir,
                                 std::string_view id, std::vector<fs::path>* moved) {
    validate_trash_id(id);
    // The item itself must be in the bin and its target must be free before anything is moved.
    if (!is_regular_file_here(note_in_bin(trash_dir, id))) throw AppError::not_found(std::string(id));
    if (something_exists(restored_note_path(notes_dir, trash_dir, std::string(id))))
        throw AppError::validation("A page with this id already exists, so this one can't be restored.");
    create_folder(notes_dir);

    std::vector<fs::path> restored;
    for (const auto& gid : trash_group_ids(trash_dir, id)) {
        const auto destination = restored_note_path(notes_dir, trash_dir, gid);
        // A page re-created under the same id meanwhile keeps its place; the old copy stays in the bin.
        if (gid != id && something_exists(destination)) continue;
        std::error_code ec;
        fs::rename(note_in_bin(trash_dir, gid), destination, ec);
        if (ec) throw AppError::io(ec);
        // The tombstone is removed only after its note has moved out of the bin.
        remove_quietly(note_tombstone(trash_dir, gid));
        restored.push_back(destination);
    }

    // The index updates for all restored pages go into one batch that is committed at the end.
    IndexBatch batch(db);
    for (const auto& path : restored) {
        auto note = read_note_quietly(path);
        if (!note) continue;
        const std::string& folder = note->meta.folder;
        // A page whose folder is not a plain file name, or whose notebook file is missing, has its
        // folder cleared and is rewritten before it is indexed.
        if (!folder.empty() &&
            (!is_plain_file_name(folder) || !is_regular_file_here(note_file_path(notes_dir, folder)))) {
            // Its notebook is gone: the page becomes an ordinary note.
            note->meta.folder.clear();
            write_file_atomically(path, render_note(note->meta, note->body));
        }
        // A note with a blank id is restored to disk but is not indexed.
        if (!is_blank(note->meta.id)) upsert_note(db, *note);
    }
    batch.commit();
    // moved receives the restored paths when it is given; it may be null.
    if (moved) *moved = restored;
    return restored.size();
}

std::size_t restore_trashed_asset(const fs::path& notes_dir, const fs::path& trash_dir, std::string_view id) {
    validate_trash_id(id);
    const auto asset = find_trashed_asset(trash_dir, id);
    if (!asset) throw AppError::not_found(std::string(id));
    // The original path from the tombstone goes through the same checks as it did on deletion.
    const std::string rel = validate_asset_path(asset->tombstone.original);
    const fs::path destination = notes_dir / rel;
    if (something_exists(destination))
        throw AppError::validation("A file with this name already exists, so this one can't be restored.");
    // Checked before creating anything: the nearest folder that exists already decides.
    const fs::path assets_root = notes_dir / "assets";
    fs::path existing = destination.parent_path();
    std::error_code exists_ec;
    // Walks up to the nearest existing ancestor, stopping at notes_dir or at the filesystem root.
    // For assets/new/sub/a.png when only assets exists, the walk stops at notes_dir/assets, which
    // must then resolve inside itself.
    while (existing != notes_dir && existing != existing.parent_path() && !fs::exists(existing, exists_ec))
        existing = existing.parent_path();
    if (!resolves_inside(existing, existing == notes_dir ? notes_dir : assets_root))
        throw AppError::validation("Invalid file path.");
    create_folder(destination.parent_path());
    std::error_code ec;
    // The asset's tombstone is removed only after the file is back in place.
    fs::rename(asset_bin(trash_dir) / asset->tombstone.file, destination, ec);
    if (ec) throw AppError::io(ec);
    remove_quietly(asset_bin(trash_dir) / (asset->id + ".json"));
    return 1;
}

std::size_t delete_trash_entry(const fs::path& trash_dir, std::string_view id) {
    validate_trash_id(id);
    // Asset ids take the asset branch; any other id deletes the note together with every page
    // grouped with it.
    if (is_asset_trash_id(id)) return delete_trashed_asset(trash_dir, id);
    std::size_t count = 0;
    for (const auto& gid : trash_group_ids(trash_dir, id)) {
        const auto note_path = note_in_bin(trash_dir, gid);
        // Only note files that are actually present are counted; a tombstone on its own adds
        // nothing.
        if (is_regular_file_here(note_path)) ++count;
        remove_if_present(note_path);
        remove_if_present(note_tombstone(trash_dir, gid));
    }
    return count;
}

std::size_t empty_trash(const fs::path& trash_dir) {
    std::size_t count = 0;
    // Every regular file in trash/assets is removed, and each .json tombstone counts as one item.
    for (const auto& file : regular_files_in(asset_bin(trash_dir))) {
        remove_if_present(file);
        if (file.extension() == ".json") ++count;
    }
    for (const auto& file : regular_files_in(trash_dir)) {
        const auto extension = file.extension();
        // Note tombstones are removed without being counted, and each .md note counts once.
        // Sub-folders, assets included, are kept.
        if (extension == ".json") remove_if_present(file);
        if (extension == ".md") {
            remove_if_present(file);
            ++count;
        }
    }
    return count;
}

std::size_t purge_expired_trash(const fs::path& trash_dir, std::chrono::system_clock::time_point now) {
    // An item has expired once its deletion time lies strictly before now minus the retention
    // period. A time that does not parse never expires.
    const auto cutoff = now - std::chrono::seconds{kTrashRetentionSeconds};
    auto expired = [&](const std::string& deleted_at) {
        const auto time = parse_rfc3339(deleted_at);
        return time && *time < cutoff;
    };
    std::size_t total = 0;
    for (const auto& id : list_trash_note_ids(trash_dir)) {
        // When a notebook expires, delete_trash_entry removes its pages with it. A page met later
        // in this loop then has neither tombstone nor file, gets an empty time and is skipped.
        if (!expired(effective_deleted_at(trash_dir, id, read_tombstone(trash_dir, id)))) continue;
        try {
            total += delete_trash_entry(trash_dir, id);
        } catch (const AppError&) {
            // An item that cannot be removed now is tried again at the next start.
        }
    }
    for (const auto& asset : list_trashed_assets(trash_dir)) {
        if (!expired(asset.tombstone.deleted_at)) continue;
        try {
            // Assets are removed one at a time, and a failure skips only that asset, as it does
            // for notes.
            total += delete_trashed_asset(trash_dir, asset.id);
        } catch (const AppError&) {
        }
    }
    return total;
}

}  // namespace duzarer
