#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace duzarer {

// HOME/Downloads. Throws AppError "Couldn't find the Downloads folder: ..." when there is
// no home folder.
std::filesystem::path downloads_dir();

// The file name stem an export of a page with this title gets: characters that file
// systems refuse become "_", surrounding blanks and dots go, at most 120 characters,
// "note" when nothing is left.
std::string clean_export_name(std::string_view title);

// The first free "{name}.{extension}", "{name} (1).{extension}", ... in folder, which is
// created when missing. Nothing else is written. Throws AppError::io.
std::filesystem::path export_destination_in(const std::filesystem::path& folder, std::string_view title,
                                            std::string_view extension);

// export_destination_in the Downloads folder.
std::filesystem::path export_destination(std::string_view title, std::string_view extension);

}  // namespace duzarer
