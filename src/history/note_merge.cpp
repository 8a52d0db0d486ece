/*
 * Merges two versions of a note against their common base. merge_note_texts parses all three texts
 * and merges the content fields one by one with merge_field, giving up if any of them conflict.
 * View, order and pin fields conflict in favour of ours, and the timestamps by min or max. The
 * body is then merged with merge_lines and the note is rendered again. merge_lines handles the
 * trivial cases itself and otherwise hands the three texts to libgit2's file merge. conflict_copy
 * turns the other side's text into a note with its own id for when merging fails.
 */
#include "history/note_merge.h"

#include <git2.h>

#include <cstring>

#include "history/git.h"
#include "notes/note_format.h"

namespace duzarer {
namespace {

// The merged value of one field, or false when both sides changed it differently.
template <typename T>
bool merge_field(const T* base, const T& ours, const T& theirs, T& out) {
    // Equal sides win outright, even with no base. Otherwise the side still equal to the base kept
    // it, so the other side's change is taken. With no base, differing sides always conflict.
    if (ours == theirs) {
        out = ours;
    } else if (base && ours == *base) {
        out = theirs;
    } else if (base && theirs == *base) {
        out = ours;
    } else {
        return false;
    }
    return true;
}

std::optional<Note> read_note(const std::string& text) {
    try {
        // Parsed with an empty path; any exception means the text is not a readable note.
        return parse_note(text, {});
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace

std::optional<std::string> merge_lines(const std::string& base, const std::string& ours, const std::string& theirs) {
    // The trivial cases skip libgit2: for example, ours equal to base means only theirs changed,
    // so theirs is the result.
    if (ours == theirs) return ours;
    if (ours == base) return theirs;
    if (theirs == base) return ours;
    git::Library library;
    git_merge_file_input inputs[3];
    const std::string* texts[3] = {&base, &ours, &theirs};
    for (int i = 0; i < 3; ++i) {
        // Each input points into the caller's strings without a copy, so they must outlive
        // git_merge_file; the null options mean libgit2's defaults.
        git_merge_file_input_init(&inputs[i], GIT_MERGE_FILE_INPUT_VERSION);
        inputs[i].ptr = texts[i]->data();
        inputs[i].size = texts[i]->size();
    }
    git_merge_file_result result;
    std::memset(&result, 0, sizeof result);
    if (git_merge_file(&result, &inputs[0], &inputs[1], &inputs[2], nullptr) < 0) return std::nullopt;
    std::optional<std::string> merged;
    // Overlapping changes still come back as a successful call, but with automergeable false, and
    // that case gives nothing; the result is freed either way once copied.
    if (result.automergeable) merged = std::string(result.ptr, result.len);
    git_merge_file_result_free(&result);
    return merged;
}

std::optional<std::string> merge_note_texts(const std::optional<std::string>& base_text, const std::string& ours_text,
                                            const std::string& theirs_text) {
    if (ours_text == theirs_text) return ours_text;
    const auto ours = read_note(ours_text);
    const auto theirs = read_note(theirs_text);
    const auto base = base_text ? read_note(*base_text) : std::nullopt;
    // If either side fails to parse, or a given base fails to parse, the whole files are merged as
    // plain lines, with an absent base taken as empty text.
    if (!ours || !theirs || (base_text && !base)) {
        // Not notes this app can read: merged as plain lines, or not at all.
        return merge_lines(base_text.value_or(""), ours_text, theirs_text);
    }
    const Frontmatter* b = base ? &base->meta : nullptr;
    const Frontmatter& o = ours->meta;
    const Frontmatter& t = theirs->meta;
    Frontmatter m;
    bool clean = true;
    // What the reader sees: both sides' changes must fit together.
    clean &= merge_field(b ? &b->id : nullptr, o.id, t.id, m.id);
    clean &= merge_field(b ? &b->title : nullptr, o.title, t.title, m.title);
    clean &= merge_field(b ? &b->subject : nullptr, o.subject, t.subject, m.subject);
    clean &= merge_field(b ? &b->tags : nullptr, o.tags, t.tags, m.tags);
    clean &= merge_field(b ? &b->kind : nullptr, o.kind, t.kind, m.kind);
    clean &= merge_field(b ? &b->folder : nullptr, o.folder, t.folder, m.folder);
    clean &= merge_field(b ? &b->language : nullptr, o.language, t.language, m.language);
    clean &= merge_field(b ? &b->font : nullptr, o.font, t.font, m.font);
    // Any conflict among these eight fields ends the merge with nothing, before the body is looked
    // at.
    if (!clean) return std::nullopt;
    // Where each device looked and how it ordered things: this device's wins.
    if (!merge_field(b ? &b->favorite : nullptr, o.favorite, t.favorite, m.favorite)) m.favorite = o.favorite;
    if (!merge_field(b ? &b->pinned : nullptr, o.pinned, t.pinned, m.pinned)) m.pinned = o.pinned;
    if (!merge_field(b ? &b->position : nullptr, o.position, t.position, m.position)) m.position = o.position;
    if (!merge_field(b ? &b->wrap : nullptr, o.wrap, t.wrap, m.wrap)) m.wrap = o.wrap;
    if (!merge_field(b ? &b->preview : nullptr, o.preview, t.preview, m.preview)) m.preview = o.preview;
    if (!merge_field(b ? &b->sidebar : nullptr, o.sidebar, t.sidebar, m.sidebar)) m.sidebar = o.sidebar;
    if (!merge_field(b ? &b->cursor : nullptr, o.cursor, t.cursor, m.cursor)) m.cursor = o.cursor;
    if (!merge_field(b ? &b->last_page : nullptr, o.last_page, t.last_page, m.last_page)) m.last_page = o.last_page;
    if (!merge_field(b ? &b->created_at : nullptr, o.created_at, t.created_at, m.created_at))
        m.created_at = std::min(o.created_at, t.created_at);
    if (!merge_field(b ? &b->updated_at : nullptr, o.updated_at, t.updated_at, m.updated_at))
        m.updated_at = std::max(o.updated_at, t.updated_at);

    // With no base the body is merged against empty text, so lines both sides added differently
    // conflict.
    const auto body = merge_lines(base ? base->body : std::string(), ours->body, theirs->body);
    if (!body) return std::nullopt;
    return render_note(m, *body);
}

std::optional<ConflictCopy> conflict_copy(const std::string& theirs_text, const std::string& fingerprint) {
    auto note = read_note(theirs_text);
    // A note without an id cannot be given a derived one, so no copy is made.
    if (!note || note->meta.id.empty()) return std::nullopt;
    Frontmatter meta = note->meta;
    // The date is the first ten characters of updatedAt, or of the current timestamp when
    // updatedAt is shorter than that.
    const std::string date =
        meta.updated_at.size() >= 10 ? meta.updated_at.substr(0, 10) : now_timestamp().substr(0, 10);
    // Only the first ten characters of the fingerprint go into the id, so the same note and
    // fingerprint always give the same copy id.
    meta.id = meta.id + "-conflict-" + fingerprint.substr(0, 10);
    meta.title = meta.title + " (conflict " + date + ")";
    // The copy is unpinned and placed at position 0 rather than taking over the original's pin and
    // place.
    meta.pinned = false;
    meta.position = 0;
    return ConflictCopy{meta.id, render_note(meta, note->body)};
}

}  // namespace duzarer
