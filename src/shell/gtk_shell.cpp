/*
 * Runs the desktop side of the program: GTK windows, each holding a WebKit view that loads the
 * loopback page with the token, kept in windows_ by label. Other threads hand work to the main
 * loop through main_thread_ and wait for it through a promise or a PrintReport, each with a time
 * limit. When the last window is destroyed, gtk_main quits. run then closes the queue, fails the
 * pending prints, drops the web context and keeps the main loop turning while shut_down runs on a
 * worker thread. A decide-policy handler keeps each view on the page's own addresses.
 */
#include "shell/gtk_shell.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <future>
#include <stdexcept>
#include <thread>

#include "core/json.h"
#include "shell/app_icon.h"
#include "shell/app_menu.h"
#include "shell/pdf_printer.h"
#include "shell/placement.h"

namespace duzarer {
namespace {

constexpr int kInitialWidth = 1000;
constexpr int kInitialHeight = 700;
constexpr int kMinimumWidth = 640;
constexpr int kMinimumHeight = 480;
// How long open_page_window waits for the main loop before treating the program as closing.
constexpr auto kWindowRequestLimit = std::chrono::seconds(30);

// Where the window may see the desktop through it, it does: with a compositor the
// window gets an alpha channel, and the page paints whatever it wants opaque.
void make_transparent(GtkWidget* window, WebKitWebView* view) {
    GdkScreen* screen = gtk_widget_get_screen(window);
    GdkVisual* visual = gdk_screen_get_rgba_visual(screen);
    // Without a compositor the window keeps its opaque visual, but the view background below is
    // still cleared.
    if (visual && gdk_screen_is_composited(screen)) {
        gtk_widget_set_visual(window, visual);
        gtk_widget_set_app_paintable(window, TRUE);
    }
    const GdkRGBA clear = {0, 0, 0, 0};
    webkit_web_view_set_background_color(view, &clear);
}

// Tells the page which window it is in, before any of its own scripts run.
WebKitUserContentManager* label_script(const std::string& label) {
    WebKitUserContentManager* content = webkit_user_content_manager_new();
    // Json dumping quotes and escapes the label, so for a label main the script reads
    // window.__DUZARER_WINDOW__ = "main";.
    const std::string source = "window.__DUZARER_WINDOW__ = " + Json(label).dump() + ";";
    WebKitUserScript* script = webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, script);
    // The content manager holds its own reference to the script.
    webkit_user_script_unref(script);
    return content;
}

// substr clamps to the text's length, so a text shorter than the prefix compares unequal; an empty
// prefix always matches.
bool starts_with(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

}  // namespace

// Both are needed: GTK can initialise yet still leave no default display.
bool GtkShell::init_display() { return gtk_init_check(nullptr, nullptr) && gdk_display_get_default() != nullptr; }

GtkShell::GtkShell(std::string page_url, std::string token) : page_url_(std::move(page_url)), token_(std::move(token)) {
    // Nothing of the page is kept on disk: its preferences live in settings.json, and
    // the loopback address changes at every start anyway.
    context_ = webkit_web_context_new_ephemeral();
}

GtkShell::~GtkShell() {
    // Closing first makes later posts fail and drops waiting jobs, so no command thread keeps
    // waiting on a shell that is going away.
    main_thread_.close();
    // run may already have released the context and set it to null.
    if (context_) g_object_unref(context_);
}

void GtkShell::create_page_window(const std::string& label) {
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "Duzarer");
    // The label doubles as the window's role, which session tools (and the tests) read.
    gtk_window_set_role(GTK_WINDOW(window), label.c_str());
    gtk_window_set_default_size(GTK_WINDOW(window), kInitialWidth, kInitialHeight);
    GdkGeometry minimum = {};
    minimum.min_width = kMinimumWidth;
    minimum.min_height = kMinimumHeight;
    // Only the minimum size is hinted; the window can grow freely.
    gtk_window_set_geometry_hints(GTK_WINDOW(window), nullptr, &minimum, GDK_HINT_MIN_SIZE);

    WebKitUserContentManager* content = label_script(label);
    auto* view = WEBKIT_WEB_VIEW(
        g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_, "user-content-manager", content, nullptr));
    // The view keeps its own reference to the content manager.
    g_object_unref(content);
    WebKitSettings* settings = webkit_web_view_get_settings(view);
    webkit_settings_set_javascript_can_access_clipboard(settings, TRUE);
    make_transparent(window, view);
    g_signal_connect(view, "decide-policy", G_CALLBACK(&GtkShell::on_decide_policy), this);

    AppMenuActions actions;
    actions.quit = [this] { close_all_windows(); };
    actions.hide_all = [this] {
        // windows_ is read when the item fires, so windows opened later are hidden too.
        for (const auto& [name, page] : windows_) gtk_window_iconify(GTK_WINDOW(page.window));
    };
    GtkWidget* layout = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    // The menu bar keeps its natural height and the view takes the rest.
    gtk_box_pack_start(GTK_BOX(layout), build_menu_bar(GTK_WINDOW(window), view, std::move(actions)), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(layout), GTK_WIDGET(view), TRUE, TRUE, 0);
    gtk_container_add(GTK_CONTAINER(window), layout);
    // Only the layout is shown, so the window itself stays hidden until a caller shows it.
    gtk_widget_show_all(layout);

    // The label is stored on the window so the destroy handler can find its entry; the copy is
    // freed with the window.
    g_object_set_data_full(G_OBJECT(window), "duzarer-label", g_strdup(label.c_str()), g_free);
    g_signal_connect(window, "destroy", G_CALLBACK(&GtkShell::on_window_destroy), this);
    windows_[label] = {window, view};
    // windows_ is main-thread only, so the count is also kept atomically for page_window_count on
    // other threads.
    ++window_count_;

    // The token in the address lets the window in; the server answers with its cookie.
    webkit_web_view_load_uri(view, (page_url_ + "?token=" + token_).c_str());
}

// Before the window is realized its frame is unknown, so half_layout leaves decorations out; the
// callers therefore place the window both before and after showing it. Example: a 1920×1080 work
// area at 0,0 with a 1000×737 frame around a 1000×700 window gives a 960×1043 inner size at 960,0.
void GtkShell::place_on_right_half(GtkWidget* widget) const {
    GdkMonitor* monitor = gdk_display_get_primary_monitor(gtk_widget_get_display(widget));
    // With no primary monitor the window keeps its default size and position.
    if (!monitor) return;
    GdkRectangle area;
    gdk_monitor_get_workarea(monitor, &area);
    GtkWindow* window = GTK_WINDOW(widget);
    std::optional<Size> inner;
    std::optional<Size> outer;
    if (gtk_widget_get_realized(widget)) {
        int width = 0, height = 0;
        gtk_window_get_size(window, &width, &height);
        inner = Size{width, height};
        GdkRectangle frame;
        gdk_window_get_frame_extents(gtk_widget_get_window(widget), &frame);
        outer = Size{frame.width, frame.height};
    }
    const Placement placed = half_layout({area.x, area.y, area.width, area.height}, outer, inner);
    gtk_window_resize(window, placed.inner.width, placed.inner.height);
    gtk_window_move(window, placed.x, placed.y);
}

// A no-op when no window is labelled main.
void GtkShell::show_main_window(bool half) {
    const auto found = windows_.find("main");
    if (found == windows_.end()) return;
    GtkWidget* window = found->second.window;
    place_on_right_half(window);
    if (GdkPixbuf* icon = load_app_icon()) {
        gtk_window_set_icon(GTK_WINDOW(window), icon);
        g_object_unref(icon);
    }
    gtk_widget_show(window);
    place_on_right_half(window);
    if (!half) gtk_window_maximize(GTK_WINDOW(window));
}

void GtkShell::run(const std::function<void()>& shut_down) {
    // With no window created, the loop is never entered and shutdown follows at once.
    if (window_count_ > 0) gtk_main();
    main_thread_.close();
    {
        // Prints still under way will not finish now; their callers need not wait out the limit.
        std::lock_guard guard(prints_mutex_);
        // Only prints still waited on are reached; since PrintReport keeps just the first report,
        // a later real finish is ignored.
        for (const auto& print : prints_)
            if (const auto report = print.lock()) report->report({PrintOutcome::Kind::Failed, "Duzarer is closing."});
        prints_.clear();
    }

    // The page's kept-alive connections close only when WebKit ends its web and network
    // processes, which it does through the main loop once its context is gone: so the
    // loop keeps turning while the server shuts down.
    g_object_unref(context_);
    context_ = nullptr;
    // The wakeup makes the blocking iteration return, so the loop sees done is set; without it the
    // loop could sleep until some unrelated event arrives.
    std::atomic<bool> done = false;
    std::thread worker([&] {
        shut_down();
        done = true;
        g_main_context_wakeup(nullptr);
    });
    while (!done) g_main_context_iteration(nullptr, TRUE);
    // The worker has set done by now, so join only waits for the thread to end.
    worker.join();
}

void GtkShell::close_all_windows() {
    std::vector<GtkWidget*> open;
    // The windows are copied out first, because each destroy erases its entry from windows_ and
    // would invalidate the iteration.
    for (const auto& [label, page] : windows_) open.push_back(page.window);
    for (GtkWidget* window : open) gtk_widget_destroy(window);
}

void GtkShell::on_window_destroy(GtkWidget* window, void* self) {
    auto* label = static_cast<const char*>(g_object_get_data(G_OBJECT(window), "duzarer-label"));
    // A window without the label data maps to an empty label, which matches no entry.
    static_cast<GtkShell*>(self)->window_destroyed(label ? label : "");
}

void GtkShell::window_destroyed(const std::string& label) {
    windows_.erase(label);
    --window_count_;
    // The window count is decremented per destroy; the loop quits when the map is empty.
    if (windows_.empty()) gtk_main_quit();
}

// The window shows our page and nothing else: other addresses (a dropped file, a link
// the page did not handle) are not opened in it, nor in new windows.
int GtkShell::on_decide_policy(WebKitWebView*, void* decision, int type, void* self) {
    // Returning TRUE means the decision was taken here; FALSE leaves it to WebKit's default
    // handling.
    auto* policy = static_cast<WebKitPolicyDecision*>(decision);
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
    // Requests for new windows are never honoured.
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        webkit_policy_decision_ignore(policy);
        return TRUE;
    }
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(policy));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    const std::string_view address = uri ? uri : "";
    const auto& shell = *static_cast<GtkShell*>(self);
    // This is a prefix match on page_url_, so any path or query under the page's own address
    // passes.
    if (starts_with(address, shell.page_url_) || starts_with(address, "about:") || starts_with(address, "blob:") ||
        starts_with(address, "data:")) {
        webkit_policy_decision_use(policy);
    } else {
        webkit_policy_decision_ignore(policy);
    }
    return TRUE;
}

void GtkShell::open_page_window(const std::string& label) {
    // The promise is shared because std::function needs a copyable job.
    auto done = std::make_shared<std::promise<void>>();
    auto answer = done->get_future();
    const bool posted = main_thread_.post([this, label, done] {
        create_page_window(label);
        GtkWidget* window = windows_.at(label).window;
        // Placed before and after showing, since decorations are only known once the window is
        // realized.
        place_on_right_half(window);
        gtk_widget_show(window);
        place_on_right_half(window);
        gtk_window_present(GTK_WINDOW(window));
        done->set_value();
    });
    // A dropped job breaks the promise, which makes the future ready; get then throws
    // future_error, mapped below to the same closing error.
    if (!posted || answer.wait_for(kWindowRequestLimit) != std::future_status::ready)
        throw std::runtime_error("Duzarer is closing.");
    try {
        answer.get();
    } catch (const std::future_error&) {
        throw std::runtime_error("Duzarer is closing.");
    }
}

PrintOutcome GtkShell::print_to_pdf(const std::string& label, const std::filesystem::path& destination,
                                    std::chrono::milliseconds limit) {
    // Registered weakly, so run can fail prints still under way without keeping finished ones
    // alive.
    auto report = std::make_shared<PrintReport>();
    {
        std::lock_guard guard(prints_mutex_);
        // Prunes reports whose printing and waiting have both ended, so the list does not grow
        // across exports.
        std::erase_if(prints_, [](const auto& print) { return print.expired(); });
        prints_.push_back(report);
    }
    const bool posted = main_thread_.post([this, label, destination, report] {
        const auto found = windows_.find(label);
        if (found == windows_.end()) {
            report->report({PrintOutcome::Kind::Failed, "The page isn't ready to export yet."});
            return;
        }
        // gtk_widget_get_toplevel returns the view itself when it has no window, which is then not
        // a toplevel.
        if (!gtk_widget_is_toplevel(gtk_widget_get_toplevel(GTK_WIDGET(found->second.view)))) {
            report->report({PrintOutcome::Kind::Failed, "The page isn't in a window."});
            return;
        }
        start_pdf_print(found->second.view, destination, report);
    });
    if (!posted) return {PrintOutcome::Kind::Failed, "Duzarer is closing."};
    // On timeout this returns PrintReport's default outcome, which its header describes as
    // TimedOut.
    return report->wait(limit);
}

}  // namespace duzarer
