#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

typedef struct _XDisplay Display;

namespace duzarer::testing {

// A top-level window as the X server sees it.
struct XWindowInfo {
    unsigned long id = 0;
    std::string title;
    std::string role;  // WM_WINDOW_ROLE
    bool mapped = false;
    int x = 0, y = 0, width = 0, height = 0;
};

// The test's own connection to the X display named by DISPLAY.
class XDisplay {
public:
    XDisplay();
    ~XDisplay();
    XDisplay(const XDisplay&) = delete;
    XDisplay& operator=(const XDisplay&) = delete;

    int width() const;
    int height() const;
    // Every top-level window with this title.
    std::vector<XWindowInfo> windows_titled(const std::string& title) const;
    // Asks the window to close, as a window manager's close button does.
    void request_close(unsigned long window) const;
    // The whole screen as a PNG file.
    void save_screenshot(const std::filesystem::path& file) const;
    // How many different colours the screen shows inside this rectangle.
    int colours_in(int x, int y, int width, int height) const;

private:
    Display* display_;
};

}  // namespace duzarer::testing
