/*
 * Looks up the page files compiled into the executable by their exact request path, and maps a
 * file name's extension to the Content-Type it is served with. Both are linear scans over fixed
 * tables, so each result depends only on the argument.
 */
#include "server/page_assets.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

namespace duzarer {

// The comparison is exact and case-sensitive, so a path that still carries a query string, or
// lacks its leading slash, finds nothing.
std::optional<EmbeddedFile> find_page_file(std::string_view path) {
    for (const auto& file : embedded_page_files())
        if (path == file.path) return file;
    return std::nullopt;
}

std::string content_type_for(std::string_view file_name) {
    static const std::array<std::pair<std::string_view, std::string_view>, 30> types = {{
        {"html", "text/html; charset=utf-8"}, {"js", "text/javascript; charset=utf-8"},
        {"mjs", "text/javascript; charset=utf-8"}, {"css", "text/css; charset=utf-8"},
        {"json", "application/json"}, {"map", "application/json"},
        {"svg", "image/svg+xml"}, {"png", "image/png"},
        {"jpg", "image/jpeg"}, {"jpeg", "image/jpeg"},
        {"gif", "image/gif"}, {"webp", "image/webp"},
        {"bmp", "image/bmp"}, {"ico", "image/x-icon"},
        {"avif", "image/avif"}, {"tif", "image/tiff"},
        {"tiff", "image/tiff"}, {"woff", "font/woff"},
        {"woff2", "font/woff2"}, {"ttf", "font/ttf"},
        {"otf", "font/otf"}, {"wasm", "application/wasm"},
        {"mp3", "audio/mpeg"}, {"wav", "audio/wav"},
        {"ogg", "audio/ogg"}, {"m4a", "audio/mp4"},
        {"mp4", "video/mp4"}, {"webm", "video/webm"},
        {"mov", "video/quicktime"}, {"txt", "text/plain; charset=utf-8"},
    }};
    // Only the text after the last dot counts: "app.min.JS" gives "JS", lowered to "js", hence
    // text/javascript. A name ending in a dot gives an empty extension, which matches no entry.
    const auto dot = file_name.rfind('.');
    if (dot == std::string_view::npos) return "application/octet-stream";
    std::string ext(file_name.substr(dot + 1));
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    // Each of the thirty extensions appears once, so the order of the table does not change any
    // result.
    for (const auto& [e, type] : types)
        if (e == ext) return std::string(type);
    return "application/octet-stream";
}

} // namespace duzarer
