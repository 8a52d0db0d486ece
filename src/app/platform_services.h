#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "commands/services.h"

namespace duzarer {

// The platform services of this build (launch at login, the system opener, the updater's
// state), created once and shared by every run mode.
class PlatformServices {
public:
    explicit PlatformServices(const std::filesystem::path& home);
    ~PlatformServices();
    PlatformServices(const PlatformServices&) = delete;
    PlatformServices& operator=(const PlatformServices&) = delete;

    // Fills the members this class owns; others (windows) are left as they are.
    void fill(Services& services) const;

private:
    std::unique_ptr<LaunchAtLogin> autostart_;
    std::unique_ptr<SystemOpener> opener_;
    std::unique_ptr<UpdaterState> updater_;
};

}  // namespace duzarer
