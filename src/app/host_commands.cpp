/*
 * Registers three blocking commands that reach the host through context.services: reading launch
 * at login, switching it, and opening an external link with the system opener. Each
 * launch-at-login failure, whether the facility is missing or it throws LaunchAtLoginError,
 * becomes AppError::other with the command's own message prefix. open_external first filters the
 * url through accepted_external_link, so only http, https and mailto links reach the opener.
 */
#include "app/host_commands.h"

#include <array>
#include <cctype>

#include "commands/command_table.h"
#include "commands/modules.h"
#include "commands/services.h"
#include "core/app_error.h"
#include "core/unicode.h"
#include "platform/launch_at_login.h"
#include "platform/system_opener.h"

namespace duzarer {
namespace {

bool starts_with_ignoring_ascii_case(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    }
    return true;
}

// The AppError thrown here is not a LaunchAtLoginError, so it passes the commands' catch blocks
// unchanged.
LaunchAtLogin& launch_at_login(CommandContext& context, const char* failure) {
    if (!context.services.autostart)
        throw AppError::other(std::string(failure) + "launch at login is not available here.");
    return *context.services.autostart;
}

}  // namespace

std::optional<std::string> accepted_external_link(std::string_view url) {
    const std::string_view link = trim(url);
    // The trimmed link is returned with its letter case kept.
    for (const std::string_view scheme : {"http://", "https://", "mailto:"}) {
        if (starts_with_ignoring_ascii_case(link, scheme)) return std::string(link);
    }
    return std::nullopt;
}

void register_host_commands(CommandTable& table) {
    table.add({"get_autostart", Mode::Blocking, {}, [](CommandContext& context, const Args&) {
                   constexpr const char* failure = "Couldn't read the startup setting: ";
                   try {
                       return Json(launch_at_login(context, failure).is_enabled());
                   } catch (const LaunchAtLoginError& e) {
                       throw AppError::other(failure + std::string(e.what()));
                   }
               }});
    table.add(
        {"set_autostart", Mode::Blocking, {{"enabled", ArgType::Flag}}, [](CommandContext& context, const Args& args) {
             constexpr const char* failure = "Couldn't update the startup setting: ";
             try {
                 LaunchAtLogin& facility = launch_at_login(context, failure);
                 if (args.flag("enabled"))
                     facility.enable();
                 else
                     facility.disable();
             } catch (const LaunchAtLoginError& e) {
                 throw AppError::other(failure + std::string(e.what()));
             }
             return Json(nullptr);
         }});
    table.add(
        {"open_external", Mode::Blocking, {{"url", ArgType::Text}}, [](CommandContext& context, const Args& args) {
             const auto link = accepted_external_link(args.text("url"));
             // A rejected link is reported as a validation error before the opener's presence is
             // checked.
             if (!link) throw AppError::validation("Only http(s) and mailto links can be opened.");
             if (!context.services.opener)
                 throw AppError::other("Links can't be opened from here. Copy the link into your browser.");
             context.services.opener->open(*link);
             return Json(nullptr);
         }});
}

}  // namespace duzarer
