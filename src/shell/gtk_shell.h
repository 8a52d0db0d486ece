#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "shell/main_thread.h"
#include "shell/window_service.h"

typedef struct _GtkWidget GtkWidget;
typedef struct _WebKitWebView WebKitWebView;
typedef struct _WebKitWebContext WebKitWebContext;

namespace duzarer {

class PrintReport;

// The desktop shell on GTK 3 and WebKitGTK: page windows that load the page from the
// loopback server, the menu, the placement on the right half of the screen and PDF
// printing. Construct it, create and show windows and run it on the main thread; the
// WindowService members serve the command threads.
class GtkShell final : public WindowService {
public:
    // False when there is no display to open windows on (the caller then serves to a
    // browser instead). Call once, on the main thread, before constructing a shell.
    static bool init_display();

    // page_url: the loopback server's address; token: what lets the window in.
    GtkShell(std::string page_url, std::string token);
    ~GtkShell() override;
    GtkShell(const GtkShell&) = delete;
    GtkShell& operator=(const GtkShell&) = delete;

    // Main thread. Builds a page window (hidden) and starts loading the page in it.
    void create_page_window(const std::string& label);
    // Main thread. Places, gives the icon to and shows the main window; maximises it
    // unless the start-up preference asks for the half layout.
    void show_main_window(bool half);
    // Main thread. Runs until the last window is closed, then calls shut_down (which
    // stops the server) while WebKit winds down.
    void run(const std::function<void()>& shut_down);
    // Main thread. Closes every window, which ends run().
    void close_all_windows();

    void open_page_window(const std::string& label) override;
    PrintOutcome print_to_pdf(const std::string& label, const std::filesystem::path& destination,
                              std::chrono::milliseconds limit) override;
    int page_window_count() const override { return window_count_.load(); }

private:
    struct PageWindow {
        GtkWidget* window = nullptr;
        WebKitWebView* view = nullptr;
    };

    void place_on_right_half(GtkWidget* window) const;
    void window_destroyed(const std::string& label);

    static void on_window_destroy(GtkWidget* window, void* self);
    static int on_decide_policy(WebKitWebView* view, void* decision, int type, void* self);

    std::string page_url_;
    std::string token_;
    WebKitWebContext* context_ = nullptr;
    std::map<std::string, PageWindow> windows_;  // main thread only
    std::atomic<int> window_count_{0};
    MainThreadQueue main_thread_;
    std::mutex prints_mutex_;
    std::vector<std::weak_ptr<PrintReport>> prints_;  // prints that may still be waited on
};

}  // namespace duzarer
