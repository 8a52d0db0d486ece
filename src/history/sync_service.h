#pragma once

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/app_state.h"
#include "core/json.h"
#include "history/credentials.h"
#include "history/page_history.h"

namespace duzarer {

// How the last sync went, kept in the application-data folder across starts.
struct SyncStatus {
    std::string at;  // YYYY-MM-DDTHH:MM:SSZ
    bool ok = false;
    std::string message;
    std::size_t received = 0;
    bool sent = false;
    std::vector<std::string> conflicts;
};

// Sync as the app runs it: the remote, user name and interval come from the preferences
// ("vederuzo:syncRemote", "vederuzo:syncUser", "vederuzo:syncEvery" in minutes), the password
// from SyncCredentials. One sync at a time, on demand or every N minutes; after each, the index
// is brought up to date with the files it changed. Without a remote it does nothing at all.
class SyncService {
public:
    SyncService(AppState& state, PageHistory& history, const std::filesystem::path& app_data_dir);
    ~SyncService();
    SyncService(const SyncService&) = delete;
    SyncService& operator=(const SyncService&) = delete;

    // Starts the thread that syncs every N minutes when the preferences ask for it.
    void start();
    // Syncs now (after any sync already running) and returns how it went; failures are in
    // the status, with the sentence the page shows.
    SyncStatus sync_now();
    // Remote, user, last sync, and where the password is kept.
    Json describe();
    SyncCredentials& credentials() { return credentials_; }

private:
    void run_schedule();

    AppState& state_;
    PageHistory& history_;
    std::filesystem::path status_file_;
    SyncCredentials credentials_;
    std::mutex sync_mutex_;  // one sync at a time

    std::mutex schedule_mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::thread scheduler_;
};

Json sync_status_to_json(const SyncStatus& status);

}  // namespace duzarer
