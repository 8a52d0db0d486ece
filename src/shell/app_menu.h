#pragma once

#include <functional>

typedef struct _GtkWidget GtkWidget;
typedef struct _GtkWindow GtkWindow;
typedef struct _WebKitWebView WebKitWebView;

namespace duzarer {

// What the application-wide menu items do; the shell supplies them.
struct AppMenuActions {
    std::function<void()> hide_all;  // iconify every page window
    std::function<void()> quit;      // close every page window
};

// The menu bar of one page window: Duzarer (About, Hide, Quit), Edit (Undo, Redo, Cut,
// Copy, Paste, Select All, acting on this window's page), View (Full Screen) and Window
// (Minimize, Zoom). Editing shortcuts are shown but left to the page, which handles its
// own keys (its editor keeps its own undo history).
GtkWidget* build_menu_bar(GtkWindow* window, WebKitWebView* view, AppMenuActions actions);

}  // namespace duzarer
