#pragma once

#include <sys/types.h>
#include <array>
#include <cstdint>

#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "core/json.h"
#include "notes/organisation.h"

namespace duzarer {

struct StorageCategory {
    std::string id;
    std::uint64_t bytes = 0;
    std::uint64_t count = 0;
};

// How many bytes (and items) pages, notebooks, images, media, the Recycle Bin and
// everything else take.
struct StorageUsage {
    std::uint64_t total = 0;
    std::string path;  // the data folder
    std::array<StorageCategory, 6> categories = {
        {{"pages"}, {"notebooks"}, {"images"}, {"media"}, {"trash"}, {"other"}}};
};

// The places the report looks at.
struct StorageLocations {
    std::filesystem::path notes_dir;
    std::filesystem::path trash_dir;
    std::filesystem::path backgrounds_dir;
    std::filesystem::path settings_file;  // graph-layout.json lies beside it
    std::filesystem::path app_data_dir;   // holds index.sqlite and its journal files
};

// The bytes in folders whose files are written once and never changed, such as the page
// history's loose objects (a hundred thousand files for as many notes). A folder's count is
// kept while its stamp stays the same, since adding, removing or renaming a file changes it.
class SettledFolderSizes {
public:
    // The bytes of the regular files directly inside folder; 0 when it can't be listed.
    std::uint64_t bytes_in(const std::filesystem::path& folder);

private:
    struct Stamp {
        ino_t inode;
        std::int64_t modified_s, modified_ns, changed_s, changed_ns;
        bool operator==(const Stamp&) const = default;
    };
    struct Counted {
        Stamp stamp;
        std::uint64_t bytes;
    };
    std::mutex mutex_;
    std::map<std::string, Counted> counted_;
};

// Measures everything on disk. membership, from the index, tells notebooks and their pages
// apart from other notes (see notebook_membership). Folders that can't be listed are skipped,
// sizes that can't be read count as 0, and links are never followed. The page history's
// object folders are counted through history_objects, which keeps their sizes between calls.
StorageUsage measure_storage(const NotebookMembership& membership, const StorageLocations& where,
                             SettledFolderSizes& history_objects);

Json storage_usage_to_json(const StorageUsage& usage);

}  // namespace duzarer
