/*
 * Tests the settings file and the background pictures. save_preferences writes a JSON object
 * holding only the keys with the vederuzo: prefix, in byte order. prefs_script turns any object
 * the file holds into one line of script, and read_settings_object returns that object or nothing.
 * The background tests cover the home and editor slots: cleaning the extension, replacing a slot's
 * picture, and keeping the old picture when a write fails.
 */
#include "prefs/preferences.h"

#include <gtest/gtest.h>

#include "core/app_error.h"
#include "core/files.h"
#include "prefs/backgrounds.h"
#include "support/file_size_limit.h"
#include "support/temp_dir.h"

namespace duzarer::testing {
namespace {

namespace fs = std::filesystem;

// Creates any missing parent folders before the atomic write, so tests can place hand-made files
// anywhere.
void write_text(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    write_file_atomically(file, text);
}

TEST(Preferences, SaveKeepsOnlyPrefixedKeysInByteOrder) {
    TempDir dir;
    const auto settings = dir.path() / "data" / "settings.json";  // the folder does not exist yet
    save_preferences(settings, {{"vederuzo:zoom", "1.25"}, {"theme", "dark"}, {"vederuzo:accent", "blue"}});
    EXPECT_EQ(read_file(settings), "{\n  \"vederuzo:accent\": \"blue\",\n  \"vederuzo:zoom\": \"1.25\"\n}");

    // Byte order puts capitals before lower case; the bare prefix is a key too.
    save_preferences(settings, {{"vederuzo:b", "1"}, {"vederuzo:B", "2"}, {"vederuzo:", "3"}, {"Vederuzo:x", "4"}});
    // Vederuzo:x, with a capital V, lacks the exact prefix and is dropped.
    EXPECT_EQ(read_file(settings), "{\n  \"vederuzo:\": \"3\",\n  \"vederuzo:B\": \"2\",\n  \"vederuzo:b\": \"1\"\n}");

    // Nothing left: the whole file is replaced with an empty object, and no temporary file stays.
    save_preferences(settings, {{"theme", "dark"}});
    EXPECT_EQ(read_file(settings), "{}");
    EXPECT_EQ(std::distance(fs::directory_iterator(settings.parent_path()), fs::directory_iterator()), 1);
}

TEST(Preferences, ValuesAreEscapedAsJson) {
    TempDir dir;
    const auto settings = dir.path() / "settings.json";
    save_preferences(settings, {{"vederuzo:note", "a \"quote\"\n</script> é"}});
    // Only the quotes and the newline are escaped; </script> and the accented letter are written
    // as they are.
    EXPECT_EQ(read_file(settings), "{\n  \"vederuzo:note\": \"a \\\"quote\\\"\\n</script> é\"\n}");
    EXPECT_EQ(read_settings_object(settings)->at("vederuzo:note"), "a \"quote\"\n</script> é");
}

TEST(Preferences, ScriptCarriesAnyObjectCompactlyAndNullForAnythingElse) {
    TempDir dir;
    const auto settings = dir.path() / "settings.json";
    EXPECT_EQ(prefs_script(settings), "window.__DUZARER_PREFS__ = null;");  // no file

    // A hand-edited object passes through whole, keys sorted at every level.
    write_text(settings, "{ \"z\": 1, \"vederuzo:theme\" : \"dark\", \"a\": {\"y\": true, \"b\": [1, 2]} }");
    EXPECT_EQ(prefs_script(settings),
              "window.__DUZARER_PREFS__ = {\"a\":{\"b\":[1,2],\"y\":true},\"vederuzo:theme\":\"dark\",\"z\":1};");
    EXPECT_TRUE(read_settings_object(settings).has_value());

    // Anything but a complete JSON object, including an array, a bare string and null, gives null
    // in the script and no object.
    for (const std::string bad : {"[\"vederuzo:theme\"]", "not json", "", "\"text\"", "{\"a\": 1", "null"}) {
        write_text(settings, bad);
        EXPECT_EQ(prefs_script(settings), "window.__DUZARER_PREFS__ = null;") << bad;
        EXPECT_FALSE(read_settings_object(settings).has_value()) << bad;
    }

    // A folder where the file should be is unreadable, not fatal.
    fs::remove(settings);
    fs::create_directory(settings);
    EXPECT_EQ(prefs_script(settings), "window.__DUZARER_PREFS__ = null;");
}

TEST(Backgrounds, ExtensionIsCleanedToEightLettersOrDigits) {
    const std::pair<std::string, std::string> cases[] = {
        {".JPEG!", "jpeg"}, {"", "png"},      {"abcdefghijk", "abcdefgh"}, {"!!!", "png"}, {"Png", "png"},
        {"../x/y", "xy"},   {"wéb p", "wbp"}, {"a1b2c3d4e5", "a1b2c3d4"},
    };
    // The extension is lowercased, reduced to ASCII letters and digits and limited to eight
    // characters, and it becomes png when nothing is left, so ../x/y gives xy.
    for (const auto& [ext, cleaned] : cases) EXPECT_EQ(clean_background_extension(ext), cleaned) << ext;
}

TEST(Backgrounds, SetReplacesTheSlotsImageAndLeavesTheOtherSlot) {
    TempDir dir;
    const auto folder = dir.path() / "backgrounds";
    EXPECT_FALSE(get_backgrounds(folder).home.has_value());  // no folder yet

    write_text(folder / "home.gif", "old");
    write_text(folder / "editor.png", "editor");
    write_text(folder / "homely.png", "not a slot image");
    // The picture is stored as the slot name plus the cleaned extension. home.gif goes because it
    // belongs to the slot, while homely.png only shares its start and stays.
    const std::string stored = set_background(folder, "home", "new", ".JPEG!");
    EXPECT_EQ(stored, (folder / "home.jpeg").string());
    EXPECT_EQ(read_file(folder / "home.jpeg"), "new");
    EXPECT_FALSE(fs::exists(folder / "home.gif"));
    EXPECT_TRUE(fs::exists(folder / "homely.png"));

    const Backgrounds found = get_backgrounds(folder);
    EXPECT_EQ(found.home, stored);
    EXPECT_EQ(found.editor, (folder / "editor.png").string());

    // An empty extension falls back to png, which matches the name of the existing editor picture.
    EXPECT_EQ(set_background(folder, "editor", "x", ""), (folder / "editor.png").string());
    clear_background(folder, "home");
    EXPECT_FALSE(get_backgrounds(folder).home.has_value());
    EXPECT_TRUE(get_backgrounds(folder).editor.has_value());
}

TEST(Backgrounds, AFailedWriteKeepsTheOldPicture) {
    TempDir dir;
    const auto folder = dir.path() / "backgrounds";
    write_text(folder / "home.gif", "old picture");
    write_text(folder / "editor.png", "editor picture");
    for (const char* ext : {"png", "gif"}) {
        SCOPED_TRACE(ext);
        try {
            // The 100000-byte picture is far above the 4096 given to FileSizeLimit, so the write
            // must fail with an Io error. The png case writes under a new name, and the gif case
            // under the old picture's own name.
            const FileSizeLimit full_disk(4096);
            set_background(folder, "home", std::string(100'000, 'p'), ext);
            ADD_FAILURE() << "wrote past the limit";
        } catch (const AppError& e) {
            EXPECT_EQ(e.kind(), ErrorKind::Io);
        }
        // After either failure the old gif is intact and is still reported as the home picture.
        EXPECT_EQ(read_file(folder / "home.gif"), "old picture");
        EXPECT_EQ(get_backgrounds(folder).home, (folder / "home.gif").string());
    }
    // The same extension again replaces the picture in place.
    EXPECT_EQ(set_background(folder, "home", "newer", "gif"), (folder / "home.gif").string());
    EXPECT_EQ(read_file(folder / "home.gif"), "newer");
    // Only home.gif and editor.png remain, so the failed writes left no partial file behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 2);
}

TEST(Backgrounds, SlotNamesAreExactAndAFolderNamedLikeASlotIsNoImage) {
    TempDir dir;
    const auto folder = dir.path() / "backgrounds";
    for (const std::string slot : {"Home", "", "home ", "../home", "background"}) {
        try {
            set_background(folder, slot, "x", "png");
            ADD_FAILURE() << slot;
        } catch (const AppError& e) {
            // Slot names must match exactly, with no change of case, no padding and no path parts.
            EXPECT_EQ(e.text(), "Unknown background slot '" + slot + "'.");
        }
        EXPECT_THROW(clear_background(folder, slot), AppError);
    }
    EXPECT_FALSE(fs::exists(folder));  // nothing was created for a bad slot

    clear_background(folder, "editor");  // a missing folder is not an error
    EXPECT_FALSE(fs::exists(folder));

    fs::create_directories(folder / "home");
    EXPECT_FALSE(get_backgrounds(folder).home.has_value());
}

}  // namespace
}  // namespace duzarer::testing
