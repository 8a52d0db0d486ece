#pragma once

#include <stdexcept>

namespace duzarer {

// A failure of the login-item facility; what() is the plain description the commands quote.
struct LaunchAtLoginError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Whether the application starts when the user logs in. One implementation per platform,
// each starting the running executable with no extra arguments.
class LaunchAtLogin {
public:
    virtual ~LaunchAtLogin() = default;
    virtual bool is_enabled() const = 0;  // throws LaunchAtLoginError
    virtual void enable() = 0;            // throws LaunchAtLoginError
    virtual void disable() = 0;           // throws LaunchAtLoginError; nothing to remove is fine
};

}  // namespace duzarer
