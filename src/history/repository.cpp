/*
 * Keeps the page history as a git repository in the data folder, using libgit2. The constructor
 * opens or creates the repository and writes ignore rules so that only the notes folder is
 * tracked. Two forms of changed_files find what differs from the branch head: one uses git status,
 * the other checks the paths it is given. commit stages files in a cached index, writes a tree,
 * and makes a commit whose message ends with a trailer naming the changed paths; listed_changes
 * reads that trailer back. pack_loose_objects packs loose commits and trees, keeping a saved list
 * of loose blob ids so each blob's header is read once.
 */
#include "history/repository.h"

#include <dirent.h>
#include <fcntl.h>
#include <git2/sys/repository.h>
#include <sys/stat.h>

#include <cstring>
#include <memory>
#include <system_error>

#include "core/app_error.h"
#include "core/files.h"
#include "core/unique_dir.h"

namespace duzarer {
namespace fs = std::filesystem;

const char* const kHistoryIgnoreRules =
    "# Page history keeps the notes folder: pages and their attachments.\n"
    "# The index, settings, backgrounds and the Recycle Bin stay out of it.\n"
    "/*\n"
    "!/notes/\n"
    "# Temporary files of saves in progress, and what file managers leave behind\n"
    "*.tmp\n"
    ".DS_Store\n"
    "Thumbs.db\n";

namespace {

// Lock files that only a process killed halfway through a write leaves behind; while they
// exist every later write of the same file fails. Only one Duzarer works on a data folder.
void remove_stale_locks(const fs::path& git_dir) {
    // A missing lock file is the usual case, so removal errors are ignored.
    std::error_code ignored;
    for (const char* name : {"index.lock", "HEAD.lock", "config.lock", "packed-refs.lock", "ORIG_HEAD.lock"})
        fs::remove(git_dir / name, ignored);
    // Only these two folders are searched, one level deep; a missing folder sets ec and ends that
    // loop at once.
    for (const char* folder : {"refs/heads", "refs/remotes/origin"}) {
        std::error_code ec;
        for (fs::directory_iterator it(git_dir / folder, ec), end; !ec && it != end; it.increment(ec))
            if (it->path().extension() == ".lock") fs::remove(it->path(), ignored);
    }
}

git::Repository open_or_create(const fs::path& root) {
    git_repository* raw = nullptr;
    std::error_code ec;
    // An existing .git folder is opened as it is; anything else is initialised fresh.
    if (fs::is_directory(root / ".git", ec)) {
        // Locks are removed before opening, relying on only one process using this data folder.
        remove_stale_locks(root / ".git");
        // Never search upwards: a data folder inside someone's own repository is not theirs.
        git::check(git_repository_open_ext(&raw, root.c_str(), GIT_REPOSITORY_OPEN_NO_SEARCH, nullptr),
                   "Couldn't open the page history");
        return git::Repository(raw);
    }
    git_repository_init_options options;
    git_repository_init_options_init(&options, GIT_REPOSITORY_INIT_OPTIONS_VERSION);
    // MKPATH also creates a data folder that does not exist yet, so the later .gitignore write has
    // somewhere to go.
    options.flags = GIT_REPOSITORY_INIT_MKPATH;
    options.initial_head = "main";
    git::check(git_repository_init_ext(&raw, root.c_str(), &options), "Couldn't create the page history");
    return git::Repository(raw);
}

void write_ignore_rules(const fs::path& root) {
    std::error_code ec;
    // An existing .gitignore is never overwritten, so edits to it are kept.
    if (fs::exists(root / ".gitignore", ec)) return;
    write_file_atomically(root / ".gitignore", kHistoryIgnoreRules);
}

// Commits need an address beside the name; the history is the user's own, so it names no one.
constexpr const char* kAuthorAddress = "duzarer@localhost";

git::Signature signature(const std::string& author) {
    git_signature* raw = nullptr;
    // git_signature_now stamps the current time, so both the author and committer times are the
    // moment of signing.
    git::check(git_signature_now(&raw, author.c_str(), kAuthorAddress), "Couldn't sign the page history");
    return git::Signature(raw);
}

git::Commit lookup_commit(git_repository* repo, const git_oid& oid) {
    git_commit* raw = nullptr;
    git::check(git_commit_lookup(&raw, repo, &oid), "Couldn't read the page history");
    return git::Commit(raw);
}

git::Tree commit_tree_of(const git_commit* commit) {
    git_tree* raw = nullptr;
    git::check(git_commit_tree(&raw, commit), "Couldn't read the page history");
    return git::Tree(raw);
}

// The trailer naming the files that differ between two trees (empty when it cannot).
std::string changes_trailer(git_repository* repo, git_tree* before, git_tree* after) {
    git_diff* raw = nullptr;
    git::check(git_diff_tree_to_tree(&raw, repo, before, after, nullptr), "Couldn't record the notes");
    const git::Diff diff(raw);
    const std::size_t count = git_diff_num_deltas(diff.get());
    // With no changes, or more than kMostListedChanges, there is no trailer; listed_changes then
    // returns nothing, and readers compare trees for that commit instead.
    if (count == 0 || count > kMostListedChanges) return {};
    std::string trailer;
    for (std::size_t i = 0; i < count; ++i) {
        const std::string_view path = git_diff_get_delta(diff.get(), i)->new_file.path;
        // One path with a line break would split its trailer line. The whole trailer is dropped,
        // because a partial list would make readers believe the unlisted files stayed the same.
        if (path.find_first_of("\r\n") != std::string_view::npos) return {};
        trailer.append(kChangedTrailer).append(path).push_back('\n');
    }
    return trailer;
}

}  // namespace

// The repository is opened before the ignore rules are written, and its object database is kept
// for hashing files, reading object headers and packing.
NotesRepository::NotesRepository(const fs::path& data_dir) : root_(data_dir) {
    repo_ = open_or_create(root_);
    write_ignore_rules(root_);
    git_odb* raw_odb = nullptr;
    git::check(git_repository_odb(&raw_odb, repo_.get()), "Couldn't open the page history");
    odb_.reset(raw_odb);
}

// Returns nothing while the branch has no commit yet, as in a freshly created repository; any
// other failure throws.
std::optional<git_oid> NotesRepository::head() const {
    git_oid oid;
    const int rc = git_reference_name_to_id(&oid, repo_.get(), kBranch);
    if (rc == GIT_ENOTFOUND) return std::nullopt;
    git::check(rc, "Couldn't read the page history");
    return oid;
}

// Purely lexical: symlinks are not resolved. For example, with root /d, /d/notes/a.md gives
// "notes/a.md", and /e/x gives "../e/x", which is refused.
std::optional<std::string> NotesRepository::relative_path(const fs::path& file) const {
    const fs::path relative = file.lexically_normal().lexically_relative(root_.lexically_normal());
    if (relative.empty() || *relative.begin() == "..") return std::nullopt;
    return relative.generic_string();
}

// The index is created once, but each call re-reads it from disk (force 0 skips the read when the
// file is unchanged), so later writes by others are seen.
git_index* NotesRepository::index() {
    if (!index_) {
        git_index* raw = nullptr;
        git::check(git_repository_index(&raw, repo_.get()), "Couldn't read the page history's index");
        index_.reset(raw);
    }
    git::check(git_index_read(index_.get(), 0), "Couldn't read the page history's index");
    return index_.get();
}

void NotesRepository::save_index() {
    // An index let go of holds no change: its file is as it was left.
    if (index_) git::check(git_index_write(index_.get()), "Couldn't write the page history's index");
}

// Let go of both caches; index() and pack_loose_objects load them again on next use.
void NotesRepository::let_go_of_caches() {
    // The repository keeps its own reference to the index it hands out.
    if (index_) git::check(git_repository_set_index(repo_.get(), nullptr), "Couldn't close the page history's index");
    index_.reset();
    loose_text_ids_.reset();
}

std::vector<ChangedFile> NotesRepository::changed_files() {
    // Refreshes the index from disk before status compares the head, the index and the working
    // folder.
    index();
    git_status_options options;
    git_status_options_init(&options, GIT_STATUS_OPTIONS_VERSION);
    options.show = GIT_STATUS_SHOW_INDEX_AND_WORKDIR;
    options.flags = GIT_STATUS_OPT_INCLUDE_UNTRACKED | GIT_STATUS_OPT_RECURSE_UNTRACKED_DIRS |
                    GIT_STATUS_OPT_EXCLUDE_SUBMODULES | GIT_STATUS_OPT_SORT_CASE_SENSITIVELY;
    git_status_list* raw = nullptr;
    git::check(git_status_list_new(&raw, repo_.get(), &options), "Couldn't compare the notes with their history");
    const git::StatusList list(raw);

    const auto head_commit = head();
    std::vector<ChangedFile> changed;
    const std::size_t count = git_status_list_entrycount(list.get());
    for (std::size_t i = 0; i < count; ++i) {
        const git_status_entry* entry = git_status_byindex(list.get(), i);
        // The index-to-workdir delta wins because it describes the file as it is on disk now.
        const git_diff_delta* delta = entry->index_to_workdir ? entry->index_to_workdir : entry->head_to_index;
        if (!delta || entry->status == GIT_STATUS_CURRENT || (entry->status & GIT_STATUS_IGNORED)) continue;
        ChangedFile file;
        file.path = delta->new_file.path ? delta->new_file.path : delta->old_file.path;
        file.in_head = head_commit && blob_at(*head_commit, file.path).has_value();
        std::error_code ec;
        // symlink_status is used so that a symlink or folder at the path counts as not on disk.
        file.on_disk = fs::symlink_status(root_ / file.path, ec).type() == fs::file_type::regular;
        // Neither recorded nor present, for example staged earlier and since deleted: there is
        // nothing to record.
        if (!file.in_head && !file.on_disk) continue;
        // Staged earlier but never committed, and back as it was: nothing to record.
        if (file.in_head && file.on_disk && entry->status == GIT_STATUS_INDEX_MODIFIED) {
            const auto recorded = blob_at(*head_commit, file.path);
            git_oid now;
            // If hashing the file fails, the entry is still reported, and the commit decides.
            if (git_odb_hashfile(&now, (root_ / file.path).c_str(), GIT_OBJECT_BLOB) == 0 && recorded &&
                git_oid_equal(&now, &*recorded))
                continue;
        }
        changed.push_back(std::move(file));
    }
    return changed;
}

// Uses neither the index nor status: each given path is compared with the head's blob. A path in
// the head whose file has the same hash is skipped; one in the head but gone from disk is reported
// with on_disk false.
std::vector<ChangedFile> NotesRepository::changed_files(const std::vector<std::string>& paths) {
    const auto head_commit = head();
    std::vector<ChangedFile> changed;
    for (const auto& path : paths) {
        ChangedFile file;
        file.path = path;
        const auto recorded = head_commit ? blob_at(*head_commit, path) : std::nullopt;
        file.in_head = recorded.has_value();
        std::error_code ec;
        file.on_disk = fs::symlink_status(root_ / path, ec).type() == fs::file_type::regular;
        if (!file.in_head && !file.on_disk) continue;
        if (file.in_head && file.on_disk) {
            git_oid now;
            if (git_odb_hashfile(&now, (root_ / path).c_str(), GIT_OBJECT_BLOB) == 0 && git_oid_equal(&now, &*recorded))
                continue;
        }
        changed.push_back(std::move(file));
    }
    return changed;
}

// Paths come only from lines after the first blank line that begin with kChangedTrailer. Returns
// nothing when there is no body or no such line, so a missing list never reads as "nothing
// changed".
std::optional<std::vector<std::string>> listed_changes(const git_commit* commit) {
    const std::string_view message = git_commit_message(commit);
    std::vector<std::string> paths;
    std::size_t start = message.find("\n\n");
    if (start == std::string_view::npos) return std::nullopt;
    // start points at the first of the two newlines, so the loop first sees two empty lines and
    // then the body.
    while (start < message.size()) {
        std::size_t end = message.find('\n', start);
        if (end == std::string_view::npos) end = message.size();
        const std::string_view line = message.substr(start, end - start);
        if (line.starts_with(kChangedTrailer)) paths.emplace_back(line.substr(kChangedTrailer.size()));
        start = end + 1;
    }
    if (paths.empty()) return std::nullopt;
    return paths;
}

std::optional<git_oid> NotesRepository::commit(const std::vector<RecordedFile>& files, const std::string& message,
                                               const std::string& author) {
    // Each file is handled one of three ways: with no content and not from disk it is removed from
    // the index, from_disk is staged from the working folder, otherwise the given content is
    // staged.
    git_index* idx = index();
    for (const auto& file : files) {
        if (!file.content && !file.from_disk) {
            git::check(git_index_remove_bypath(idx, file.path.c_str()), "Couldn't record a removed file");
        } else if (file.from_disk) {
            git::check(git_index_add_bypath(idx, file.path.c_str()), "Couldn't record a file");
        } else {
            git_index_entry entry;
            // Every other entry field is zeroed; only the regular-file mode and the path are set.
            std::memset(&entry, 0, sizeof entry);
            entry.mode = GIT_FILEMODE_BLOB;
            entry.path = file.path.c_str();
            git::check(git_index_add_from_buffer(idx, &entry, file.content->data(), file.content->size()),
                       "Couldn't record a file");
        }
    }
    git_oid tree;
    git::check(git_index_write_tree(&tree, idx), "Couldn't record the notes");
    // The index is saved even when no commit follows, so staged files stay staged for the next
    // round.
    save_index();

    const auto parent = head();
    if (parent) {
        const git::Commit last = lookup_commit(repo_.get(), *parent);
        // A tree identical to the head's means nothing changed: no commit is made and the branch
        // stays put.
        if (git_oid_equal(git_commit_tree_id(last.get()), &tree)) return std::nullopt;
    }
    std::vector<git_oid> parents;
    if (parent) parents.push_back(*parent);
    return commit_tree(tree, parents, message, author);
}

// The trailer is computed against the first parent only, and the branch is moved only when
// move_branch is set.
git_oid NotesRepository::commit_tree(const git_oid& tree_id, const std::vector<git_oid>& parents,
                                     const std::string& message, const std::string& author, bool move_branch) {
    git_tree* raw_tree = nullptr;
    git::check(git_tree_lookup(&raw_tree, repo_.get(), &tree_id), "Couldn't record the notes");
    const git::Tree tree(raw_tree);
    std::vector<git::Commit> parent_commits;
    std::vector<const git_commit*> parent_pointers;
    for (const auto& oid : parents) {
        parent_commits.push_back(lookup_commit(repo_.get(), oid));
        parent_pointers.push_back(parent_commits.back().get());
    }
    std::string full_message = message;
    if (!parent_commits.empty()) {
        const git::Tree before = commit_tree_of(parent_commits.front().get());
        if (const std::string trailer = changes_trailer(repo_.get(), before.get(), tree.get()); !trailer.empty())
            full_message += "\n\n" + trailer;
    }
    const git::Signature sig = signature(author);
    git_oid oid;
    // No ref name is passed, so creating the commit moves nothing; set_branch moves the branch
    // afterwards.
    git::check(git_commit_create(&oid, repo_.get(), nullptr, sig.get(), sig.get(), "UTF-8", full_message.c_str(),
                                 tree.get(), parent_pointers.size(), parent_pointers.data()),
               "Couldn't record the notes");
    if (move_branch) set_branch(oid);
    return oid;
}

void NotesRepository::set_branch(const git_oid& commit) {
    git_reference* ref = nullptr;
    // Force 1 replaces the branch's current target whatever it was.
    git::check(git_reference_create(&ref, repo_.get(), kBranch, &commit, 1, "commit"), "Couldn't record the notes");
    git_reference_free(ref);
}

namespace {

// Beside git's own files; git itself never looks at it.
constexpr const char* kLooseTextIdsFile = "duzarer-loose-texts";

// Calls visit(name) for every entry of a folder but "." and "..": there are tens of
// thousands of loose objects, so their names are taken as they are listed.
template <typename Visit>
void list_names(const fs::path& folder, const Visit& visit) {
    // A folder that cannot be opened is treated as empty; visit also receives the folder's
    // descriptor for calls relative to it.
    const UniqueDir dir = open_dir(folder);
    if (!dir) return;
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") visit(::dirfd(dir.get()), name);
    }
}

}  // namespace

// The set is created empty first, so a missing file still counts as loaded and only the objects
// themselves get examined.
void NotesRepository::load_loose_text_ids() {
    loose_text_ids_.emplace();
    std::string bytes;
    try {
        bytes = read_file(root_ / ".git" / kLooseTextIdsFile);
    } catch (const AppError&) {
        return;  // none kept yet: each loose object is looked into once
    }
    git_oid id;
    // The file is raw ids of GIT_OID_RAWSZ bytes each; a trailing partial id is ignored, so 45
    // bytes with 20-byte ids yield two ids.
    for (std::size_t at = 0; at + GIT_OID_RAWSZ <= bytes.size(); at += GIT_OID_RAWSZ) {
        std::memcpy(id.id, bytes.data() + at, GIT_OID_RAWSZ);
        loose_text_ids_->insert(id);
    }
}

// Replaces the set with exactly ids, dropping ids of blobs that are no longer loose.
void NotesRepository::keep_loose_text_ids(const std::vector<git_oid>& ids) {
    loose_text_ids_->clear();
    std::string bytes;
    bytes.reserve(ids.size() * GIT_OID_RAWSZ);
    for (const git_oid& id : ids) {
        loose_text_ids_->insert(id);
        bytes.append(reinterpret_cast<const char*>(id.id), GIT_OID_RAWSZ);
    }
    try {
        write_file_atomically(root_ / ".git" / kLooseTextIdsFile, bytes);
    } catch (const AppError&) {
        // Only a saving: without the file, the next run looks into each object once more.
    }
}

std::size_t NotesRepository::pack_loose_objects(std::size_t min_files, std::uintmax_t min_bytes) {
    struct Loose {
        git_oid oid;
        fs::path file;
    };
    if (!loose_text_ids_) load_loose_text_ids();
    std::vector<Loose> loose;
    std::vector<git_oid> texts;  // the loose file texts found now
    bool learned = false;
    std::uintmax_t bytes = 0;
    const fs::path objects = root_ / ".git" / "objects";
    // Only two-character folders hold loose objects; this passes over pack and info.
    list_names(objects, [&](int, std::string_view prefix) {
        if (prefix.size() != 2) return;
        const fs::path folder = objects / prefix;
        list_names(folder, [&](int folder_fd, std::string_view name) {
            git_oid oid;
            if (!git::parse_oid(std::string(prefix) + std::string(name), oid)) return;
            // An id already known as a blob is counted without reading its header.
            if (loose_text_ids_->contains(oid)) {
                texts.push_back(oid);
                return;
            }
            // Pages' own texts rarely resemble one another, so looking for deltas between them
            // costs seconds and saves nothing; they stay one file each.
            std::size_t size = 0;
            git_object_t type = GIT_OBJECT_INVALID;
            if (git_odb_read_header(&size, &type, odb_.get(), &oid) < 0) return;
            if (type == GIT_OBJECT_BLOB) {
                texts.push_back(oid);
                learned = true;
                return;
            }
            struct stat info {};
            if (::fstatat(folder_fd, std::string(name).c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0)
                bytes += static_cast<std::uintmax_t>(info.st_size);
            loose.push_back({oid, folder / name});
        });
    });
    // The list is saved when a new blob was found, or when the count differs because some known
    // blob is no longer loose.
    if (learned || texts.size() != loose_text_ids_->size()) keep_loose_text_ids(texts);
    // Either threshold is enough. With min_files 1000 and min_bytes 20,000,000, 999 objects
    // totalling 5 MB return 0, but 1000 objects of any size are packed.
    if (loose.size() < min_files && bytes < min_bytes) return 0;

    git_packbuilder* raw = nullptr;
    git::check(git_packbuilder_new(&raw, repo_.get()), "Couldn't pack the page history");
    const git::PackBuilder pack(raw);
    // The packbuilder is limited to one thread.
    git_packbuilder_set_threads(pack.get(), 1);
    for (const auto& object : loose)
        git::check(git_packbuilder_insert(pack.get(), &object.oid, nullptr), "Couldn't pack the page history");
    git::check(git_packbuilder_write(pack.get(), nullptr, 0, nullptr, nullptr), "Couldn't pack the page history");
    // The object database is refreshed so the new pack is visible before the loose copies are
    // deleted.
    git_odb_refresh(odb_.get());
    // Each object is in the pack now; its own file is a second copy.
    std::error_code ec;
    for (const auto& object : loose) fs::remove(object.file, ec);
    // Returns how many objects went into the pack.
    return loose.size();
}

// Returns nothing when the path is absent from the commit's tree or names a folder there.
std::optional<git_oid> NotesRepository::blob_at(const git_oid& commit_id, const std::string& path) const {
    const git::Commit commit = lookup_commit(repo_.get(), commit_id);
    git_tree* raw_tree = nullptr;
    git::check(git_commit_tree(&raw_tree, commit.get()), "Couldn't read the page history");
    const git::Tree tree(raw_tree);
    git_tree_entry* raw_entry = nullptr;
    const int rc = git_tree_entry_bypath(&raw_entry, tree.get(), path.c_str());
    if (rc == GIT_ENOTFOUND) return std::nullopt;
    git::check(rc, "Couldn't read the page history");
    const git::TreeEntry entry(raw_entry);
    if (git_tree_entry_type(entry.get()) != GIT_OBJECT_BLOB) return std::nullopt;
    return *git_tree_entry_id(entry.get());
}

std::optional<std::string> NotesRepository::file_at(const git_oid& commit, const std::string& path) const {
    const auto blob = blob_at(commit, path);
    if (!blob) return std::nullopt;
    return read_blob(*blob);
}

std::string NotesRepository::read_blob(const git_oid& oid) const {
    git_blob* raw = nullptr;
    git::check(git_blob_lookup(&raw, repo_.get(), &oid), "Couldn't read the page history");
    const git::Blob blob(raw);
    // The blob's whole content is copied into the returned string.
    return std::string(static_cast<const char*>(git_blob_rawcontent(blob.get())),
                       static_cast<std::size_t>(git_blob_rawsize(blob.get())));
}

// Computes the id the content would have as a blob, without storing anything.
git_oid NotesRepository::hash(std::string_view content) const {
    git_oid oid;
    git::check(git_odb_hash(&oid, content.data(), content.size(), GIT_OBJECT_BLOB), "Couldn't hash a file");
    return oid;
}

}  // namespace duzarer
