#pragma once

#include <optional>
#include <string>

namespace duzarer {

// Three-way merge of one note file changed on two devices since their common version
// (base: nothing when both added it). Header fields are merged one by one: a field changed on
// one side takes that side's value; changed on both, the later updatedAt, the earlier
// createdAt, and this device's view state, order and pins win. The body is merged line by
// line. Nothing when the changes meet: the same field or the same lines changed differently.
std::optional<std::string> merge_note_texts(const std::optional<std::string>& base, const std::string& ours,
                                            const std::string& theirs);

// Line-by-line three-way merge of plain texts, or nothing when changes overlap.
std::optional<std::string> merge_lines(const std::string& base, const std::string& ours, const std::string& theirs);

// The other device's version of a note kept beside ours: a page of its own, with a new id
// derived from the note's id and the text (so that a sync run twice makes the same copy) and
// the title "<title> (conflict <date>)". Nothing when the text is not a readable note.
struct ConflictCopy {
    std::string id;
    std::string text;
};
std::optional<ConflictCopy> conflict_copy(const std::string& theirs, const std::string& fingerprint);

}  // namespace duzarer
