/*
 * Builds the GTK menu bar for one page window. One heap-allocated MenuContext holds the window,
 * the view and the shell's actions. The bar owns it, and every item's activate handler receives
 * it. Each item keeps its own plain function pointer as object data, so a single capture-free
 * trampoline serves all items. Edit items forward to WebKit editing commands. Shortcuts are either
 * only displayed or bound through an accel group added to the window. Full Screen and Zoom toggle
 * by reading the GDK window state.
 */
#include "shell/app_menu.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>

#include "shell/app_icon.h"

namespace duzarer {
namespace {

// What every item's handler acts on; one per bar, deleted when the bar's data is destroyed.
struct MenuContext {
    GtkWindow* window;
    WebKitWebView* view;
    AppMenuActions actions;
};

using ItemAction = void (*)(MenuContext&);

// The action must be a captureless function pointer, since it is stored as a gpointer on the item
// and read back on activation. The context reference must outlive the item, which holds here
// because the bar owns it.
GtkWidget* add_item(GtkWidget* menu, const char* label, MenuContext& context, ItemAction action) {
    GtkWidget* item = gtk_menu_item_new_with_label(label);
    g_object_set_data(G_OBJECT(item), "duzarer-action", reinterpret_cast<gpointer>(action));
    // The unary plus turns the captureless lambda into a plain function pointer that G_CALLBACK
    // can take.
    g_signal_connect(item, "activate", G_CALLBACK(+[](GtkMenuItem* item, gpointer data) {
                         const auto act =
                             reinterpret_cast<ItemAction>(g_object_get_data(G_OBJECT(item), "duzarer-action"));
                         act(*static_cast<MenuContext*>(data));
                     }),
                     &context);
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
    return item;
}

// Shows the shortcut beside the item without binding it: the key goes to the page.
void show_shortcut(GtkWidget* item, guint key, GdkModifierType modifiers) {
    gtk_accel_label_set_accel(GTK_ACCEL_LABEL(gtk_bin_get_child(GTK_BIN(item))), key, modifiers);
}

// Unlike show_shortcut, this really binds the key to the item's activate signal through the
// window's accel group; only Quit and Full Screen use it.
void bind_shortcut(GtkWidget* item, GtkAccelGroup* group, guint key, GdkModifierType modifiers) {
    gtk_widget_add_accelerator(item, "activate", group, key, modifiers, GTK_ACCEL_VISIBLE);
}

void add_separator(GtkWidget* menu) { gtk_menu_shell_append(GTK_MENU_SHELL(menu), gtk_separator_menu_item_new()); }

// Returns the inner menu, not the top-level item, so callers append their items to what comes
// back.
GtkWidget* add_submenu(GtkWidget* bar, const char* label) {
    GtkWidget* top = gtk_menu_item_new_with_label(label);
    GtkWidget* menu = gtk_menu_new();
    gtk_menu_item_set_submenu(GTK_MENU_ITEM(top), menu);
    gtk_menu_shell_append(GTK_MENU_SHELL(bar), top);
    return menu;
}

// Acts on whatever is focused or selected in this window's page.
void edit(MenuContext& c, const char* command) { webkit_web_view_execute_editing_command(c.view, command); }

// False while the window has no GdkWindow yet (not realized), so the toggles below then choose
// full screen or maximise.
bool window_has_state(GtkWindow* window, GdkWindowState state) {
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
    return gdk && (gdk_window_get_state(gdk) & state);
}

// The icon may be null; the dialog's logo property takes its own reference, so ours is dropped
// afterwards.
void show_about(MenuContext& c) {
    GdkPixbuf* icon = load_app_icon();
    gtk_show_about_dialog(c.window, "program-name", "Duzarer", "version", DUZARER_VERSION, "logo", icon, nullptr);
    if (icon) g_object_unref(icon);
}

}  // namespace

GtkWidget* build_menu_bar(GtkWindow* window, WebKitWebView* view, AppMenuActions actions) {
    GtkWidget* bar = gtk_menu_bar_new();
    // The bar owns the context its items act on.
    auto* context = std::make_unique<MenuContext>(window, view, std::move(actions)).release();
    // The context is deleted when the bar's data is destroyed, together with the items that point
    // at it.
    g_object_set_data_full(G_OBJECT(bar), "duzarer-menu-context", context,
                           [](gpointer data) { delete static_cast<MenuContext*>(data); });
    GtkAccelGroup* shortcuts = gtk_accel_group_new();
    gtk_window_add_accel_group(window, shortcuts);
    // The window holds the group once it is added, so this reference is not needed.
    g_object_unref(shortcuts);
    const auto ctrl = GDK_CONTROL_MASK;
    // OR-ing the two masks yields an int, so it is cast back to the enum type the accelerator
    // calls take.
    const auto ctrl_shift = static_cast<GdkModifierType>(GDK_CONTROL_MASK | GDK_SHIFT_MASK);

    GtkWidget* app = add_submenu(bar, "Duzarer");
    add_item(app, "About Duzarer", *context, show_about);
    add_separator(app);
    add_item(app, "Hide Duzarer", *context, [](MenuContext& c) { c.actions.hide_all(); });
    add_separator(app);
    // Ctrl+Q is bound, so it quits even while the page has focus.
    bind_shortcut(add_item(app, "Quit Duzarer", *context, [](MenuContext& c) { c.actions.quit(); }), shortcuts,
                  GDK_KEY_q, ctrl);

    GtkWidget* edit_menu = add_submenu(bar, "Edit");
    // Editing keys are only displayed; the page receives and handles them itself.
    show_shortcut(add_item(edit_menu, "Undo", *context, [](MenuContext& c) { edit(c, WEBKIT_EDITING_COMMAND_UNDO); }),
                  GDK_KEY_z, ctrl);
    show_shortcut(add_item(edit_menu, "Redo", *context, [](MenuContext& c) { edit(c, WEBKIT_EDITING_COMMAND_REDO); }),
                  GDK_KEY_z, ctrl_shift);
    add_separator(edit_menu);
    show_shortcut(add_item(edit_menu, "Cut", *context, [](MenuContext& c) { edit(c, WEBKIT_EDITING_COMMAND_CUT); }),
                  GDK_KEY_x, ctrl);
    show_shortcut(add_item(edit_menu, "Copy", *context, [](MenuContext& c) { edit(c, WEBKIT_EDITING_COMMAND_COPY); }),
                  GDK_KEY_c, ctrl);
    show_shortcut(add_item(edit_menu, "Paste", *context, [](MenuContext& c) { edit(c, WEBKIT_EDITING_COMMAND_PASTE); }),
                  GDK_KEY_v, ctrl);
    show_shortcut(
        add_item(edit_menu, "Select All", *context, [](MenuContext& c) { edit(c, WEBKIT_EDITING_COMMAND_SELECT_ALL); }),
        GDK_KEY_a, ctrl);

    GtkWidget* view_menu = add_submenu(bar, "View");
    bind_shortcut(add_item(view_menu, "Full Screen", *context,
                           [](MenuContext& c) {
                               // Toggles, so the same item and F11 leave full screen again.
                               if (window_has_state(c.window, GDK_WINDOW_STATE_FULLSCREEN))
                                   gtk_window_unfullscreen(c.window);
                               else
                                   gtk_window_fullscreen(c.window);
                           }),
                  shortcuts, GDK_KEY_F11, static_cast<GdkModifierType>(0));

    GtkWidget* window_menu = add_submenu(bar, "Window");
    show_shortcut(add_item(window_menu, "Minimize", *context, [](MenuContext& c) { gtk_window_iconify(c.window); }),
                  GDK_KEY_m, ctrl);
    // Zoom has no shortcut and toggles between maximised and restored.
    add_item(window_menu, "Zoom", *context, [](MenuContext& c) {
        if (window_has_state(c.window, GDK_WINDOW_STATE_MAXIMIZED))
            gtk_window_unmaximize(c.window);
        else
            gtk_window_maximize(c.window);
    });
    return bar;
}

}  // namespace duzarer
