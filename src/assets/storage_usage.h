#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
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

// Measures everything on disk. membership, from the index, tells notebooks and their pages
// apart from other notes (see notebook_membership). Folders that can't be listed are skipped,
// sizes that can't be read count as 0, and links are never followed.
StorageUsage measure_storage(const NotebookMembership& membership, const StorageLocations& where);

Json storage_usage_to_json(const StorageUsage& usage);

}  // namespace duzarer
