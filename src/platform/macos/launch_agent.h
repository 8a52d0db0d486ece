#pragma once

#include <filesystem>
#include <string>

#include "platform/launch_at_login.h"

namespace duzarer {

// Launch at login on macOS: a per-user launchd agent HOME/Library/LaunchAgents/Duzarer.plist
// with Label "Duzarer", ProgramArguments holding only the executable, and RunAtLoad true.
class LaunchAgent : public LaunchAtLogin {
public:
    LaunchAgent(std::filesystem::path home, std::filesystem::path executable);

    bool is_enabled() const override;
    void enable() override;
    void disable() override;

    const std::filesystem::path& agent_file() const { return agent_file_; }

private:
    std::filesystem::path agent_file_;
    std::filesystem::path executable_;
};

// The property list's text for this executable.
std::string launch_agent_plist(const std::filesystem::path& executable);

}  // namespace duzarer
