#pragma once

#include <chrono>
#include <filesystem>
#include <string>

namespace duzarer {

// How printing a window's page to PDF ended.
struct PrintOutcome {
    enum class Kind {
        Written,   // the file is at the destination
        Failed,    // message says why
        TimedOut,  // nothing was reported in time
    };
    Kind kind = Kind::TimedOut;
    std::string message;
};

// The desktop windows that show the page. Exists only when Duzarer runs with windows of
// its own; in a browser there is none. Every member may be called from any thread but
// the window system's own, whose work they hand over and wait for.
class WindowService {
public:
    virtual ~WindowService() = default;

    // Opens a further page window with this label on the right half of the screen and
    // gives it the focus. Throws std::runtime_error with the window system's description.
    virtual void open_page_window(const std::string& label) = 0;

    // Prints the page shown in the window with this label into a PDF file at destination,
    // without any dialog, and waits for the outcome at most `limit`.
    virtual PrintOutcome print_to_pdf(const std::string& label, const std::filesystem::path& destination,
                                      std::chrono::milliseconds limit) = 0;

    // How many windows show the page right now.
    virtual int page_window_count() const = 0;
};

}  // namespace duzarer
