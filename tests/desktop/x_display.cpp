/*
 * Implements the XDisplay test helper on raw Xlib, over one connection opened in the constructor
 * and closed in the destructor. windows_titled lists the root window's direct children and reads
 * each one's name, role and geometry. request_close sends the ICCCM delete message.
 * save_screenshot and colours_in both read the root window's pixels with XGetImage; the first
 * writes them to a PNG through cairo, the second counts distinct values.
 */
#include "desktop/x_display.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cairo.h>

#include <memory>
#include <set>
#include <stdexcept>

namespace duzarer::testing {
namespace {

// Returns the property's raw bytes, or an empty string when it is missing. For 8-bit text
// properties, nitems is the byte count.
std::string text_property(Display* display, Window window, const char* name) {
    const Atom atom = XInternAtom(display, name, False);
    XTextProperty property{};
    if (!XGetTextProperty(display, window, &property, atom) || !property.value) return {};
    std::string text(reinterpret_cast<const char*>(property.value), property.nitems);
    XFree(property.value);
    return text;
}

// Lets unique_ptr free an XImage with XDestroyImage, on exceptions too.
struct ImageDeleter {
    void operator()(XImage* image) const { XDestroyImage(image); }
};

}  // namespace

// XOpenDisplay(nullptr) connects to the display named by DISPLAY.
XDisplay::XDisplay() : display_(XOpenDisplay(nullptr)) {
    if (!display_) throw std::runtime_error("no X display (is DISPLAY set?)");
    // Windows come and go while the tests look at them; a request about one that has
    // just gone fails, and the failure is harmless (Xlib's default handler would exit).
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
}

XDisplay::~XDisplay() { XCloseDisplay(display_); }

int XDisplay::width() const { return DisplayWidth(display_, DefaultScreen(display_)); }
int XDisplay::height() const { return DisplayHeight(display_, DefaultScreen(display_)); }

std::vector<XWindowInfo> XDisplay::windows_titled(const std::string& title) const {
    std::vector<XWindowInfo> found;
    Window root = DefaultRootWindow(display_), parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    // Only the root's direct children are looked at; with no window manager running, as in these
    // tests, those are the top-level windows.
    if (!XQueryTree(display_, root, &root, &parent, &children, &count)) return found;
    for (unsigned int i = 0; i < count; ++i) {
        XWindowInfo info;
        info.id = children[i];
        info.title = text_property(display_, children[i], "WM_NAME");
        if (info.title != title) continue;
        info.role = text_property(display_, children[i], "WM_WINDOW_ROLE");
        XWindowAttributes attributes{};
        // attributes starts zeroed, so a window that vanished mid-loop, whose failure the error
        // handler ignores, reads as unmapped at 0,0.
        XGetWindowAttributes(display_, children[i], &attributes);
        // IsViewable means the window and all its ancestors are mapped.
        info.mapped = attributes.map_state == IsViewable;
        info.x = attributes.x;
        info.y = attributes.y;
        info.width = attributes.width;
        info.height = attributes.height;
        found.push_back(info);
    }
    if (children) XFree(children);
    return found;
}

void XDisplay::request_close(unsigned long window) const {
    XEvent event{};
    // Builds a WM_PROTOCOLS client message carrying WM_DELETE_WINDOW and a timestamp, the ICCCM
    // form. With NoEventMask, the event goes to the client that created the window.
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display_, window, False, NoEventMask, &event);
    // Flushing sends the request now, because no later call here would push it out.
    XFlush(display_);
}

void XDisplay::save_screenshot(const std::filesystem::path& file) const {
    const std::unique_ptr<XImage, ImageDeleter> image(
        XGetImage(display_, DefaultRootWindow(display_), 0, 0, width(), height(), AllPlanes, ZPixmap));
    if (!image) throw std::runtime_error("couldn't read the screen");
    // RGB24 keeps each pixel in a 32-bit cell, and the cells below receive the X pixel values
    // unchanged.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, image->width, image->height);
    // cairo requires a flush before its pixel data is written directly, and mark_dirty after.
    cairo_surface_flush(surface);
    unsigned char* pixels = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < image->height; ++y) {
        // Rows are addressed by the stride, which may be larger than width × 4.
        auto* row = reinterpret_cast<std::uint32_t*>(pixels + y * stride);
        for (int x = 0; x < image->width; ++x) row[x] = static_cast<std::uint32_t>(XGetPixel(image.get(), x, y));
    }
    cairo_surface_mark_dirty(surface);
    const auto status = cairo_surface_write_to_png(surface, file.c_str());
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) throw std::runtime_error("couldn't write " + file.string());
}

int XDisplay::colours_in(int x, int y, int width, int height) const {
    // An empty rectangle counts no colours, and the server is not asked for an image.
    if (width <= 0 || height <= 0) return 0;
    const std::unique_ptr<XImage, ImageDeleter> image(
        XGetImage(display_, DefaultRootWindow(display_), x, y, width, height, AllPlanes, ZPixmap));
    if (!image) return 0;
    std::set<unsigned long> colours;
    // Samples every second row and column, a quarter of the pixels, and counts the distinct pixel
    // values among them.
    for (int row = 0; row < height; row += 2)
        for (int column = 0; column < width; column += 2) colours.insert(XGetPixel(image.get(), column, row));
    return static_cast<int>(colours.size());
}

}  // namespace duzarer::testing
