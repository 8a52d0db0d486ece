#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "history/page_history.h"

namespace duzarer {

// Where to sync with and how to sign in there.
struct SyncTarget {
    std::string remote;    // https://…, ssh://…, user@host:path, or a folder on this computer
    std::string username;  // for https; for ssh when the address names none
    std::string secret;    // the password or token (https), or the key's passphrase (ssh)
};

// What a sync did.
struct SyncReport {
    std::size_t received = 0;                          // files changed here by the other devices' changes
    bool sent = false;                                 // this device's changes went to the remote
    std::vector<std::string> conflicts;                // titles of pages kept twice
    std::vector<std::filesystem::path> changed_files;  // files of the notes folder written or removed
};

// Refuses an address this app does not sync with, with a plain sentence (AppError::validation).
void validate_remote(const std::string& remote);

// Fetches from the remote, merges with this device's history and pushes the result. Pages
// changed on one side only are taken as they are; a page changed on both sides is merged when
// the changes touch different lines, and otherwise both versions are kept, the other one as a
// new page titled "<title> (conflict <date>)". A page deleted on one side and edited on the
// other is kept; a page the other side deleted goes to this device's Recycle Bin. Files are
// written before the branch moves, so a sync cut short leaves every edit on disk or in the
// history, and the next one completes it. Throws AppError with a plain sentence.
SyncReport sync_notes(PageHistory& history, const std::filesystem::path& trash_dir, const SyncTarget& target);

}  // namespace duzarer
