#include "history/page_versions.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <unordered_map>

#include "notes/note_format.h"
#include "trash/bin_time.h"

namespace duzarer {
namespace {

// Where the file is in a commit, and its content's id there (nothing: not in that commit),
// looked up only when needed.
struct FileThere {
    std::string path;
    std::optional<std::optional<git_oid>> blob;

    const std::optional<git_oid>& in(NotesRepository& repository, const git_oid& commit) {
        if (!blob) blob = repository.blob_at(commit, path);
        return *blob;
    }
};

struct WalkStep {
    const git_commit* commit;
    const std::string& path;
    const std::optional<git_oid>& blob;
    bool new_version;  // the file is there and differs from its content in every parent
    bool removed;      // the file is not there but was in the first parent
};

// The path the file had in the parent when the child commit renamed it to path.
std::optional<std::string> rename_source(NotesRepository& repository, const git_oid& parent, const git_commit* child,
                                         const std::string& path) {
    git_commit* raw_parent = nullptr;
    git::check(git_commit_lookup(&raw_parent, repository.raw(), &parent), "Couldn't read the page history");
    const git::Commit parent_commit(raw_parent);
    git_tree* raw_old = nullptr;
    git_tree* raw_new = nullptr;
    git::check(git_commit_tree(&raw_old, parent_commit.get()), "Couldn't read the page history");
    const git::Tree old_tree(raw_old);
    git::check(git_commit_tree(&raw_new, child), "Couldn't read the page history");
    const git::Tree new_tree(raw_new);
    git_diff* raw_diff = nullptr;
    git::check(git_diff_tree_to_tree(&raw_diff, repository.raw(), old_tree.get(), new_tree.get(), nullptr),
               "Couldn't read the page history");
    const git::Diff diff(raw_diff);
    git_diff_find_options options;
    git_diff_find_options_init(&options, GIT_DIFF_FIND_OPTIONS_VERSION);
    options.flags = GIT_DIFF_FIND_RENAMES;
    git::check(git_diff_find_similar(diff.get(), &options), "Couldn't read the page history");
    for (std::size_t i = 0; i < git_diff_num_deltas(diff.get()); ++i) {
        const git_diff_delta* delta = git_diff_get_delta(diff.get(), i);
        if (delta->status == GIT_DELTA_RENAMED && path == delta->new_file.path)
            return std::string(delta->old_file.path);
    }
    return std::nullopt;
}

// Visits the commits that lead to the branch's head, newest first (parents after all their
// children), with the file as it is in each. visit returns false to stop. Trees are read
// only for the commits whose message does not say that the file stayed as it was.
void walk_file_history(NotesRepository& repository, const std::string& path,
                       const std::function<bool(const WalkStep&)>& visit) {
    const auto head = repository.head();
    if (!head) return;
    git_revwalk* raw_walk = nullptr;
    git::check(git_revwalk_new(&raw_walk, repository.raw()), "Couldn't read the page history");
    const git::Revwalk walk(raw_walk);
    git::check(git_revwalk_sorting(walk.get(), GIT_SORT_TOPOLOGICAL | GIT_SORT_TIME), "Couldn't read the page history");
    git::check(git_revwalk_push(walk.get(), &*head), "Couldn't read the page history");

    std::unordered_map<git_oid, FileThere, git::OidHash, git::OidEqual> known;
    known.emplace(*head, FileThere{path, std::nullopt});
    git_oid oid;
    while (git_revwalk_next(&oid, walk.get()) == 0) {
        const auto it = known.find(oid);
        if (it == known.end()) continue;
        FileThere here = std::move(it->second);
        known.erase(it);
        git_commit* raw_commit = nullptr;
        git::check(git_commit_lookup(&raw_commit, repository.raw(), &oid), "Couldn't read the page history");
        const git::Commit commit(raw_commit);
        const std::optional<git_oid> blob = here.in(repository, oid);

        const auto listed = listed_changes(commit.get());
        const bool unchanged_from_first =
            listed && std::find(listed->begin(), listed->end(), here.path) == listed->end();
        bool new_version = blob.has_value();
        bool removed = false;
        const unsigned parents = git_commit_parentcount(commit.get());
        for (unsigned i = 0; i < parents; ++i) {
            const git_oid parent_id = *git_commit_parent_id(commit.get(), i);
            auto parent = known.find(parent_id);
            if (parent == known.end()) {
                FileThere there{here.path, std::nullopt};
                if (i == 0 && unchanged_from_first) there.blob = blob;
                parent = known.emplace(parent_id, std::move(there)).first;
            }
            if (i == 0 && unchanged_from_first) {
                new_version = false;
                continue;
            }
            if (i > 0 && !new_version) continue;  // already the same as an earlier parent
            FileThere& there = parent->second;
            if (!there.in(repository, parent_id) && blob && there.path == here.path) {
                if (auto source = rename_source(repository, parent_id, commit.get(), here.path)) {
                    there.path = *source;
                    there.blob = repository.blob_at(parent_id, there.path);
                }
            }
            const auto& parent_blob = *there.blob;
            if (blob && parent_blob && git_oid_equal(&*blob, &*parent_blob)) new_version = false;
            if (i == 0 && !blob && parent_blob) removed = true;
        }
        if (!visit(WalkStep{commit.get(), here.path, blob, new_version, removed})) return;
    }
}

// What a version holds for its reader: everything but the view state and the times.
std::string content_key(const std::string& text) {
    try {
        const Note note = parse_note(text, {});
        const Frontmatter& m = note.meta;
        std::string key = m.id + '\0' + m.title + '\0' + m.subject + '\0' + m.kind + '\0' + m.folder + '\0' +
                          m.language + '\0' + m.font + '\0';
        for (const auto& tag : m.tags) key += tag + '\x1f';
        return key + '\0' + note.body;
    } catch (const std::exception&) {
        return "\x01" + text;  // unreadable header: the text as it is
    }
}

PageVersion version_of(const git_commit* commit, const std::string& path, std::uint64_t size) {
    PageVersion version;
    version.version = git::to_hex(*git_commit_id(commit));
    version.at = format_utc(UtcSeconds(std::chrono::seconds(git_commit_time(commit))));
    version.size = size;
    const char* summary = git_commit_summary(const_cast<git_commit*>(commit));
    version.summary = summary ? summary : "";
    version.path = path;
    return version;
}

}  // namespace

std::vector<PageVersion> list_page_versions(NotesRepository& repository, const std::string& path) {
    struct Found {
        PageVersion version;
        std::string key;
        bool after_removal = false;  // the file was gone between the version before and this one
    };
    std::vector<Found> found;  // newest first
    walk_file_history(repository, path, [&](const WalkStep& step) {
        if (step.removed && !found.empty()) found.back().after_removal = true;
        if (!step.new_version) return true;
        const std::string text = repository.read_blob(*step.blob);
        found.push_back({version_of(step.commit, step.path, text.size()), content_key(text), false});
        return true;
    });

    // Oldest first, a version is kept when it says something the one kept before it did not.
    std::vector<PageVersion> versions;
    const std::string* previous = nullptr;
    for (auto it = found.rbegin(); it != found.rend(); ++it) {
        if (previous && *previous == it->key && !it->after_removal) continue;
        previous = &it->key;
        versions.push_back(it->version);
    }
    std::reverse(versions.begin(), versions.end());
    return versions;
}

std::optional<PageVersionText> read_page_version(NotesRepository& repository, const std::string& path,
                                                 const std::string& version) {
    git_oid wanted;
    if (!git::parse_oid(version, wanted)) return std::nullopt;
    std::optional<PageVersionText> result;
    walk_file_history(repository, path, [&](const WalkStep& step) {
        if (!git_oid_equal(git_commit_id(step.commit), &wanted)) return true;
        if (step.blob) {
            std::string text = repository.read_blob(*step.blob);
            const auto size = text.size();
            result = PageVersionText{version_of(step.commit, step.path, size), std::move(text)};
        }
        return false;
    });
    return result;
}

}  // namespace duzarer
