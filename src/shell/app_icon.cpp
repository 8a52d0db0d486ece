/*
 * Decodes the PNG bytes linked into the executable between the begin and end symbols into a new
 * pixbuf, reading them through an in-memory input stream.
 */
#include "shell/app_icon.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gio/gio.h>

extern "C" {
extern const unsigned char duzarer_icon_png_begin[];
extern const unsigned char duzarer_icon_png_end[];
}

namespace duzarer {

GdkPixbuf* load_app_icon() {
    GInputStream* stream = g_memory_input_stream_new_from_data(duzarer_icon_png_begin,
                                                               duzarer_icon_png_end - duzarer_icon_png_begin, nullptr);
    GdkPixbuf* icon = gdk_pixbuf_new_from_stream(stream, nullptr, nullptr);
    // The pixbuf is fully decoded by now, so the stream can be released at once.
    g_object_unref(stream);
    return icon;
}

}  // namespace duzarer
