#pragma once

#include <filesystem>
#include <memory>

#include "core/file_versions.h"
#include "core/index_lock.h"
#include "core/note_changes.h"
#include "core/own_writes.h"

namespace duzarer {

// Shared by every command. The paths never change after start-up; other folders are
// derived from them, never stored.
struct AppState {
    std::filesystem::path notes_dir;
    std::filesystem::path trash_dir;
    std::filesystem::path settings_file;
    std::unique_ptr<IndexLock> index;
    // The version of each note file the page holds (see FileVersions).
    FileVersions page_versions;
    // The page history, when it runs; told of every save, delete and restore.
    NoteChangeListener* note_changes = nullptr;
    // What the app itself last did to each note file, so that watching the folder does not
    // take the app's own writes for changes made by other programs.
    mutable OwnWrites own_writes;

    void note_changed(const std::filesystem::path& file, NoteChange change) const {
        if (change == NoteChange::Deleting)
            own_writes.removing(file);
        else
            own_writes.wrote(file);
        if (note_changes) note_changes->note_changed(file, change);
    }

    std::filesystem::path assets_dir() const { return notes_dir / "assets"; }
    std::filesystem::path backgrounds_dir() const {
        const auto parent = notes_dir.parent_path();
        return (parent.empty() ? notes_dir : parent) / "backgrounds";
    }
    std::filesystem::path graph_layout_file() const { return settings_file.parent_path() / "graph-layout.json"; }
};

} // namespace duzarer
