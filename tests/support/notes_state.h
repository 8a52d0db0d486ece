#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "core/app_state.h"
#include "core/files.h"
#include "notes/index.h"
#include "notes/note_format.h"
#include "support/temp_dir.h"

namespace duzarer::testing {

// An AppState over a fresh data folder and index, as start-up would leave it.
class NotesState {
    TempDir temp_;  // first in, last out: the index is closed before its folder goes

public:
    NotesState() {
        state.notes_dir = temp_.path() / "Duzarer" / "notes";
        state.trash_dir = temp_.path() / "Duzarer" / "trash";
        state.settings_file = temp_.path() / "Duzarer" / "settings.json";
        std::filesystem::create_directories(state.notes_dir);
        state.index = std::make_unique<IndexLock>(open_index(temp_.path() / "index.sqlite"));
    }

    const std::filesystem::path& root() const { return temp_.path(); }
    std::filesystem::path note_path(const std::string& id) const { return note_file_path(state.notes_dir, id); }
    std::filesystem::path bin_path(const std::string& name) const { return state.trash_dir / name; }

    // Writes a note file and indexes it, as a save would.
    Note put_note(Frontmatter meta, const std::string& body = {}) {
        if (meta.created_at.empty()) meta.created_at = "2025-01-01T00:00:00Z";
        if (meta.updated_at.empty()) meta.updated_at = meta.created_at;
        const auto path = note_path(meta.id);
        write_file_atomically(path, render_note(meta, body));
        Note note = read_note_file(path);
        state.index->with([&](Database& db) { upsert_note(db, note); });
        return note;
    }

    Note read(const std::string& id) const { return read_note_file(note_path(id)); }
    std::string text(const std::filesystem::path& path) const { return read_file(path); }

    std::size_t indexed_rows() {
        return state.index->with([](Database& db) {
            Statement& count = db.cached("SELECT COUNT(*) FROM notes");
            count.step();
            const auto rows = static_cast<std::size_t>(count.integer(0));
            count.reset();
            return rows;
        });
    }
    bool is_indexed(const std::string& id) {
        return state.index->with([&](Database& db) {
            Statement& select = db.cached("SELECT 1 FROM notes WHERE id = ?1");
            select.bind(1, id);
            return select.step();
        });
    }

    // Every file under the test folder with its content: compared before and after a
    // refused call to show that nothing was touched.
    std::map<std::string, std::string> snapshot() const {
        std::map<std::string, std::string> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(temp_.path())) {
            const auto name = entry.path().filename().string();
            if (name.starts_with("index.sqlite")) continue;
            files[entry.path().string()] = entry.is_regular_file() ? read_file(entry.path()) : std::string("<dir>");
        }
        return files;
    }

    AppState state;
};

}  // namespace duzarer::testing
