#include "notes/note.h"

namespace duzarer {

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

Json summaries_to_json(const std::vector<NoteSummary>& summaries) {
    Json j = Json::array();
    for (const auto& s : summaries) j.push_back(summary_to_json(s));
    return j;
}

} // namespace duzarer
