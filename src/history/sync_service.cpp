/*
 * Runs syncs on demand and on a schedule, and keeps the last result in sync-status.json in the app
 * data folder. sync_now reads the sync settings afresh, takes the password stored for that remote,
 * runs sync_notes, refreshes the search index when files changed, and writes the status file.
 * start launches a thread that wakes each minute, rereads the settings, and calls sync_now once
 * the interval has passed. sync_mutex_ keeps manual and scheduled syncs from running at once, and
 * the destructor stops the thread and joins it.
 */
#include "history/sync_service.h"

#include <iostream>

#include "core/app_error.h"
#include "core/files.h"
#include "history/sync.h"
#include "notes/index.h"
#include "notes/note_format.h"
#include "prefs/preferences.h"

namespace duzarer {
namespace {

struct SyncSettings {
    std::string remote;
    std::string user;
    int every_minutes = 0;  // 0: only on demand
};

// Missing or unreadable settings give an empty remote and an interval of 0. A value that is not a
// string reads as empty, and the remote is trimmed at both ends.
SyncSettings read_sync_settings(const std::filesystem::path& settings_file) {
    SyncSettings settings;
    const auto object = read_settings_object(settings_file);
    if (!object) return settings;
    auto text = [&](const char* key) {
        const auto it = object->find(key);
        return it != object->end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    settings.remote = std::string(text("vederuzo:syncRemote"));
    while (!settings.remote.empty() && std::isspace(static_cast<unsigned char>(settings.remote.back())))
        settings.remote.pop_back();
    while (!settings.remote.empty() && std::isspace(static_cast<unsigned char>(settings.remote.front())))
        settings.remote.erase(settings.remote.begin());
    settings.user = text("vederuzo:syncUser");
    try {
        // stoi reads leading digits, so "15 min" gives 15. An empty or non-numeric value throws
        // and becomes 0, and negative values are clamped to 0.
        settings.every_minutes = std::max(0, std::stoi(text("vederuzo:syncEvery")));
    } catch (const std::exception&) {
        settings.every_minutes = 0;
    }
    return settings;
}

// plural(1, "change", "changes") gives "1 change"; plural(3, ...) gives "3 changes".
std::string plural(std::size_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// With received 2, sent true and one conflict, this gives "Received 2 changes and sent this
// device's. 1 page was changed on both devices in the same place; both versions are kept."
std::string describe_report(const SyncReport& report) {
    std::string text;
    if (report.received == 0 && !report.sent)
        text = "Everything was already in step.";
    else if (report.received == 0)
        text = "Sent this device's changes.";
    else if (!report.sent)
        text = "Received " + plural(report.received, "change", "changes") + ".";
    else
        text = "Received " + plural(report.received, "change", "changes") + " and sent this device's.";
    if (!report.conflicts.empty())
        text += " " + plural(report.conflicts.size(), "page was", "pages were") +
                " changed on both devices in the same place; both versions are kept.";
    return text;
}

std::optional<SyncStatus> read_status(const std::filesystem::path& file) {
    try {
        // Missing keys take their defaults; a read or parse failure that surfaces as
        // std::exception gives nothing.
        const Json j = Json::parse(read_file(file));
        SyncStatus status;
        status.at = j.value("at", "");
        status.ok = j.value("ok", false);
        status.message = j.value("message", "");
        status.received = j.value("received", std::size_t{0});
        status.sent = j.value("sent", false);
        status.conflicts = j.value("conflicts", std::vector<std::string>{});
        return status;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace

// Writes the same keys that read_status reads, so the status file reads back as it was written.
Json sync_status_to_json(const SyncStatus& status) {
    Json j = Json::object();
    j["at"] = status.at;
    j["ok"] = status.ok;
    j["message"] = status.message;
    j["received"] = status.received;
    j["sent"] = status.sent;
    j["conflicts"] = status.conflicts;
    return j;
}

SyncService::SyncService(AppState& state, PageHistory& history, const std::filesystem::path& app_data_dir)
    : state_(state), history_(history), status_file_(app_data_dir / "sync-status.json"), credentials_(app_data_dir) {}

SyncService::~SyncService() {
    {
        // stopping_ is set under schedule_mutex_, so the scheduler's wait predicate cannot miss
        // it. join then waits for any sync in progress to end.
        std::lock_guard guard(schedule_mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (scheduler_.joinable()) scheduler_.join();
}

void SyncService::start() {
    // A second call does nothing while the thread exists.
    if (!scheduler_.joinable()) scheduler_ = std::thread([this] { run_schedule(); });
}

SyncStatus SyncService::sync_now() {
    std::lock_guard guard(sync_mutex_);
    SyncStatus status;
    const SyncSettings settings = read_sync_settings(state_.settings_file);
    try {
        validate_remote(settings.remote);
        // With no stored password the secret is empty; an https remote that asks for one then
        // fails with the message from give_credentials.
        const SyncTarget target{settings.remote, settings.user, credentials_.password(settings.remote).value_or("")};
        const SyncReport report = sync_notes(history_, state_.trash_dir, target);
        // Only the files the sync wrote have new sizes and times, so this reads just those.
        if (!report.changed_files.empty())
            state_.index->with([&](Database& db) { refresh_index(db, state_.notes_dir, std::cerr); });
        status.ok = true;
        status.message = describe_report(report);
        status.received = report.received;
        status.sent = report.sent;
        status.conflicts = report.conflicts;
    } catch (const AppError& e) {
        // Only AppError is caught and turned into a failed status; other exceptions leave sync_now
        // without writing one.
        status.message = e.text();
    }
    // Set for failures and successes alike.
    status.at = now_timestamp();
    try {
        write_file_atomically(status_file_, sync_status_to_json(status).dump());
    } catch (const AppError&) {
        // The result still reaches the page; only the next start will not know it.
    }
    return status;
}

Json SyncService::describe() {
    const SyncSettings settings = read_sync_settings(state_.settings_file);
    Json j = Json::object();
    j["remote"] = settings.remote;
    j["user"] = settings.user;
    j["everyMinutes"] = settings.every_minutes;
    const auto last = read_status(status_file_);
    j["lastSync"] = last ? sync_status_to_json(*last) : Json(nullptr);
    const bool keyring = credentials_.keyring_available();
    j["passwordStore"] = keyring ? "keyring" : "file";
    j["passwordFile"] = keyring ? std::string() : credentials_.fallback_file().string();
    // False whenever no remote is set, without asking the credential store.
    j["hasPassword"] = !settings.remote.empty() && credentials_.password(settings.remote).has_value();
    return j;
}

void SyncService::run_schedule() {
    // Time starts at thread start, so with every_minutes 15 the first scheduled sync comes about
    // 15 minutes in, on one of the minute checks.
    auto last_attempt = std::chrono::steady_clock::now();
    std::unique_lock lock(schedule_mutex_);
    while (!stopping_) {
        // The preferences are looked at once a minute; a sync runs when its time has come.
        if (wake_.wait_for(lock, std::chrono::minutes(1), [&] { return stopping_; })) break;
        const SyncSettings settings = read_sync_settings(state_.settings_file);
        if (settings.remote.empty() || settings.every_minutes <= 0) continue;
        if (std::chrono::steady_clock::now() - last_attempt < std::chrono::minutes(settings.every_minutes)) continue;
        // The lock is released during the sync, so the destructor can set stopping_ without
        // waiting for the sync to finish.
        lock.unlock();
        sync_now();
        // The interval counts from the end of the last attempt, whatever its outcome.
        last_attempt = std::chrono::steady_clock::now();
        lock.lock();
    }
}

}  // namespace duzarer
