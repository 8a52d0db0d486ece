#include "history/git.h"

#include <cstring>
#include <mutex>

#include "core/app_error.h"

namespace duzarer::git {

Library::Library() {
    git_libgit2_init();
    static std::once_flag isolated;
    std::call_once(isolated, [] {
        for (const auto level :
             {GIT_CONFIG_LEVEL_SYSTEM, GIT_CONFIG_LEVEL_XDG, GIT_CONFIG_LEVEL_GLOBAL, GIT_CONFIG_LEVEL_PROGRAMDATA})
            git_libgit2_opts(GIT_OPT_SET_SEARCH_PATH, level, "");
        // Trees are written only from entries that are already stored; checking each entry's
        // object again makes a tree of 10,000 pages take a stat call per page.
        git_libgit2_opts(GIT_OPT_ENABLE_STRICT_OBJECT_CREATION, 0);
        // The notes folder is one tree of thousands of entries, read again and again while
        // recording and listing; by default trees that large are never kept in memory.
        git_libgit2_opts(GIT_OPT_SET_CACHE_OBJECT_LIMIT, GIT_OBJECT_TREE, static_cast<size_t>(8 << 20));
    });
}

Library::~Library() { git_libgit2_shutdown(); }

std::string last_error_text() {
    const git_error* error = git_error_last();
    if (!error || !error->message) return "unknown error";
    std::string text = error->message;
    while (!text.empty() && (text.back() == '\n' || text.back() == '.')) text.pop_back();
    return text;
}

int check(int rc, std::string_view what) {
    if (rc < 0) throw AppError::other(std::string(what) + ": " + last_error_text() + ".");
    return rc;
}

std::size_t OidHash::operator()(const git_oid& oid) const {
    std::size_t value = 0;
    std::memcpy(&value, oid.id, sizeof value);  // the bytes of a hash are spread evenly already
    return value;
}

std::string to_hex(const git_oid& oid) {
    char text[GIT_OID_HEXSZ + 1];
    git_oid_tostr(text, sizeof text, &oid);
    return text;
}

bool parse_oid(std::string_view hex, git_oid& out) {
    if (hex.size() != GIT_OID_HEXSZ) return false;
    for (const char c : hex)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) return false;
    return git_oid_fromstrn(&out, hex.data(), hex.size()) == 0;
}

}  // namespace duzarer::git
