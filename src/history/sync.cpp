/*
 * Syncs the notes history with a remote. Each round fetches the remote's main into the
 * remote-tracking ref, then runs integrate through history.with_everything_recorded. integrate
 * either fast-forwards or merges both trees file by file into a new merge commit, writes the
 * resulting changes into the work tree and index, and only then moves the branch. A push follows
 * when this device has commits the remote lacks. The network work uses a repository handle of its
 * own, and a round starts over when a file on disk changed meanwhile or the remote refused the
 * push as behind, up to kAttempts rounds.
 */
#include "history/sync.h"

#include <cstring>
#include <map>

#include "core/app_error.h"
#include "core/files.h"
#include "core/ids.h"
#include "history/change_messages.h"
#include "history/known_hosts.h"
#include "history/note_merge.h"
#include "notes/note_format.h"
#include "trash/trash.h"

namespace duzarer {
namespace fs = std::filesystem;
namespace {

// The leading "+" in the fetch spec lets the remote-tracking ref be overwritten even when the
// remote's branch was rewound, so integrate always compares with what the remote holds now.
constexpr const char* kRemoteBranch = "refs/remotes/origin/main";
constexpr const char* kFetchSpec = "+refs/heads/main:refs/remotes/origin/main";
// Without "+", the remote refuses a push that is not a fast-forward; push reports that as false,
// and sync_notes answers with another fetch and merge.
constexpr const char* kPushSpec = "refs/heads/main:refs/heads/main";
constexpr int kAttempts = 3;

// ---- talking to the remote ----

struct Session {
    // Payload shared by the callbacks of one fetch or push. A new one is made for each operation,
    // so the credential count starts at zero every time.
    const SyncTarget* target;
    // Counts calls to give_credentials; the fourth call gives up with an error.
    int credential_attempts = 0;
    std::string refused_push;  // the remote's reason when it refused the branch
};

// Picks the user name in this order: the one in the URL, then the settings, then "git". Offers SSH
// credentials when allowed, otherwise a user name and password, otherwise nothing.
int give_credentials(git_credential** out, const char* url, const char* user_from_url, unsigned int allowed,
                     void* payload) {
    (void)url;
    auto& session = *static_cast<Session*>(payload);
    const SyncTarget& target = *session.target;
    // libgit2 asks again after each refusal; three tries are enough to know.
    if (++session.credential_attempts > 3) {
        git_error_set_str(GIT_ERROR_NET, "the remote refused the user name and password");
        return GIT_EUSER;
    }
    const std::string user = user_from_url && *user_from_url ? user_from_url
                             : target.username.empty()       ? std::string("git")
                                                             : target.username;
    if (allowed & GIT_CREDENTIAL_SSH_KEY) {
        // The agent is tried only on the first call, so after the remote refuses the agent's keys
        // the next call offers the key file instead.
        if (session.credential_attempts == 1 && git_credential_ssh_key_from_agent(out, user.c_str()) == 0) return 0;
        if (const auto key = default_ssh_key()) {
            const std::string public_key = key->string() + ".pub";
            // The public key is passed only when "<key>.pub" exists beside the private key; the
            // secret serves as the key's passphrase.
            return git_credential_ssh_key_new(out, user.c_str(), fs::exists(public_key) ? public_key.c_str() : nullptr,
                                              key->c_str(), target.secret.c_str());
        }
        git_error_set_str(GIT_ERROR_NET, "no SSH key was found in ~/.ssh and no SSH agent answered");
        return GIT_EUSER;
    }
    if (allowed & GIT_CREDENTIAL_USERPASS_PLAINTEXT) {
        if (target.secret.empty()) {
            git_error_set_str(GIT_ERROR_NET, "the remote asks for a password; enter it in Settings, Sync");
            return GIT_EUSER;
        }
        return git_credential_userpass_plaintext_new(out, user.c_str(), target.secret.c_str());
    }
    // Tells libgit2 that this callback offers nothing for the credential types asked for.
    return GIT_PASSTHROUGH;
}

// SSH host keys are checked against known_hosts, and libgit2's own verdict is not consulted for
// them. Every other certificate keeps that verdict.
int check_host_key(git_cert* cert, int valid, const char* host, void* payload) {
    (void)payload;
    if (cert->cert_type == GIT_CERT_HOSTKEY_LIBSSH2) {
        const auto* key = reinterpret_cast<const git_cert_hostkey*>(cert);
        // Only the raw key can be compared with the entries of known_hosts.
        if (!(key->type & GIT_CERT_SSH_RAW)) {
            git_error_set_str(GIT_ERROR_SSH, "the server's host key could not be read");
            return GIT_ECERTIFICATE;
        }
        const std::string_view raw(key->hostkey, key->hostkey_len);
        switch (check_known_host(host, raw)) {
            case HostKeyCheck::Known:
                return 0;
            case HostKeyCheck::Changed:
                git_error_set_str(GIT_ERROR_SSH,
                                  "the server's host key differs from the one in ~/.ssh/known_hosts; it may not be "
                                  "the server you think");
                return GIT_ECERTIFICATE;
            case HostKeyCheck::Unknown:
                git_error_set_str(GIT_ERROR_SSH,
                                  "the server is not in ~/.ssh/known_hosts yet; connect to it once with ssh to "
                                  "confirm its key");
                return GIT_ECERTIFICATE;
        }
    }
    // HTTPS certificates: the TLS library's own verdict stands.
    if (valid) return 0;
    git_error_set_str(GIT_ERROR_SSL,
                      "the server's certificate is not one this computer trusts (self-signed, expired, or made "
                      "out to another name)");
    return GIT_ECERTIFICATE;
}

// Called once per pushed ref. A non-null status is the remote's reason for refusing it, kept as
// "refs/heads/main: <reason>". Returning 0 lets the push finish, so push reads the reason
// afterwards.
int note_push_refusal(const char* refname, const char* status, void* payload) {
    if (status) static_cast<Session*>(payload)->refused_push = std::string(refname) + ": " + status;
    return 0;
}

// The payload points at the caller's Session, which must outlive the fetch or push these callbacks
// serve.
git_remote_callbacks callbacks(Session& session) {
    git_remote_callbacks cb;
    git_remote_init_callbacks(&cb, GIT_REMOTE_CALLBACKS_VERSION);
    cb.credentials = give_credentials;
    cb.certificate_check = check_host_key;
    cb.push_update_reference = note_push_refusal;
    cb.payload = &session;
    return cb;
}

// A handle of its own for the network, so that recording pages never waits for the remote.
git::Repository open_for_network(const fs::path& data_dir) {
    // NO_SEARCH opens data_dir itself and never walks up into parent folders looking for a
    // repository.
    git_repository* raw = nullptr;
    git::check(git_repository_open_ext(&raw, data_dir.c_str(), GIT_REPOSITORY_OPEN_NO_SEARCH, nullptr),
               "Couldn't open the page history");
    return git::Repository(raw);
}

git::Remote remote_for(git_repository* repo, const std::string& url) {
    git_remote* raw = nullptr;
    // An anonymous remote is not stored in the repository's config, so the address from the
    // settings is used as given on every sync.
    git::check(git_remote_create_anonymous(&raw, repo, url.c_str()), "Couldn't use the remote's address");
    return git::Remote(raw);
}

void fetch(const fs::path& data_dir, const SyncTarget& target) {
    // Only the remote-tracking ref changes here; the local branch and the work tree are left as
    // they are.
    const git::Repository repo = open_for_network(data_dir);
    const git::Remote remote = remote_for(repo.get(), target.remote);
    Session session{&target, 0, {}};
    git_fetch_options options;
    git_fetch_options_init(&options, GIT_FETCH_OPTIONS_VERSION);
    options.callbacks = callbacks(session);
    char* specs[] = {const_cast<char*>(kFetchSpec)};
    const git_strarray refspecs{specs, 1};
    git::check(git_remote_fetch(remote.get(), &refspecs, &options, "fetch"), "Couldn't fetch from the remote");
}

// False when the remote took someone else's changes first and refused ours.
bool push(const fs::path& data_dir, const SyncTarget& target) {
    // Only main is pushed; a refusal comes back either as GIT_ENONFASTFORWARD or through
    // note_push_refusal's status text.
    const git::Repository repo = open_for_network(data_dir);
    const git::Remote remote = remote_for(repo.get(), target.remote);
    Session session{&target, 0, {}};
    git_push_options options;
    git_push_options_init(&options, GIT_PUSH_OPTIONS_VERSION);
    options.callbacks = callbacks(session);
    char* specs[] = {const_cast<char*>(kPushSpec)};
    const git_strarray refspecs{specs, 1};
    const int rc = git_remote_push(remote.get(), &refspecs, &options);
    if (rc == GIT_ENONFASTFORWARD) return false;
    git::check(rc, "Couldn't send the changes to the remote");
    // The remote may accept the connection but refuse the ref. Reasons containing
    // "non-fast-forward" or "fetch first" mean the remote moved ahead, so another round is needed;
    // any other reason is an error.
    if (!session.refused_push.empty()) {
        if (session.refused_push.find("non-fast-forward") != std::string::npos ||
            session.refused_push.find("fetch first") != std::string::npos)
            return false;
        throw AppError::other("The remote refused the changes: " + session.refused_push + ".");
    }
    // The remote now has what we have.
    git_oid head;
    // Sets the remote-tracking ref to the pushed commit, so that the next integrate finds both
    // sides equal instead of seeing this device's commits as unsent. The force flag overwrites the
    // existing ref.
    if (git_reference_name_to_id(&head, repo.get(), NotesRepository::kBranch) == 0) {
        git_reference* ref = nullptr;
        if (git_reference_create(&ref, repo.get(), kRemoteBranch, &head, 1, "push") == 0) git_reference_free(ref);
    }
    return true;
}

// ---- merging ----

struct Entry {
    // The blob id and the file mode of one file in a commit.
    git_oid oid;
    git_filemode_t mode;
};
using Flat = std::map<std::string, Entry>;

// Maps each file's full path, such as "notes/assets/a.png", to its entry by walking the commit's
// tree in pre-order. Root is the folder prefix with its trailing "/". Only blobs are kept, so
// empty folders leave no trace, and no commit gives an empty map.
Flat flatten(git_repository* repo, const std::optional<git_oid>& commit_id) {
    Flat flat;
    if (!commit_id) return flat;
    git_commit* raw_commit = nullptr;
    git::check(git_commit_lookup(&raw_commit, repo, &*commit_id), "Couldn't read the page history");
    const git::Commit commit(raw_commit);
    git_tree* raw_tree = nullptr;
    git::check(git_commit_tree(&raw_tree, commit.get()), "Couldn't read the page history");
    const git::Tree tree(raw_tree);
    git::check(git_tree_walk(
                   tree.get(), GIT_TREEWALK_PRE,
                   [](const char* root, const git_tree_entry* entry, void* payload) {
                       if (git_tree_entry_type(entry) == GIT_OBJECT_BLOB)
                           (*static_cast<Flat*>(payload))[std::string(root) + git_tree_entry_name(entry)] =
                               Entry{*git_tree_entry_id(entry), git_tree_entry_filemode(entry)};
                       return 0;
                   },
                   &flat),
               "Couldn't read the page history");
    return flat;
}

// Null stands for a file that is absent: two absent files are the same, and an absent file differs
// from a present one. Only content ids are compared, so a change of mode alone is not seen as a
// change.
bool same(const Entry* a, const Entry* b) {
    if (!a || !b) return a == b;
    return git_oid_equal(&a->oid, &b->oid);
}

const Entry* find(const Flat& flat, const std::string& path) {
    const auto it = flat.find(path);
    return it == flat.end() ? nullptr : &it->second;
}

// "notes/a.md" is a page; "notes/assets/a.md" is not, because the search for a further "/" starts
// just after "notes/".
bool is_page_path(const std::string& path) {
    return path.starts_with("notes/") && path.ends_with(".md") && path.find('/', 6) == std::string::npos;
}

std::string blob_text(NotesRepository& repository, const Entry* entry) { return repository.read_blob(entry->oid); }

// Stores merged text in the repository's object database, so the merge index can point at it by
// id.
git_oid write_blob(git_repository* repo, const std::string& text) {
    git_oid oid;
    git::check(git_blob_create_from_buffer(&oid, repo, text.data(), text.size()), "Couldn't record the merge");
    return oid;
}

// "assets/a.png" beside itself as "assets/a-conflict-0123456789.png".
std::string conflict_path(const std::string& path, const git_oid& theirs) {
    // The suffix is the first 10 hex digits of their blob id, so merging the same version of
    // theirs again gives the same name. A file without an extension just gets the suffix at the
    // end.
    const fs::path p(path);
    const std::string name =
        p.stem().string() + "-conflict-" + git::to_hex(theirs).substr(0, 10) + p.extension().string();
    return (p.parent_path() / name).generic_string();
}

// conflicts holds page titles for pages kept twice, and paths for other files kept twice.
struct MergedTree {
    git_oid tree;
    std::vector<std::string> conflicts;
};

// Three-way merge of whole trees in an in-memory index. The index is seeded with our files, then
// every path from any of the three sides is decided once. The result is only a tree; making a
// commit is the caller's job.
MergedTree merge_trees(NotesRepository& repository, const std::optional<git_oid>& base_id, const git_oid& ours_id,
                       const git_oid& theirs_id) {
    git_repository* repo = repository.raw();
    const Flat base = flatten(repo, base_id);
    const Flat ours = flatten(repo, ours_id);
    const Flat theirs = flatten(repo, theirs_id);

    git_index* raw_index = nullptr;
    git::check(git_index_new(&raw_index), "Couldn't merge");
    const git::Index index(raw_index);
    // A zeroed entry has stage 0 and no stat data; only the mode, the id and the path are set.
    auto put = [&](const std::string& path, const git_oid& oid, git_filemode_t mode) {
        git_index_entry entry;
        std::memset(&entry, 0, sizeof entry);
        entry.mode = mode;
        entry.id = oid;
        entry.path = path.c_str();
        git::check(git_index_add(index.get(), &entry), "Couldn't merge");
    };
    // Seeding with ours means every path the loop skips keeps our version.
    for (const auto& [path, entry] : ours) put(path, entry.oid, entry.mode);

    std::vector<std::string> paths;
    // The union of all paths, sorted and deduplicated, so each path is looked at once.
    for (const auto* flat : {&base, &ours, &theirs})
        for (const auto& [path, entry] : *flat) paths.push_back(path);
    std::sort(paths.begin(), paths.end());
    paths.erase(std::unique(paths.begin(), paths.end()), paths.end());

    MergedTree merged{};
    for (const auto& path : paths) {
        const Entry* b = find(base, path);
        const Entry* o = find(ours, path);
        const Entry* t = find(theirs, path);
        // Example: base A, ours B, theirs A; they did not change it, so our B stays. When ours and
        // theirs match, there is nothing to decide either.
        if (same(o, t) || same(t, b)) continue;  // ours already stands
        // Example: base A, ours A, theirs C gives C; if they removed the file, it is removed here
        // too.
        if (same(o, b)) {                        // only they changed it
            if (t)
                put(path, t->oid, t->mode);
            else
                git_index_remove(index.get(), path.c_str(), 0);
            continue;
        }
        // Changed on both sides. A side that deleted it loses to the side that edited it.
        if (!o) {
            put(path, t->oid, t->mode);
            continue;
        }
        // They deleted a file we changed; our version, already in the index, stays.
        if (!t) continue;
        if (is_page_path(path)) {
            // There is no base text when both sides added the page independently; merge_note_texts
            // then works from nothing.
            const auto base_text = b ? std::optional<std::string>(blob_text(repository, b)) : std::nullopt;
            const std::string theirs_text = blob_text(repository, t);
            if (auto text = merge_note_texts(base_text, blob_text(repository, o), theirs_text)) {
                put(path, write_blob(repo, *text), GIT_FILEMODE_BLOB);
                continue;
            }
            // When the texts do not merge, their version becomes a new page built by
            // conflict_copy, stored as notes/<id>.md, while our version stays at the path. If no
            // copy comes back or its id is not a plain file name, the generic case below is used.
            if (auto copy = conflict_copy(theirs_text, git::to_hex(t->oid)); copy && is_plain_file_name(copy->id)) {
                put("notes/" + copy->id + ".md", write_blob(repo, copy->text), GIT_FILEMODE_BLOB);
                merged.conflicts.push_back(title_for_history(path, theirs_text));
                continue;
            }
        }
        // Anything else both sides changed: ours stays, theirs is kept beside it.
        put(conflict_path(path, t->oid), t->oid, t->mode);
        merged.conflicts.push_back(path);
    }
    // Writes the tree, and any trees beneath it, into the repository's object database.
    git::check(git_index_write_tree_to(&merged.tree, index.get(), repo), "Couldn't record the merge");
    return merged;
}

// ---- bringing the folder in line ----

struct Change {
    // An empty from or to means the file is absent on that side.
    std::string path;
    std::optional<git_oid> from;
    std::optional<git_oid> to;
};

// Lists the paths that were removed or changed between the two commits, then the ones that were
// added. With no from_commit, every file of to_commit counts as added.
std::vector<Change> changes_between(git_repository* repo, const std::optional<git_oid>& from_commit,
                                    const git_oid& to_commit) {
    const Flat from = flatten(repo, from_commit);
    const Flat to = flatten(repo, to_commit);
    std::vector<Change> changes;
    for (const auto& [path, entry] : from) {
        const Entry* now = find(to, path);
        if (!now)
            changes.push_back({path, entry.oid, std::nullopt});
        else if (!same(&entry, now))
            changes.push_back({path, entry.oid, now->oid});
    }
    for (const auto& [path, entry] : to)
        if (!find(from, path)) changes.push_back({path, std::nullopt, entry.oid});
    return changes;
}

// Whether the file on disk is still what the history says it was; false when the app saved
// it meanwhile, and the sync must start over so as not to write over that save.
bool on_disk_as(const fs::path& file, const std::optional<git_oid>& expected) {
    // symlink_status does not follow links, so a link or a folder counts as missing. The file is
    // hashed as a blob and compared with the id the history expects; when nothing is expected,
    // only a missing file matches.
    std::error_code ec;
    const bool exists = fs::symlink_status(file, ec).type() == fs::file_type::regular;
    if (!expected) return !exists;
    git_oid now;
    return exists && git_odb_hashfile(&now, file.c_str(), GIT_OBJECT_BLOB) == 0 && git_oid_equal(&now, &*expected);
}

// Writes the changes into the work tree and the index. False, with nothing written, when a
// file was changed meanwhile.
bool apply(NotesRepository& repository, const fs::path& trash_dir, const std::vector<Change>& changes,
           std::vector<fs::path>& written) {
    const fs::path& root = repository.root();
    // Every file is checked before any is written, so a mismatch returns false with the folder
    // untouched.
    for (const auto& change : changes)
        if (!on_disk_as(root / change.path, change.from)) return false;
    // One timestamp serves all the deletions of this sync.
    const std::string deleted_at = now_timestamp();
    const fs::path notes_dir = root / "notes";
    git_index* index = repository.index();
    for (const auto& change : changes) {
        const fs::path file = root / change.path;
        if (change.to) {
            std::error_code ec;
            fs::create_directories(file.parent_path(), ec);
            // The file is written first; add_bypath then records it in the index from the work
            // tree.
            write_file_atomically(file, repository.read_blob(*change.to));
            git::check(git_index_add_bypath(index, change.path.c_str()), "Couldn't record a file");
        } else {
            // What the other device deleted stays in this device's Recycle Bin for a while.
            if (is_page_path(change.path))
                move_note_to_trash(trash_dir, file, "", deleted_at);
            else if (change.path.starts_with("notes/assets/"))
                move_asset_to_trash(notes_dir, trash_dir, change.path.substr(6), deleted_at);
            std::error_code ec;
            // Removal runs whatever the trash step did, and its error is ignored.
            fs::remove(file, ec);
            git::check(git_index_remove_bypath(index, change.path.c_str()), "Couldn't record a removed file");
        }
        // Both written and removed files end up in report.changed_files.
        written.push_back(file);
    }
    // The index is saved once, after every change has been made.
    repository.save_index();
    return true;
}

struct Integration {
    // A file on disk no longer matched the local commit, so nothing was written.
    bool retry = false;  // a save came in meanwhile
    bool push_needed = false;
};

Integration integrate(NotesRepository& repository, const fs::path& trash_dir, const std::string& author,
                      SyncReport& report) {
    git_repository* repo = repository.raw();
    const auto local = repository.head();
    git_oid remote;
    // No remote-tracking ref means there is nothing to receive; a push is needed only when there
    // is a local commit.
    if (git_reference_name_to_id(&remote, repo, kRemoteBranch) != 0) return {false, local.has_value()};
    if (local && git_oid_equal(&*local, &remote)) return {};

    std::optional<git_oid> base;
    if (local) {
        git_oid found;
        // GIT_ENOTFOUND means the two histories share no commit. The base then stays empty and the
        // merge treats every file as added on both sides.
        const int rc = git_merge_base(&found, repo, &*local, &remote);
        if (rc == 0)
            base = found;
        else if (rc != GIT_ENOTFOUND)
            git::check(rc, "Couldn't compare with the remote");
    }
    // The remote is an ancestor of local, so only a push is needed.
    if (base && git_oid_equal(&*base, &remote)) return {false, true};  // only we have changes

    git_oid target = remote;
    bool ours_too = false;
    // With no local commit, or local an ancestor of the remote, the branch can simply take the
    // remote's commit, and nothing is left to push.
    const bool fast_forward = !local || (base && git_oid_equal(&*base, &*local));
    if (!fast_forward) {
        const MergedTree merged = merge_trees(repository, base, *local, remote);
        // The merge commit has parents local then remote, and the branch is not moved yet; it
        // moves only after the files are written.
        target =
            repository.commit_tree(merged.tree, {*local, remote}, "Merged changes from another device", author, false);
        report.conflicts.insert(report.conflicts.end(), merged.conflicts.begin(), merged.conflicts.end());
        ours_too = true;
    }
    // The files that differ between the local commit and the target are exactly what must change
    // on disk.
    const auto changes = changes_between(repo, local, target);
    // On a retry, received is not counted for this round.
    if (!apply(repository, trash_dir, changes, report.changed_files)) return {true, false};
    report.received += changes.size();
    repository.set_branch(target);
    // A push is needed only after a merge commit; a fast-forward leaves both sides equal.
    return {false, ours_too};
}

}  // namespace

// Accepts https, ssh and file URLs, absolute folders, and ssh's user@host:path form. Anything else
// is refused with a sentence for the user.
void validate_remote(const std::string& remote) {
    if (remote.empty()) throw AppError::validation("Enter the address of the remote to sync with.");
    if (remote.find_first_of("\r\n\t") != std::string::npos || remote.find('\0') != std::string::npos)
        throw AppError::validation("The remote's address can't hold line breaks or tabs.");
    const auto scheme_end = remote.find("://");
    if (scheme_end != std::string::npos) {
        const std::string scheme = remote.substr(0, scheme_end);
        if (scheme != "https" && scheme != "ssh" && scheme != "file")
            throw AppError::validation(
                "The remote's address must start with https:// or ssh://, or name a folder on this computer.");
        const std::string rest = remote.substr(scheme_end + 3);
        const std::string authority = rest.substr(0, rest.find('/'));
        const auto at = authority.rfind('@');
        if (at != std::string::npos && authority.substr(0, at).find(':') != std::string::npos)
            throw AppError::validation("Put the password in its own field, not in the remote's address.");
        return;
    }
    if (remote.front() == '/') return;  // a folder on this computer
    // user@host:path, as ssh writes it.
    const auto colon = remote.find(':');
    // "git@host:notes.git" passes; "notes" (no colon) and "a/b:c" (a "/" before the colon) are
    // refused. A string with no "/" at all passes, because find then returns npos.
    if (colon != std::string::npos && colon > 0 && remote.find('/') > colon) return;
    throw AppError::validation(
        "The remote's address must start with https:// or ssh://, or name a folder on this computer.");
}

SyncReport sync_notes(PageHistory& history, const fs::path& trash_dir, const SyncTarget& target) {
    validate_remote(target.remote);
    SyncReport report;
    // The report adds up over rounds.
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        // Fetching happens outside with_everything_recorded, so recording pages does not wait for
        // the network.
        fetch(history.data_dir(), target);
        const Integration integration = history.with_everything_recorded(
            [&](NotesRepository& repository) { return integrate(repository, trash_dir, history.author(), report); });
        // A save came in meanwhile; the next round fetches again and integrates from the new local
        // commit.
        if (integration.retry) continue;
        if (!integration.push_needed) return report;
        // A refused push leads to another round, which fetches the remote's newer commits and
        // merges them.
        if (push(history.data_dir(), target)) {
            report.sent = true;
            return report;
        }
    }
    throw AppError::other("The notes changed during the sync each time it was tried. Try again in a moment.");
}

}  // namespace duzarer
