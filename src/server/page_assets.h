#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace duzarer {

// A file of the built page, compiled into the executable.
struct EmbeddedFile {
    const char* path;  // "/index.html", "/assets/index-1a2b.js", ...
    const unsigned char* begin;
    const unsigned char* end;

    std::string_view bytes() const {
        return {reinterpret_cast<const char*>(begin), static_cast<std::size_t>(end - begin)};
    }
};

const std::vector<EmbeddedFile>& embedded_page_files();
std::optional<EmbeddedFile> find_page_file(std::string_view path);

// Content type from a file name's extension; "application/octet-stream" when unknown.
std::string content_type_for(std::string_view file_name);

} // namespace duzarer
