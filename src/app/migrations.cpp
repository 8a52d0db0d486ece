/*
 * Runs one-time moves of older installations into the current layout, each guarded by a marker
 * file in the application-data folder. All three migrations copy through copy_tree, which follows
 * links, skips any destination that already exists and counts only the files it copies. A
 * migration writes its marker only after it finishes without throwing, so a failed one starts over
 * at the next launch and adds just what is still missing. The step wrappers turn any exception
 * into a "skipped" line on err.
 */
#include "app/migrations.h"

#include <ostream>
#include <set>
#include <string>
#include <system_error>

#include "core/app_error.h"
#include "core/files.h"

namespace duzarer {
namespace fs = std::filesystem;
namespace {

constexpr const char* kCarriedMarker = ".carried-from-previous-identifier";
constexpr const char* kMovedMarker = ".moved-to-documents";
constexpr const char* kLegacyMarker = ".legacy-notes-migrated";
constexpr const char* kPreviousIdentifier = "riz.irerorod.uvi";
constexpr const char* kLegacyIdentifier = "com.notes.app";

// "Has metadata": anything at all is there, following links.
bool has_metadata(const fs::path& path) {
    std::error_code ec;
    // Any error reading the status counts as nothing there, so an unreadable marker lets the
    // migration run again.
    return fs::exists(fs::status(path, ec));
}

// A destination counts as taken even when it is a dangling link: writing through such a
// link would create a file wherever it points. A destination that cannot be looked at
// (say, below a file) is an error.
bool destination_taken(const fs::path& path) {
    std::error_code ec;
    const auto status = fs::symlink_status(path, ec);
    // not_found is tested before ec because a missing path also sets ec.
    if (status.type() == fs::file_type::not_found) return false;
    if (ec) throw AppError::io(ec);
    return true;
}

bool is_folder(const fs::path& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

void write_marker(const fs::path& marker, const std::string& text) {
    try {
        write_file_atomically(marker, text + "\n");
    } catch (const AppError&) {
        // Ignored: the migration runs again at the next start and copies nothing new.
    }
}

void copy_one_file(const fs::path& source, const fs::path& destination, std::size_t& count) {
    if (destination_taken(destination)) return;
    std::error_code ec;
    fs::copy_file(source, destination, fs::copy_options::none, ec);
    if (ec) throw AppError::io(ec);
    // count rises only for files copied here, not for those skipped as taken.
    ++count;
}

// The type of an entry with links followed. A dangling link reads as not_found and is
// skipped like any other entry that is neither a file nor a folder.
fs::file_type entry_type(const fs::directory_entry& entry) {
    std::error_code ec;
    const auto status = entry.status(ec);
    // A missing target, as with a dangling link, is tolerated; any other error throws.
    if (ec && ec != std::errc::no_such_file_or_directory) throw AppError::io(ec);
    return status.type();
}

void copy_tree_into(const fs::path& source, const fs::path& destination, std::set<fs::path>& open_folders,
                    std::size_t& count) {
    std::error_code ec;
    // A link that leads back into a folder being copied would never end; such a folder is skipped.
    const auto identity = fs::canonical(source, ec);
    if (ec) throw AppError::io(ec);
    if (!open_folders.insert(identity).second) return;

    // Created only when nothing is there; a file in the way makes create_directories fail and
    // throw.
    if (!has_metadata(destination)) {
        fs::create_directories(destination, ec);
        if (ec) throw AppError::io(ec);
    }
    fs::directory_iterator it(source, ec);
    if (ec) throw AppError::io(ec);
    for (const auto end = fs::directory_iterator(); it != end; it.increment(ec)) {
        const fs::path name = it->path().filename();
        const fs::file_type type = entry_type(*it);
        if (type == fs::file_type::directory)
            copy_tree_into(it->path(), destination / name, open_folders, count);
        else if (type == fs::file_type::regular)
            copy_one_file(it->path(), destination / name, count);
    }
    if (ec) throw AppError::io(ec);
    // The identity is dropped once its folder is done, so the same folder reached by two separate
    // paths is copied to both destinations.
    open_folders.erase(identity);
}

void report(std::ostream& err, const char* step, const std::exception& e) {
    err << step << " skipped: " << e.what() << std::endl;
}

}  // namespace

std::size_t copy_tree(const fs::path& source, const fs::path& destination) {
    std::set<fs::path> open_folders;
    std::size_t count = 0;
    copy_tree_into(source, destination, open_folders, count);
    return count;
}

std::size_t carry_over_previous(const fs::path& app_data_dir) {
    const fs::path marker = app_data_dir / kCarriedMarker;
    if (has_metadata(marker)) return 0;
    std::size_t count = 0;
    const fs::path parent = app_data_dir.parent_path();
    const fs::path previous = parent / kPreviousIdentifier;
    if (!parent.empty() && is_folder(previous) && previous != app_data_dir) {
        std::error_code ec;
        fs::directory_iterator it(previous, ec);
        if (ec) throw AppError::io(ec);
        for (const auto end = fs::directory_iterator(); it != end; it.increment(ec)) {
            const std::string name = it->path().filename().string();
            // The index and its journal files are rebuilt, never carried over.
            if (name.size() >= 12 && name.starts_with("index.sqlite")) continue;
            const fs::file_type type = entry_type(*it);
            if (type == fs::file_type::directory)
                count += copy_tree(it->path(), app_data_dir / name);
            else if (type == fs::file_type::regular)
                copy_one_file(it->path(), app_data_dir / name, count);
        }
        if (ec) throw AppError::io(ec);
    }
    // The marker is written even when no previous folder was found, so the search is made only
    // once.
    write_marker(marker, "Duzarer carried its data dir over once.");
    return count;
}

std::size_t move_to_documents(const fs::path& app_data_dir, const fs::path& data_dir) {
    const fs::path marker = app_data_dir / kMovedMarker;
    // There is nothing to move when the data folder is the application-data folder, as when
    // resolve_data_dir found no Documents folder.
    if (has_metadata(marker) || data_dir == app_data_dir) return 0;
    constexpr const char* kMoved[] = {"notes", "backgrounds"};
    std::size_t count = 0;
    for (const char* name : kMoved) {
        if (is_folder(app_data_dir / name)) count += copy_tree(app_data_dir / name, data_dir / name);
    }
    // Renaming starts only after every copy above has succeeded; a failed copy throws first,
    // leaving the old folders in place and no marker for the next attempt.
    for (const char* name : kMoved) {
        if (!is_folder(app_data_dir / name)) continue;
        std::error_code ignored;  // a folder left under its old name is harmless
        fs::rename(app_data_dir / name, app_data_dir / (std::string(name) + "-moved-to-documents"), ignored);
    }
    write_marker(marker, "Duzarer moved its notes to " + data_dir.string());
    return count;
}

std::size_t migrate_legacy_notes(const fs::path& app_data_dir, const fs::path& notes_dir) {
    const fs::path marker = app_data_dir / kLegacyMarker;
    if (has_metadata(marker)) return 0;

    std::error_code ec;
    bool has_notes = false;
    // Only .md files directly in notes_dir count; a notes folder that can't be read counts as
    // empty.
    for (fs::directory_iterator it(notes_dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().extension() == ".md") {
            has_notes = true;
            break;
        }
    }
    std::size_t count = 0;
    const fs::path parent = app_data_dir.parent_path();
    const fs::path legacy = parent / kLegacyIdentifier / "notes";
    // Legacy notes are copied only into a notes folder without .md files.
    if (!has_notes && !parent.empty() && is_folder(legacy)) {
        if (!has_metadata(notes_dir)) {
            fs::create_directories(notes_dir, ec);
            if (ec) throw AppError::io(ec);
        }
        count = copy_tree(legacy, notes_dir);
    }
    write_marker(marker, "Duzarer migrated legacy notes once.");
    return count;
}

void run_carry_over_step(const fs::path& app_data_dir, std::ostream& out, std::ostream& err) {
    try {
        const std::size_t n = carry_over_previous(app_data_dir);
        // A line is printed only when something was copied.
        if (n > 0) out << "Carried " << n << " file(s) over from the previous data dir." << std::endl;
    } catch (const std::exception& e) {
        report(err, "Data dir carry-over", e);
    }
}

void run_move_to_documents_step(const fs::path& app_data_dir, const fs::path& data_dir, std::ostream& out,
                                std::ostream& err) {
    try {
        const std::size_t n = move_to_documents(app_data_dir, data_dir);
        if (n > 0) out << "Moved " << n << " file(s) to " << data_dir.string() << "." << std::endl;
    } catch (const std::exception& e) {
        report(err, "Move to Documents", e);
    }
}

void run_legacy_notes_step(const fs::path& app_data_dir, const fs::path& notes_dir, std::ostream& out,
                           std::ostream& err) {
    try {
        const std::size_t n = migrate_legacy_notes(app_data_dir, notes_dir);
        if (n > 0) out << "Migrated " << n << " file(s) from the legacy notes folder." << std::endl;
    } catch (const std::exception& e) {
        report(err, "Legacy notes migration", e);
    }
}

}  // namespace duzarer
