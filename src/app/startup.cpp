#include "app/startup.h"

#include <ostream>
#include <thread>

#include "app/data_dirs.h"
#include "app/migrations.h"
#include "core/app_error.h"
#include "core/files.h"
#include "notes/index.h"
#include "trash/trash.h"

namespace duzarer {
namespace {

// Runs one step that must succeed; any failure stops start-up with its step named.
template <typename Fn>
auto required_step(const char* what, Fn&& fn) {
    try {
        return fn();
    } catch (const std::filesystem::filesystem_error& e) {
        throw StartupError(std::string(what) + ": " + AppError::io(e).text());
    } catch (const std::exception& e) {
        throw StartupError(std::string(what) + ": " + e.what());
    }
}

void create_folder(const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) throw AppError::io(ec);
}

} // namespace

StartupResult run_startup(std::ostream& out, std::ostream& err) {
    StartupResult result;
    result.app_data_dir = required_step("Couldn't resolve the application-data folder", [] { return resolve_app_data_dir(); });
    required_step("Couldn't create the application-data folder", [&] { create_folder(result.app_data_dir); });
    run_carry_over_step(result.app_data_dir, out, err);

    result.data_dir = resolve_data_dir();
    required_step("Couldn't create the data folder", [&] { create_folder(result.data_dir); });
    run_move_to_documents_step(result.app_data_dir, result.data_dir, out, err);

    const auto notes_dir = result.data_dir / "notes";
    required_step("Couldn't create the notes folder", [&] { create_folder(notes_dir); });
    run_legacy_notes_step(result.app_data_dir, notes_dir, out, err);
    // Leftovers of rewrites that a crash or power cut interrupted: the note files they were
    // meant to replace are intact. Removed beside the index scan, which never looks at them.
    std::jthread remove_leftovers([&notes_dir] { remove_stale_temporary_files(notes_dir); });

    auto db = required_step("Couldn't open the index", [&] { return open_index(result.app_data_dir / "index.sqlite"); });
    // The index kept from the last start is brought up to date: only changed files are read.
    const auto count = required_step("Couldn't rebuild the index", [&] { return refresh_index(db, notes_dir, err).indexed; });
    remove_leftovers.join();
    out << "Indexed " << count << " note(s) from " << notes_dir.string() << std::endl;

    const auto purged = purge_expired_trash(result.data_dir / "trash", std::chrono::system_clock::now());
    if (purged > 0) out << "Deleted " << purged << " expired item(s) from the Recycle Bin." << std::endl;

    auto state = std::make_unique<AppState>();
    state->notes_dir = notes_dir;
    state->trash_dir = result.data_dir / "trash";
    state->settings_file = result.data_dir / "settings.json";
    state->index = std::make_unique<IndexLock>(std::move(db));
    result.state = std::move(state);
    return result;
}

} // namespace duzarer
