#pragma once

// Thin RAII over libgit2: an owning pointer per object type, and one way to turn a failed
// call into an AppError that names what was being done.

#include <git2.h>

#include <memory>
#include <string>
#include <string_view>

namespace duzarer::git {

template <typename T, void (*Free)(T*)>
struct Deleter {
    void operator()(T* object) const { Free(object); }
};
template <typename T, void (*Free)(T*)>
using Owned = std::unique_ptr<T, Deleter<T, Free>>;

using Repository = Owned<git_repository, git_repository_free>;
using Index = Owned<git_index, git_index_free>;
using Tree = Owned<git_tree, git_tree_free>;
using TreeEntry = Owned<git_tree_entry, git_tree_entry_free>;
using Commit = Owned<git_commit, git_commit_free>;
using Blob = Owned<git_blob, git_blob_free>;
using Reference = Owned<git_reference, git_reference_free>;
using Signature = Owned<git_signature, git_signature_free>;
using StatusList = Owned<git_status_list, git_status_list_free>;
using Revwalk = Owned<git_revwalk, git_revwalk_free>;
using Diff = Owned<git_diff, git_diff_free>;
using Remote = Owned<git_remote, git_remote_free>;
using PackBuilder = Owned<git_packbuilder, git_packbuilder_free>;
using Odb = Owned<git_odb, git_odb_free>;

// Keeps the library initialised while it lives; any number may exist at once. The first one
// also stops the library from reading the user's own git settings, so that note files are
// stored byte for byte whatever those say (line-ending conversion, filters, hooks).
class Library {
public:
    Library();
    ~Library();
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;
};

// Throws AppError::other "{what}: {libgit2's message}" when rc is negative; returns rc.
int check(int rc, std::string_view what);
// libgit2's message for the last failure on this thread.
std::string last_error_text();

std::string to_hex(const git_oid& oid);

// For hash tables keyed by object id.
struct OidHash {
    std::size_t operator()(const git_oid& oid) const;
};
struct OidEqual {
    bool operator()(const git_oid& a, const git_oid& b) const { return git_oid_equal(&a, &b); }
};
// Reads 40 hexadecimal digits; false for anything else.
bool parse_oid(std::string_view hex, git_oid& out);

}  // namespace duzarer::git
