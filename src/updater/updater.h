#pragma once

#include <chrono>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>

#include "core/app_error.h"
#include "core/json.h"
#include "updater/update_protocol.h"

namespace duzarer {

// Where and how the update check asks. The address is fixed for users; only tests replace
// it (with a server of their own on 127.0.0.1) through this structure.
struct UpdateServer {
    std::string base_url = "https://" + std::string(kVendorDomain);
    std::chrono::milliseconds connect_timeout{15'000};
    std::chrono::seconds read_timeout{60};  // longest wait for more data
};

// The last Release received, behind the updater's own lock. The lock is never held across
// a network request. An unexpected failure inside the lock breaks it for good.
class UpdaterState {
public:
    explicit UpdaterState(UpdateServer server = {}) : server_(std::move(server)) {}

    const UpdateServer& server() const { return server_; }

    // Runs fn on the stored release under the lock. Throws "Updater state was poisoned."
    // once the lock is broken.
    template <typename Fn>
    auto with(Fn&& fn) -> std::invoke_result_t<Fn, std::optional<Release>&> {
        std::lock_guard guard(mutex_);
        if (poisoned_) throw AppError::other("Updater state was poisoned.");
        try {
            return fn(release_);
        } catch (...) {
            poisoned_ = true;
            throw;
        }
    }

private:
    const UpdateServer server_;
    std::mutex mutex_;
    bool poisoned_ = false;
    std::optional<Release> release_;
};

// The application's own version and the platform it reports to the update server.
std::string own_version();
std::string update_user_agent();
std::string update_request_url(const UpdateServer& server);

// Asks the update server about the latest release and stores it. Returns the update check
// result object; throws AppError::other with the sentence the page shows.
Json check_for_update(UpdaterState& state);

// Always fails: before any check with "Check for the latest version first.", afterwards
// with the sentence naming the vendor's site.
[[noreturn]] void download_update(UpdaterState& state);

// Always fails: with several windows open the user is asked to close the others first;
// otherwise there is no downloaded installer.
[[noreturn]] void install_update(UpdaterState& state, std::size_t open_windows);

}  // namespace duzarer
