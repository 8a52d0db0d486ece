/*
 * Checks three file helpers: which note ids may become file names, which leftovers of atomic
 * writes a sweep deletes, and that an atomic write leaves only its target behind. Every refused id
 * must surface as an AppError carrying the fixed invalid-id text.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <vector>

#include "core/app_error.h"
#include "core/files.h"
#include "core/ids.h"
#include "support/temp_dir.h"

namespace duzarer::testing {
namespace {

namespace fs = std::filesystem;

TEST(NoteIds, OnlyIdsThatStayInTheirFolderBecomeFileNames) {
    // Spaces, dots inside the name and multi-byte UTF-8 are accepted. The refusals below cover
    // empty and dot-only names, a leading dot, either slash, an embedded NUL and control
    // characters.
    for (const std::string id : {"3f0c9a62-5b1e-4d7e-9a41-0c2b7e5d8f10", "a b.c", "caf\xC3\xA9", "x..y"})
        EXPECT_NO_THROW(check_id_for_file_name(id)) << id;
    // The three-argument string constructor keeps the NUL byte, which a plain literal would end
    // at.
    const std::vector<std::string> refused = {"", ".", "..", "../escape", ".hidden", "a/b", "a\\b", std::string("a\0b", 3),
                                              "tab\there", "c1\xC2\x85"};
    for (const auto& id : refused) {
        try {
            check_id_for_file_name(id);
            // Reached only when no exception was thrown, so the id was wrongly accepted.
            ADD_FAILURE() << id;
        } catch (const AppError& e) {
            EXPECT_EQ(e.text(), "Invalid note id.");
        }
    }
}

TEST(TemporaryFiles, OnlyStaleLeftoversOfAtomicWritesAreRemoved) {
    TempDir dir;
    // Creates a one-byte file and, when old is set, backdates it two minutes so the sweep sees it
    // as stale.
    const auto touch = [&](const std::string& name, bool old) {
        std::ofstream(dir.path() / name) << "x";
        if (old) fs::last_write_time(dir.path() / name, fs::file_time_type::clock::now() - std::chrono::minutes(2));
    };
    touch(".a.md.0123456789ab.tmp", true);       // removed
    touch(".settings.json.ffffffffffff.tmp", true);  // removed
    touch(".b.md.0123456789ab.tmp", false);      // a write in progress
    touch("a.md.0123456789ab.tmp", true);        // no leading dot
    touch(".a.md.0123456789AB.tmp", true);       // upper-case digits
    touch(".a.md.0123456789a.tmp", true);        // too few digits
    touch("..0123456789ab.tmp", true);           // no target name
    touch(".a.md.0123456789ab.tmp.md", true);    // another suffix
    touch("a.md", true);
    fs::create_directory(dir.path() / ".c.md.0123456789ab.tmp");
    fs::last_write_time(dir.path() / ".c.md.0123456789ab.tmp",
                        fs::file_time_type::clock::now() - std::chrono::minutes(2));
    fs::create_symlink(dir.path() / "a.md", dir.path() / ".d.md.0123456789ab.tmp");

    // Only the first two names have the leading dot, a target name, twelve lower-case hex digits
    // and the .tmp end, and are also old. The fresh file, the near misses, the directory and the
    // symlink are kept, so the count is 2.
    EXPECT_EQ(remove_stale_temporary_files(dir.path()), 2u);
    std::set<std::string> left;
    for (const auto& entry : fs::directory_iterator(dir.path())) left.insert(entry.path().filename());
    EXPECT_EQ(left, (std::set<std::string>{".b.md.0123456789ab.tmp", "a.md.0123456789ab.tmp",
                                           ".a.md.0123456789AB.tmp", ".a.md.0123456789a.tmp", "..0123456789ab.tmp",
                                           ".a.md.0123456789ab.tmp.md", "a.md", ".c.md.0123456789ab.tmp",
                                           ".d.md.0123456789ab.tmp"}));
    // A folder that does not exist gives zero rather than an error.
    EXPECT_EQ(remove_stale_temporary_files(dir.path() / "missing"), 0u);
}

TEST(TemporaryFiles, AnAtomicWriteLeavesNoTemporaryFile) {
    TempDir dir;
    write_file_atomically(dir.path() / "n.md", "text");
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.path())) names.push_back(entry.path().filename());
    EXPECT_EQ(names, std::vector<std::string>{"n.md"});
    // The sweep's name pattern is also offered as a predicate, checked here on a well-formed name.
    EXPECT_TRUE(is_atomic_write_temporary_name(".n.md.0123456789ab.tmp"));
}

}  // namespace
}  // namespace duzarer::testing
