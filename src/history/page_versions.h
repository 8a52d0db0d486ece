#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "history/repository.h"

namespace duzarer {

// One recorded version of a page.
struct PageVersion {
    std::string version;  // the commit's id: 40 hexadecimal digits
    std::string at;       // when it was recorded, YYYY-MM-DDTHH:MM:SSZ
    std::uint64_t size = 0;
    std::string summary;  // the commit's first line
    std::string path;     // where the file was then, relative to the data folder
};

// The versions of the file at path (relative to the data folder) in the history, newest
// first. The file is followed back through renames, and through a stay in the Recycle Bin.
// A version is listed only when its page differs from the version before it in more than
// its view state (cursor, wrap, preview, side panel) and its times.
std::vector<PageVersion> list_page_versions(NotesRepository& repository, const std::string& path);

// The version's text and record, or nothing when the version is not one of the file's.
struct PageVersionText {
    PageVersion version;
    std::string text;
};
std::optional<PageVersionText> read_page_version(NotesRepository& repository, const std::string& path,
                                                 const std::string& version);

}  // namespace duzarer
