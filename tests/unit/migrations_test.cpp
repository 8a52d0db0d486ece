/*
 * Tests the start-up migrations: copy_tree, carrying over a previous data folder, moving notes and
 * backgrounds into a documents folder, and copying legacy notes. Each step runs through its
 * run_*_step wrapper. The wrapper writes a count line to out, or a line starting 'skipped' with
 * the error to err. A finished step leaves a marker file in the application folder so it is not
 * repeated; a failed step writes none and runs again at the next start. Installation lays out a
 * temporary home with the folders these steps use.
 */
#include "app/migrations.h"

#include <gtest/gtest.h>

#include <sstream>

#include "core/files.h"
#include "support/temp_dir.h"

namespace duzarer::testing {
namespace {

namespace fs = std::filesystem;

// Creates missing parent folders first so any nested path can be written.
void write_text(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    write_file_atomically(file, text);
}

// A home with the three sibling folders the migrations know about.
struct Installation {
    TempDir home;
    fs::path support = home.path() / "Library/Application Support";
    fs::path app_data = support / "com.kel-vara.desktop";
    fs::path previous = support / "riz.irerorod.uvi";
    fs::path legacy_notes = support / "com.notes.app/notes";
    fs::path data = home.path() / "Documents/Duzarer";
    fs::path notes = data / "notes";

    // Only the application folder is created; the other folders exist only once a test writes into
    // them.
    Installation() { fs::create_directories(app_data); }
};

// copy_tree counts only the files it writes. Existing destination files are kept, and a link to a
// file becomes a plain file. Dangling links and links leading back into the source are skipped.
// Empty folders are created but not counted, which is why the count here is 3.
TEST(Migrations, CopyTreeNeverOverwritesAndSkipsWhatIsNotAFileOrFolder) {
    TempDir dir;
    const auto source = dir.path() / "src";
    const auto destination = dir.path() / "deep/dst";
    write_text(source / "a.md", "a");
    write_text(source / "sub/b.md", "b");
    write_text(source / "sub/inner/c.png", "c");
    fs::create_directories(source / "empty");
    fs::create_symlink(source / "a.md", source / "link.md");          // a link to a file is copied as a file
    fs::create_symlink(dir.path() / "missing", source / "dangling");  // skipped
    fs::create_symlink(source, source / "sub/loop");                  // leads back: skipped, not endless
    write_text(destination / "sub/b.md", "mine");

    EXPECT_EQ(copy_tree(source, destination), 3u);  // a.md, link.md, c.png
    EXPECT_EQ(read_file(destination / "sub/b.md"), "mine");
    EXPECT_EQ(read_file(destination / "link.md"), "a");
    EXPECT_FALSE(fs::is_symlink(destination / "link.md"));
    EXPECT_TRUE(fs::is_directory(destination / "empty"));
    EXPECT_FALSE(fs::exists(destination / "dangling"));
    EXPECT_EQ(copy_tree(source, destination), 0u);  // a rerun adds nothing

    // A dangling link at the destination is left alone rather than written through.
    fs::remove(destination / "a.md");
    fs::create_symlink(dir.path() / "outside.md", destination / "a.md");
    EXPECT_EQ(copy_tree(source, destination), 0u);
    EXPECT_FALSE(fs::exists(dir.path() / "outside.md"));
}

// Everything but the index database and its -wal and -shm side files is copied, including a file
// whose name only starts like the index. With n2.md already present, the count is index.sqlit,
// settings.json and n1.md: 3.
TEST(Migrations, CarryOverLeavesTheIndexBehindAndNeverOverwrites) {
    Installation install;
    for (const char* name : {"index.sqlite", "index.sqlite-wal", "index.sqlite-shm"})
        write_text(install.previous / name, "db");
    write_text(install.previous / "index.sqlit", "short name: carried");
    write_text(install.previous / "settings.json", "{}");
    write_text(install.previous / "notes/n1.md", "one");
    write_text(install.previous / "notes/n2.md", "two");
    write_text(install.app_data / "notes/n2.md", "already here");

    std::ostringstream out, err;
    run_carry_over_step(install.app_data, out, err);
    EXPECT_EQ(out.str(), "Carried 3 file(s) over from the previous data dir.\n");
    EXPECT_EQ(err.str(), "");
    for (const char* name : {"index.sqlite", "index.sqlite-wal", "index.sqlite-shm"})
        EXPECT_FALSE(fs::exists(install.app_data / name)) << name;
    EXPECT_EQ(read_file(install.app_data / "notes/n2.md"), "already here");
    EXPECT_EQ(read_file(install.app_data / ".carried-from-previous-identifier"),
              "Duzarer carried its data dir over once.\n");
    EXPECT_TRUE(fs::exists(install.previous / "notes/n1.md"));  // the old folder keeps everything

    // Done once: a new file in the old folder is not looked at again.
    write_text(install.previous / "late.txt", "late");
    // With the marker in place, the old folder is not read again and 0 is returned.
    EXPECT_EQ(carry_over_previous(install.app_data), 0u);
    EXPECT_FALSE(fs::exists(install.app_data / "late.txt"));
}

// With no previous folder the step prints nothing but still writes its marker, so the check is not
// repeated.
TEST(Migrations, CarryOverWithoutAPreviousFolderWritesItsMarkerQuietly) {
    Installation install;
    std::ostringstream out, err;
    run_carry_over_step(install.app_data, out, err);
    EXPECT_EQ(out.str() + err.str(), "");
    EXPECT_TRUE(fs::exists(install.app_data / ".carried-from-previous-identifier"));
}

// Only the notes and backgrounds folders move, four files here. The originals are renamed with a
// '-moved-to-documents' suffix rather than deleted, and the marker records the data folder's path.
TEST(Migrations, MoveToDocumentsCopiesNotesAndBackgroundsAndSetsThemAside) {
    Installation install;
    for (const char* name : {"notes/a.md", "notes/b.md", "notes/assets/p.png", "backgrounds/home.png", "settings.json"})
        write_text(install.app_data / name, name);

    std::ostringstream out, err;
    run_move_to_documents_step(install.app_data, install.data, out, err);
    EXPECT_EQ(out.str(), "Moved 4 file(s) to " + install.data.string() + ".\n");
    EXPECT_EQ(err.str(), "");
    EXPECT_EQ(read_file(install.data / "notes/assets/p.png"), "notes/assets/p.png");
    EXPECT_EQ(read_file(install.data / "backgrounds/home.png"), "backgrounds/home.png");
    EXPECT_FALSE(fs::exists(install.data / "settings.json"));  // only notes and backgrounds move
    EXPECT_TRUE(fs::exists(install.app_data / "settings.json"));
    EXPECT_FALSE(fs::exists(install.app_data / "notes"));
    EXPECT_TRUE(fs::exists(install.app_data / "notes-moved-to-documents/a.md"));
    EXPECT_TRUE(fs::exists(install.app_data / "backgrounds-moved-to-documents/home.png"));
    EXPECT_EQ(read_file(install.app_data / ".moved-to-documents"),
              "Duzarer moved its notes to " + install.data.string() + "\n");
}

// When both paths are the same folder, nothing is copied or renamed and no marker is written.
TEST(Migrations, MoveToDocumentsDoesNothingWhenTheDataFolderIsTheApplicationDataFolder) {
    Installation install;
    write_text(install.app_data / "notes/a.md", "a");
    EXPECT_EQ(move_to_documents(install.app_data, install.app_data), 0u);
    EXPECT_TRUE(fs::exists(install.app_data / "notes/a.md"));
    EXPECT_FALSE(fs::exists(install.app_data / ".moved-to-documents"));
}

// Legacy notes are copied only when the notes folder holds no file ending in '.md', a
// case-sensitive check. 'Plan.md' blocks the copy, while 'Plan.MD' or a picture does not. Either
// way the marker is written, and the legacy folder is left as it was.
TEST(Migrations, LegacyNotesAreCopiedOnlyIntoANotesFolderWithoutNotes) {
    struct Case {
        std::vector<std::string> present;
        std::size_t copied;
    };
    const Case cases[] = {
        {{}, 2},
        {{"Plan.md"}, 0},
        {{"Plan.MD"}, 2},
        {{"picture.png"}, 2},
    };
    for (const auto& c : cases) {
        Installation install;
        write_text(install.legacy_notes / "old.md", "old");
        write_text(install.legacy_notes / "assets/x.png", "x");
        fs::create_directories(install.notes);
        for (const auto& name : c.present) write_text(install.notes / name, "present");

        std::ostringstream out, err;
        run_legacy_notes_step(install.app_data, install.notes, out, err);
        EXPECT_EQ(out.str(), c.copied ? "Migrated 2 file(s) from the legacy notes folder.\n" : "");
        EXPECT_EQ(fs::exists(install.notes / "old.md"), c.copied > 0);
        EXPECT_TRUE(fs::exists(install.app_data / ".legacy-notes-migrated"));
        EXPECT_EQ(read_file(install.app_data / ".legacy-notes-migrated"), "Duzarer migrated legacy notes once.\n");
        EXPECT_TRUE(fs::exists(install.legacy_notes / "old.md"));  // never changed
    }
}

// A link to itself makes copy_tree fail part way, so some notes may be copied while the step
// reports to err and writes no marker. copy_tree never overwrites, so the retry copies only what
// is missing. For example, if two notes got across, it copies 5 - 2 = 3.
TEST(Migrations, AHalfFailedCopyReportsAndCompletesAtTheNextStart) {
    Installation install;
    for (const char* name : {"a.md", "b.md", "c.md", "d.md"}) write_text(install.previous / "notes" / name, name);
    // An entry that cannot be read: a link that leads only to itself.
    const auto broken = install.previous / "notes/broken.md";
    fs::create_symlink(broken, broken);

    std::ostringstream out, err;
    run_carry_over_step(install.app_data, out, err);
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(err.str().rfind("Data dir carry-over skipped: File system error: ", 0), 0u) << err.str();
    EXPECT_FALSE(fs::exists(install.app_data / ".carried-from-previous-identifier"));
    std::size_t copied_first = 0;
    // Counts what the failed run managed, since the iteration order decides how many files were
    // copied before the error.
    for (const auto& entry : fs::directory_iterator(install.app_data / "notes"))
        copied_first += entry.is_regular_file();

    // The next start, with the entry readable again, adds only what is still missing.
    fs::remove(broken);
    write_text(broken, "fixed");
    std::ostringstream out2, err2;
    run_carry_over_step(install.app_data, out2, err2);
    EXPECT_EQ(err2.str(), "");
    EXPECT_EQ(out2.str(),
              "Carried " + std::to_string(5 - copied_first) + " file(s) over from the previous data dir.\n");
    EXPECT_EQ(read_file(install.app_data / "notes/broken.md"), "fixed");
    EXPECT_TRUE(fs::exists(install.app_data / ".carried-from-previous-identifier"));
}

// A plain file where the data folder's notes folder must go makes the copy fail. The originals
// keep their names, and no marker is written.
TEST(Migrations, AFailedMoveRenamesNothingAndWritesNoMarker) {
    Installation install;
    write_text(install.app_data / "notes/a.md", "a");
    write_text(install.data / "notes", "a file where the folder should be");

    std::ostringstream out, err;
    run_move_to_documents_step(install.app_data, install.data, out, err);
    EXPECT_EQ(err.str().rfind("Move to Documents skipped: File system error: ", 0), 0u) << err.str();
    EXPECT_TRUE(fs::exists(install.app_data / "notes/a.md"));
    EXPECT_FALSE(fs::exists(install.app_data / ".moved-to-documents"));
}

}  // namespace
}  // namespace duzarer::testing
