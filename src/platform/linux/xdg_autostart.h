#pragma once

#include <filesystem>
#include <string>

#include "platform/launch_at_login.h"

namespace duzarer {

// Launch at login on Linux desktops: an XDG autostart entry
// HOME/.config/autostart/Duzarer.desktop that starts the executable with no arguments.
class XdgAutostart : public LaunchAtLogin {
public:
    XdgAutostart(std::filesystem::path home, std::filesystem::path executable);

    bool is_enabled() const override;
    void enable() override;
    void disable() override;

    const std::filesystem::path& entry_file() const { return entry_file_; }

private:
    std::filesystem::path entry_file_;
    std::filesystem::path executable_;
};

// The desktop entry's text for this executable.
std::string xdg_autostart_entry(const std::filesystem::path& executable);

// The executable path as one quoted argument of an Exec key, escaped for a desktop-entry value.
std::string desktop_exec_value(const std::string& program);

}  // namespace duzarer
