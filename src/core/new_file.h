#pragma once

#include <filesystem>
#include <string_view>

namespace duzarer {

// Creates a file that must not exist yet and fills it, never replacing anything: the bytes
// go to a temporary file beside it, which is then hard-linked under the final name (the
// link fails when the name is taken) and removed. Readers never see a partial file.
// Returns false, writing nothing, when something already exists at path. Throws AppError::io.
bool create_new_file(const std::filesystem::path& path, std::string_view bytes);

}  // namespace duzarer
