#include "platform/linux/xdg_autostart.h"

#include "platform/login_item_file.h"

namespace duzarer {

XdgAutostart::XdgAutostart(std::filesystem::path home, std::filesystem::path executable)
    : entry_file_(home / ".config" / "autostart" / "Duzarer.desktop"), executable_(std::move(executable)) {}

bool XdgAutostart::is_enabled() const { return login_item_file_exists(entry_file_); }

void XdgAutostart::enable() { write_login_item_file(entry_file_, xdg_autostart_entry(executable_)); }

void XdgAutostart::disable() { remove_login_item_file(entry_file_); }

std::string desktop_exec_value(const std::string& program) {
    // Inside a quoted Exec argument, " ` $ and \ take a backslash; '%' is doubled because
    // Exec gives it its own meaning. The whole value is then escaped as a desktop-entry
    // string, which doubles every backslash again and spells out line breaks.
    std::string quoted = "\"";
    for (const char c : program) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        if (c == '%') quoted += '%';
        quoted += c;
    }
    quoted += '"';
    std::string value;
    for (const char c : quoted) {
        switch (c) {
            case '\\':
                value += "\\\\";
                break;
            case '\n':
                value += "\\n";
                break;
            case '\t':
                value += "\\t";
                break;
            case '\r':
                value += "\\r";
                break;
            default:
                value += c;
        }
    }
    return value;
}

std::string xdg_autostart_entry(const std::filesystem::path& executable) {
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Version=1.0\n"
           "Name=Duzarer\n"
           "Comment=Duzarer — Personal Knowledge Notes\n"
           "Exec=" +
           desktop_exec_value(executable.string()) +
           "\n"
           "Terminal=false\n"
           "X-GNOME-Autostart-enabled=true\n";
}

}  // namespace duzarer
