#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "notes/note.h"

namespace duzarer {

// Inter-note links are "duzarer://{id}" in a body; attachments are "assets/..." targets of
// Markdown links and images, or src attributes of HTML elements.

// Ids the body links to, each once, in order of first appearance, without own_id.
std::vector<std::string> extract_links(std::string_view body, std::string_view own_id);
// Asset references in the body, each once: Markdown targets first, then src attributes.
std::vector<std::string> extract_attachments(std::string_view body);
// Whether the body links to id: "duzarer://{id}" not followed by a letter, digit, "-" or "_",
// so a link to abc-2 is no link to abc.
bool links_to(std::string_view body, std::string_view id);
// The same test on one target as extract_links gives it: whether the run starts with id and
// does not go on with a character that continues an id.
bool target_links_to(std::string_view target, std::string_view id);
// Whether a link to id ends up whole in one target of extract_links: an id holding white
// space or a character that ends a target never does, and its links are found by links_to.
bool can_be_link_target(std::string_view id);


// The listed notes other than id and other than notebooks whose bodies link to id, most
// recently updated first (equal times keep the listing's order). Reads every listed file.
std::vector<NoteSummary> find_backlinks_in(const std::vector<NoteSummary>& notes, std::string_view id);

// The saved graph positions: the file's text, or "" when there is none. Throws AppError::io.
std::string load_graph_layout(const std::filesystem::path& file);
// Replaces the saved positions; the empty text removes them. Refuses anything but one
// complete JSON value of at most 16 MiB with "Invalid graph layout.", writing nothing.
void save_graph_layout(const std::filesystem::path& file, std::string_view json);

}  // namespace duzarer
