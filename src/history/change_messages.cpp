/*
 * Builds the one-line messages stored with history commits. A page change is classified by which
 * of its before and after texts exist. Titles come from the note header, or else the file's stem,
 * flattened to one line of at most 80 bytes plus an ellipsis and shown in curly quotes.
 */
#include "history/change_messages.h"

#include <filesystem>

#include "core/app_error.h"
#include "notes/note_format.h"

namespace duzarer {
namespace {

constexpr std::size_t kLongestTitle = 80;

std::string quoted(const std::string& title) { return "\u201c" + title + "\u201d"; }

std::string plural(std::size_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// One line, and not too long for a list: line breaks become spaces, the rest is cut at a
// character boundary.
std::string one_line(std::string text) {
    for (char& c : text)
        if (c == '\n' || c == '\r' || c == '\t') c = ' ';
    if (text.size() <= kLongestTitle) return text;
    // If byte 80 continues a multi-byte character, cut moves back to that character's first byte;
    // a two-byte character at bytes 79 and 80 leaves 79 bytes before the ellipsis.
    std::size_t cut = kLongestTitle;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return text.substr(0, cut) + "\u2026";
}

}  // namespace

std::string title_for_history(const std::string& path, const std::optional<std::string>& text) {
    if (text) {
        try {
            // Any exception from parsing the header falls back to the file name, not only a format
            // error.
            return one_line(parse_note_header(*text).title);
        } catch (const std::exception&) {
            // A file without a readable header is named after its file.
        }
    }
    return one_line(std::filesystem::path(path).stem().string());
}

std::string describe_page_change(const std::string& path, const std::optional<std::string>& before,
                                 const std::optional<std::string>& after, NoteChange change, bool reported) {
    if (!before && after) {
        const std::string title = quoted(title_for_history(path, after));
        if (change == NoteChange::Restored) return "Restored " + title + " from the Recycle Bin";
        // reported chooses "Created" for the app's own saves and "Added" for files that appeared
        // otherwise; a restored file is described as restored whatever reported is.
        return (reported ? "Created " : "Added ") + title;
    }
    if (before && !after) {
        const std::string title = quoted(title_for_history(path, before));
        if (change == NoteChange::Deleting) return "Moved " + title + " to the Recycle Bin";
        return "Removed " + title;
    }
    // Reached when both texts exist, and also when neither does; in that case both titles are the
    // file's stem and the message says "Edited".
    const std::string old_title = title_for_history(path, before);
    const std::string new_title = title_for_history(path, after);
    if (old_title != new_title) return "Renamed " + quoted(old_title) + " to " + quoted(new_title);
    return "Edited " + quoted(new_title);
}

std::string describe_many_changes(std::size_t pages) { return "Changes to " + plural(pages, "page", "pages"); }

std::string describe_start_up_changes(std::size_t pages) {
    return "Changes to " + plural(pages, "page", "pages") + " made while Duzarer was closed";
}

std::string describe_attachment_changes(std::size_t added, std::size_t removed, std::size_t changed) {
    std::string text = "Attachments:";
    const char* separator = " ";
    // The first part follows a space and later ones a comma: (2, 0, 1) gives "Attachments: 2
    // added, 1 changed", and all zeros leave "Attachments:".
    auto part = [&](std::size_t count, const char* what) {
        if (count == 0) return;
        text += separator + std::to_string(count) + " " + what;
        separator = ", ";
    };
    part(added, "added");
    part(removed, "removed");
    part(changed, "changed");
    return text;
}

std::string describe_version_restore(const std::string& recorded_at) {
    // YYYY-MM-DDTHH:MM:SSZ shown as YYYY-MM-DD HH:MM (UTC).
    const std::string shown =
        recorded_at.size() >= 16 ? recorded_at.substr(0, 10) + " " + recorded_at.substr(11, 5) + " UTC" : recorded_at;
    return "Restored the version of " + shown;
}

}  // namespace duzarer
