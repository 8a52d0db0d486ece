#pragma once

#include <dirent.h>

#include <filesystem>
#include <memory>

namespace duzarer {

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};
// An open folder, closed when its owner goes; empty when it could not be opened.
using UniqueDir = std::unique_ptr<DIR, DirCloser>;

inline UniqueDir open_dir(const std::filesystem::path& folder) { return UniqueDir(::opendir(folder.c_str())); }

}  // namespace duzarer
