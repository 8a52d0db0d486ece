// The note file reader: any text is read or refused with an AppError, never a crash; the
// header-only reader agrees with the full one; what is read is written back and read again
// unchanged; and the line-by-line header reader never disagrees with libyaml.
#include "core/app_error.h"
#include "fuzz_check.h"
#include "notes/header_reader.h"
#include "notes/note_format.h"

using namespace duzarer;
using fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    const std::string_view text = fuzz::as_text(data, size);

    // The text as the YAML of a header: the quick reader may only answer what libyaml answers.
    if (const auto quick = read_written_header(text)) {
        try {
            require(*quick == read_header_with_libyaml(text, 2), "both header readers read the same fields");
        } catch (const AppError&) {
            require(false, "libyaml reads what the quick reader reads");
        }
    }

    // The text as a whole note file.
    Note note;
    std::string error;
    try {
        note = parse_note(text, "fuzz.md");
    } catch (const AppError& e) {
        error = e.text();
    }
    std::string header_error;
    Frontmatter header;
    try {
        header = parse_note_header(text);
    } catch (const AppError& e) {
        header_error = e.text();
    }
    require(error == header_error, "the header-only reader fails exactly when the full reader does");
    if (!error.empty()) return 0;
    require(header == note.meta, "the header-only reader reads the same header");

    const std::string written = render_note(note.meta, note.body);
    const Note again = parse_note(written, "fuzz.md");
    require(again.meta == note.meta, "a written header reads back unchanged");
    require(again.body == note.body, "a written body reads back unchanged");
    require(render_note(again.meta, again.body) == written, "writing is stable");
    return 0;
}
