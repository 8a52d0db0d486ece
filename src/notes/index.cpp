#include "notes/index.h"

#include "core/app_error.h"

namespace duzarer {

Database open_index(const std::filesystem::path& path) {
    Database db = Database::open(path);
    db.exec("PRAGMA journal_mode = WAL");
    db.exec("PRAGMA foreign_keys = ON");
    db.exec(R"(CREATE TABLE IF NOT EXISTS notes (
            id            TEXT PRIMARY KEY,
            path          TEXT NOT NULL,
            title         TEXT NOT NULL,
            title_lower   TEXT NOT NULL,
            subject       TEXT NOT NULL DEFAULT '',
            subject_lower TEXT NOT NULL DEFAULT '',
            tags_json     TEXT NOT NULL DEFAULT '[]',
            language      TEXT NOT NULL DEFAULT 'en',
            font          TEXT NOT NULL DEFAULT 'Inter',
            favorite      INTEGER NOT NULL DEFAULT 0,
            pinned        INTEGER NOT NULL DEFAULT 0,
            position      INTEGER NOT NULL DEFAULT 0,
            kind          TEXT NOT NULL DEFAULT '',
            folder        TEXT NOT NULL DEFAULT '',
            created_at    TEXT NOT NULL DEFAULT '',
            updated_at    TEXT NOT NULL DEFAULT ''
        );

        CREATE TABLE IF NOT EXISTS note_tags (
            note_id   TEXT NOT NULL,
            tag       TEXT NOT NULL,
            tag_lower TEXT NOT NULL,
            FOREIGN KEY(note_id) REFERENCES notes(id) ON DELETE CASCADE
        );

        CREATE INDEX IF NOT EXISTS idx_note_tags_lower ON note_tags(tag_lower);
        CREATE INDEX IF NOT EXISTS idx_note_tags_note  ON note_tags(note_id);
        CREATE INDEX IF NOT EXISTS idx_notes_subject_lower ON notes(subject_lower);)");
    // Databases of earlier versions lack these columns; on a current one each fails.
    db.try_exec("ALTER TABLE notes ADD COLUMN favorite INTEGER NOT NULL DEFAULT 0");
    db.try_exec("ALTER TABLE notes ADD COLUMN pinned INTEGER NOT NULL DEFAULT 0");
    db.try_exec("ALTER TABLE notes ADD COLUMN position INTEGER NOT NULL DEFAULT 0");
    db.try_exec("ALTER TABLE notes ADD COLUMN kind TEXT NOT NULL DEFAULT ''");
    db.try_exec("ALTER TABLE notes ADD COLUMN folder TEXT NOT NULL DEFAULT ''");
    db.exec("CREATE INDEX IF NOT EXISTS idx_notes_folder ON notes(folder);");
    return db;
}

// Placeholder until the note reader lands: indexes nothing.
std::size_t rebuild_index(Database&, const std::filesystem::path& notes_dir) {
    std::filesystem::create_directories(notes_dir);
    return 0;
}

} // namespace duzarer
