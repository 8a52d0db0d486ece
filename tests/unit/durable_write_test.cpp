// What reaches the disk when a file is replaced. The test executable wraps the C library's
// fsync to record every folder synced and what the replaced file held at that moment.
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "core/files.h"
#include "support/temp_dir.h"

namespace {

// One directory fsync seen while a file is watched: the folder's path and the watched file's text
// at that moment.
struct FolderSync {
    std::string folder;
    std::string watched_file_text;  // the watched file's content when the folder was synced
};

std::mutex sync_mutex;
std::string watched_file;  // empty: record nothing
std::vector<FolderSync> folder_syncs;

}  // namespace

// Replaces fsync for the whole test executable and forwards every call to the next definition
// dlsym finds. Only directory descriptors are recorded, and only while watched_file is set.
extern "C" int fsync(int fd) {
    using Fsync = int (*)(int);
    static const auto real_fsync = reinterpret_cast<Fsync>(::dlsym(RTLD_NEXT, "fsync"));
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        const std::lock_guard lock(sync_mutex);
        if (!watched_file.empty()) {
            char target[4096] = {};
            // The folder path is read back through the process's /proc descriptor links, which is
            // Linux-specific. A failed readlink records an empty folder name.
            const auto link = "/proc/self/fd/" + std::to_string(fd);
            const ssize_t length = ::readlink(link.c_str(), target, sizeof target - 1);
            std::string text;
            try {
                text = duzarer::read_file(watched_file);
            } catch (...) {
                text = "(unreadable)";
            }
            folder_syncs.push_back({std::string(target, length > 0 ? length : 0), text});
        }
    }
    return real_fsync(fd);
}

namespace duzarer::testing {
namespace {

namespace fs = std::filesystem;

TEST(DurableWrite, TheFolderIsSyncedAfterTheRename) {
    TempDir dir;
    const fs::path file = dir.path() / "note.md";
    write_file_atomically(file, "old");
    {
        const std::lock_guard lock(sync_mutex);
        watched_file = file.string();
        folder_syncs.clear();
    }
    write_file_atomically(file, "new");
    const std::lock_guard lock(sync_mutex);
    watched_file.clear();
    // Exactly one folder sync. It saw "new" in the file, so the rename had already happened when
    // the folder was synced.
    ASSERT_EQ(folder_syncs.size(), 1u);
    EXPECT_EQ(folder_syncs[0].folder, dir.path().string());
    EXPECT_EQ(folder_syncs[0].watched_file_text, "new");
}

TEST(DurableWrite, ReplacedFilesKeepTheirPermissionsAndNewOnesArePrivate) {
    TempDir dir;
    // Under a umask of 022 a plain new file would get 0644, so expecting 0600 shows that new files
    // are made private on purpose.
    const mode_t old_umask = ::umask(022);
    const struct {
        mode_t before;  // 0: the file is new
        mode_t after;
    } cases[] = {{0, 0600}, {0600, 0600}, {0640, 0640}, {0604, 0604}, {0755, 0755}};
    int n = 0;
    for (const auto& c : cases) {
        const fs::path file = dir.path() / ("f" + std::to_string(n++));
        if (c.before) {
            write_file_atomically(file, "before");
            ::chmod(file.c_str(), c.before);
        }
        write_file_atomically(file, "after");
        struct stat info {};
        ASSERT_EQ(::stat(file.c_str(), &info), 0);
        // Only the permission bits, including setuid, setgid and sticky, are compared. On failure
        // the starting mode is printed in octal.
        EXPECT_EQ(info.st_mode & 07777, c.after) << std::oct << c.before;
    }
    ::umask(old_umask);
}

}  // namespace
}  // namespace duzarer::testing
