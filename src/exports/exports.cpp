/*
 * Builds export files and writes them under free names. One kind is an HTML document for word
 * processors, made from a title and body HTML. The other is a byte-for-byte copy of a note file,
 * named after its parsed title. Both go through write_export, which asks export_destination_in for
 * a name and retries until create_new_file makes the file.
 */
#include "exports/exports.h"

#include "core/app_error.h"
#include "core/files.h"
#include "core/markup.h"
#include "core/new_file.h"
#include "core/unicode.h"
#include "exports/export_destination.h"
#include "notes/note_format.h"

namespace duzarer {
namespace {

// Fonts, bordered table cells and a quote bar, embedded in the document's head so the export needs
// no separate style file.
constexpr std::string_view kWordStyle =
    "body{font-family:Calibri,Segoe UI,sans-serif;line-height:1.5;}table{border-collapse:collapse;}"
    "td,th{border:1px solid #cbd5e1;padding:4pt 6pt;}pre,code{font-family:Consolas,monospace;}"
    "blockquote{border-left:3pt solid #cbd5e1;margin-left:0;padding-left:9pt;color:#475569;}";

// Two exports started together may pick the same free name; the one that loses moves on
// to the next free name instead of replacing the other's file.
std::filesystem::path write_export(const std::filesystem::path& folder, std::string_view title,
                                   std::string_view extension, std::string_view bytes) {
    for (;;) {
        const auto destination = export_destination_in(folder, title, extension);
        // A false result means the name was claimed after it was chosen, so the loop asks for the
        // next free name.
        if (create_new_file(destination, bytes)) return destination;
    }
}

}  // namespace

std::string word_document(std::string_view title, std::string_view html) {
    std::string out;
    out.reserve(html.size() + 1024);
    out += R"(<html xmlns:o="urn:schemas-microsoft-com:office:office" xmlns:w="urn:schemas-microsoft-com:office:word" )"
           R"(xmlns="http://www.w3.org/TR/REC-html40">)";
    out += '\n';
    out += R"(<head><meta charset="utf-8"><title>)";
    out += escape_markup_text(title);
    out += "</title>\n<style>";
    out += kWordStyle;
    out += "</style></head>\n<body>";
    out += html;
    out += "</body></html>";
    return out;
}

std::filesystem::path export_doc_to(const std::filesystem::path& folder, std::string_view title,
                                    std::string_view html) {
    return write_export(folder, title, "doc", word_document(title, html));
}

std::filesystem::path export_note_file_to(const std::filesystem::path& folder, const std::filesystem::path& note_file) {
    const std::string text = read_file(note_file);
    // Checked before parsing, so non-UTF-8 bytes fail as an I/O error and every copy written is
    // valid UTF-8.
    if (!is_valid_utf8(text)) throw AppError::io("stream did not contain valid UTF-8");
    const Note note = parse_note(text, note_file);  // only for its title
    return write_export(folder, note.meta.title, "md", text);
}

}  // namespace duzarer
