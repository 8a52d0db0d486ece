/*
 * Turns notes and note summaries into JSON in two ways: as Json values built key by key, and as
 * text appended straight to a caller's string. The text writers emit the same keys in the same
 * order as their Json counterparts, so either form can answer a command. A summary carries the
 * listing's fields. A note adds wrap, preview, sidebar, cursor, lastPage and body between position
 * and createdAt.
 */
#include "notes/note.h"

#include <algorithm>

#include "core/json_text.h"

namespace duzarer {
namespace {

// Writes the tags key and its array. It starts with a comma, so it only goes after another field.
// No tags give "tags":[], and each tag is written by append_json_string, separated by commas.
void append_tags_field(std::string& out, const std::vector<std::string>& tags) {
    out += ",\"tags\":[";
    for (std::size_t i = 0; i < tags.size(); ++i) {
        if (i > 0) out += ',';
        append_json_string(out, tags[i]);
    }
    out += ']';
}

}  // namespace

Json note_to_json(const Note& note) {
    const Frontmatter& f = note.meta;
    Json j = Json::object();
    j["id"] = f.id;
    j["title"] = f.title;
    j["subject"] = f.subject;
    j["tags"] = f.tags;
    j["kind"] = f.kind;
    j["folder"] = f.folder;
    j["language"] = f.language;
    j["font"] = f.font;
    j["favorite"] = f.favorite;
    j["pinned"] = f.pinned;
    j["position"] = f.position;
    j["wrap"] = f.wrap;
    j["preview"] = f.preview;
    j["sidebar"] = f.sidebar;
    j["cursor"] = f.cursor;
    j["lastPage"] = f.last_page;
    j["body"] = note.body;
    j["createdAt"] = f.created_at;
    j["updatedAt"] = f.updated_at;
    j["path"] = note.path;
    return j;
}

Json summary_to_json(const NoteSummary& s) {
    Json j = Json::object();
    j["id"] = s.id;
    j["title"] = s.title;
    j["subject"] = s.subject;
    j["tags"] = s.tags;
    j["kind"] = s.kind;
    j["folder"] = s.folder;
    j["language"] = s.language;
    j["font"] = s.font;
    j["favorite"] = s.favorite;
    j["pinned"] = s.pinned;
    j["position"] = s.position;
    j["createdAt"] = s.created_at;
    j["updatedAt"] = s.updated_at;
    j["path"] = s.path;
    return j;
}

// Each prefix carries the separator and the key, and the first one also the opening brace, so the
// fields must stay in this order for the text to stay one JSON object. Flags are written as
// literal true or false, and position as a bare number from std::to_string.
void append_summary_json(std::string& out, const NoteSummary& s) {
    append_json_field(out, "{\"id\":", s.id);
    append_json_field(out, ",\"title\":", s.title);
    append_json_field(out, ",\"subject\":", s.subject);
    append_tags_field(out, s.tags);
    append_json_field(out, ",\"kind\":", s.kind);
    append_json_field(out, ",\"folder\":", s.folder);
    append_json_field(out, ",\"language\":", s.language);
    append_json_field(out, ",\"font\":", s.font);
    out += s.favorite ? ",\"favorite\":true" : ",\"favorite\":false";
    out += s.pinned ? ",\"pinned\":true" : ",\"pinned\":false";
    out += ",\"position\":";
    out += std::to_string(s.position);
    append_json_field(out, ",\"createdAt\":", s.created_at);
    append_json_field(out, ",\"updatedAt\":", s.updated_at);
    append_json_field(out, ",\"path\":", s.path);
    out += '}';
}

void append_note_json(std::string& out, const Note& note) {
    const Frontmatter& f = note.meta;
    append_json_field(out, "{\"id\":", f.id);
    append_json_field(out, ",\"title\":", f.title);
    append_json_field(out, ",\"subject\":", f.subject);
    append_tags_field(out, f.tags);
    append_json_field(out, ",\"kind\":", f.kind);
    append_json_field(out, ",\"folder\":", f.folder);
    append_json_field(out, ",\"language\":", f.language);
    append_json_field(out, ",\"font\":", f.font);
    out += f.favorite ? ",\"favorite\":true" : ",\"favorite\":false";
    out += f.pinned ? ",\"pinned\":true" : ",\"pinned\":false";
    out += ",\"position\":";
    out += std::to_string(f.position);
    // The note-only fields sit between position and createdAt, in the same order as note_to_json.
    out += f.wrap ? ",\"wrap\":true" : ",\"wrap\":false";
    out += f.preview ? ",\"preview\":true" : ",\"preview\":false";
    append_json_field(out, ",\"sidebar\":", f.sidebar);
    out += ",\"cursor\":";
    out += std::to_string(f.cursor);
    append_json_field(out, ",\"lastPage\":", f.last_page);
    append_json_field(out, ",\"body\":", note.body);
    append_json_field(out, ",\"createdAt\":", f.created_at);
    append_json_field(out, ",\"updatedAt\":", f.updated_at);
    append_json_field(out, ",\"path\":", note.path);
    out += '}';
}

// One object per summary, in the given order; an empty list gives [].
Json summaries_to_json(const std::vector<NoteSummary>& summaries) {
    Json j = Json::array();
    for (const auto& s : summaries) j.push_back(summary_to_json(s));
    return j;
}

}  // namespace duzarer
