#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/json.h"

namespace duzarer {

// The header of a note file, in the order its keys are written.
struct Frontmatter {
    std::string id;
    std::string title = "Untitled";
    std::string subject;
    std::vector<std::string> tags;
    std::string kind;    // "folder" for a notebook
    std::string folder;  // a page's notebook id
    std::string language = "en";
    std::string font = "Inter";
    bool favorite = false;
    bool pinned = false;
    std::int64_t position = 0;  // 0: not placed
    bool wrap = false;
    bool preview = false;
    std::string sidebar;
    std::uint64_t cursor = 0;
    std::string last_page;  // lastPage
    std::string created_at;  // createdAt
    std::string updated_at;  // updatedAt

    bool is_notebook() const { return kind == "folder"; }
    bool operator==(const Frontmatter&) const = default;
};

struct Note {
    Frontmatter meta;
    std::string body;
    std::string path;  // the file it was read from or written to
};

// A note as the index knows it: no body, no view state.
struct NoteSummary {
    std::string id;
    std::string path;
    std::string title;
    std::string subject;
    std::vector<std::string> tags;
    std::string language;
    std::string font;
    bool favorite = false;
    std::string created_at;
    std::string updated_at;
    std::string kind;
    std::string folder;
    bool pinned = false;
    std::int64_t position = 0;
};

// JSON forms with their fixed key orders.
Json note_to_json(const Note& note);
Json summary_to_json(const NoteSummary& summary);
Json summaries_to_json(const std::vector<NoteSummary>& summaries);

// Appends summary_to_json(summary) as JSON text, byte for byte as the JSON library writes it,
// without building the value.
void append_summary_json(std::string& out, const NoteSummary& summary);
// The same for note_to_json(note): an imported page's body can be tens of megabytes, which the
// library escapes a character at a time.
void append_note_json(std::string& out, const Note& note);

} // namespace duzarer
