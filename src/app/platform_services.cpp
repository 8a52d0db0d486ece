/*
 * Builds the launch-at-login facility and the system opener for this platform (a launch agent and
 * open on macOS, XDG autostart and xdg-open elsewhere) plus the updater state, and owns all three.
 * fill lends out raw pointers to them, so this object must outlive every Services it filled.
 */
#include "app/platform_services.h"

#include "platform/login_item_file.h"
#include "platform/system_opener.h"
#include "updater/updater.h"
#if defined(__APPLE__)
#include "platform/macos/launch_agent.h"
#else
#include "platform/linux/xdg_autostart.h"
#endif

namespace duzarer {
namespace {

std::filesystem::path executable_or_empty() {
    try {
        return running_executable();
    } catch (const LaunchAtLoginError&) {
        return {};  // launch at login then reports the failure when it is switched on
    }
}

}  // namespace

PlatformServices::PlatformServices(const std::filesystem::path& home) : updater_(std::make_unique<UpdaterState>()) {
#if defined(__APPLE__)
    autostart_ = std::make_unique<LaunchAgent>(home, executable_or_empty());
    opener_ = std::make_unique<ProgramOpener>("open");
#else
    autostart_ = std::make_unique<XdgAutostart>(home, executable_or_empty());
    opener_ = std::make_unique<ProgramOpener>("xdg-open");
#endif
}

PlatformServices::~PlatformServices() = default;

void PlatformServices::fill(Services& services) const {
    services.autostart = autostart_.get();
    services.opener = opener_.get();
    services.updater = updater_.get();
}

}  // namespace duzarer
