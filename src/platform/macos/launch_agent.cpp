/*
 * Manages the macOS launch agent file through the shared login-item helpers: enable writes a
 * property list built from the executable path, disable removes the file, and is_enabled checks
 * that it exists.
 */
#include "platform/macos/launch_agent.h"

#include "core/markup.h"
#include "platform/login_item_file.h"

namespace duzarer {

LaunchAgent::LaunchAgent(std::filesystem::path home, std::filesystem::path executable)
    : agent_file_(home / "Library" / "LaunchAgents" / "Duzarer.plist"), executable_(std::move(executable)) {}

bool LaunchAgent::is_enabled() const { return login_item_file_exists(agent_file_); }

void LaunchAgent::enable() { write_login_item_file(agent_file_, launch_agent_plist(executable_)); }

void LaunchAgent::disable() { remove_login_item_file(agent_file_); }

// ProgramArguments holds only the path, so launchd passes no arguments. RunAtLoad starts the
// program when the per-user agent loads, which is at login.
std::string launch_agent_plist(const std::filesystem::path& executable) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">\n"
           "<dict>\n"
           "  <key>Label</key>\n"
           "  <string>Duzarer</string>\n"
           "  <key>ProgramArguments</key>\n"
           "  <array>\n"
           "    <string>" +
           escape_markup_text(executable.string()) +
           "</string>\n"
           "  </array>\n"
           "  <key>RunAtLoad</key>\n"
           "  <true/>\n"
           "</dict>\n"
           "</plist>\n";
}

}  // namespace duzarer
