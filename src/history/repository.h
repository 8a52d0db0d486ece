#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "history/git.h"

namespace duzarer {

// One change to record: a file of the work tree, with the content to record for it. A path
// without content is recorded as removed.
struct RecordedFile {
    std::string path;                    // relative to the data folder, with "/"
    std::optional<std::string> content;  // nothing: removed
    bool from_disk = false;              // content is the file as it is now (not copied in memory)
};

// A file that differs between the last commit and the work tree.
struct ChangedFile {
    std::string path;  // relative to the data folder, with "/"
    bool in_head = false;
    bool on_disk = false;
};

// The git repository that keeps the history of the data folder's `notes` folder (pages and
// their attachments). Created on first use; everything else in the data folder, and the
// temporary files of saves in progress, stay out of it through its `.gitignore`. Not safe for
// use from two threads at once: the owner serialises.
class NotesRepository {
public:
    static constexpr const char* kBranch = "refs/heads/main";

    // Opens the repository of the data folder, creating it (with its .gitignore) when missing.
    explicit NotesRepository(const std::filesystem::path& data_dir);

    const std::filesystem::path& root() const { return root_; }
    git_repository* raw() const { return repo_.get(); }

    // The commit the branch points at, if any.
    std::optional<git_oid> head() const;
    // Files whose content on disk differs from the last commit, in path order.
    std::vector<ChangedFile> changed_files();
    // The same among these paths only, without looking at the rest of the folder.
    std::vector<ChangedFile> changed_files(const std::vector<std::string>& paths);
    // The path of a file in the work tree relative to the data folder ("notes/a.md"), or
    // nothing for a file outside it.
    std::optional<std::string> relative_path(const std::filesystem::path& file) const;

    // Records the files in one commit on the branch and returns it. Files whose recorded
    // content would not change are left out; nothing at all to record gives nothing.
    std::optional<git_oid> commit(const std::vector<RecordedFile>& files, const std::string& message,
                                  const std::string& author);
    // A commit with the given tree and parents, moving the branch to it. The work tree and
    // the index are the caller's to bring in line. The message gets the changed files' trailer.
    git_oid commit_tree(const git_oid& tree, const std::vector<git_oid>& parents, const std::string& message,
                        const std::string& author, bool move_branch = true);
    // Points the branch at a commit.
    void set_branch(const git_oid& commit);

    // The content of a file in a commit, or nothing when the commit has no such file.
    std::optional<std::string> file_at(const git_oid& commit, const std::string& path) const;
    // The id of a file's content in a commit.
    std::optional<git_oid> blob_at(const git_oid& commit, const std::string& path) const;
    // The blob id the content would have.
    git_oid hash(std::string_view content) const;
    std::string read_blob(const git_oid& blob) const;

    // Moves the folder trees and commits stored one file each into one pack file, with deltas
    // between the versions of the folder's large tree, once there are at least min_files of
    // them or they take min_bytes. Returns how many were packed.
    std::size_t pack_loose_objects(std::size_t min_files, std::uintmax_t min_bytes);

    // The index of the work tree, read again if another handle changed it.
    git_index* index();
    // Writes the index to disk.
    void save_index();
    // Frees the index and the known loose texts, which are read again when next needed: with
    // 100,000 pages they hold some 40 MB between rounds that may be hours apart.
    void let_go_of_caches();

private:
    void load_loose_text_ids();
    void keep_loose_text_ids(const std::vector<git_oid>& ids);

    git::Library library_;
    std::filesystem::path root_;
    git::Repository repo_;
    git::Index index_;
    git::Odb odb_;
    // The loose objects known to be file texts, which packing leaves alone: an object's id
    // tells its content and so its type for ever, so each is looked into once, not at every
    // check. Kept in the repository between runs (kLooseTextIdsFile).
    std::optional<std::unordered_set<git_oid, git::OidHash, git::OidEqual>> loose_text_ids_;
};

// Commit messages end with the files the commit changed against its first parent, one line
// "Changed: {path}" each, so that a page's versions are found without reading every commit's
// tree. Commits that changed very many files, or files whose names hold a line break, list
// none; so do commits made by other programs.
inline constexpr std::string_view kChangedTrailer = "Changed: ";
inline constexpr std::size_t kMostListedChanges = 500;
// The files a commit's message lists, or nothing when it lists none.
std::optional<std::vector<std::string>> listed_changes(const git_commit* commit);

// The text of the .gitignore that keeps everything but the notes folder, and temporary
// files in it, out of the history.
extern const char* const kHistoryIgnoreRules;

}  // namespace duzarer
