#pragma once

typedef struct _GdkPixbuf GdkPixbuf;

namespace duzarer {

// The 512 × 512 application icon (RGBA), decoded from the image compiled into the
// executable. A new reference, or null if it cannot be decoded.
GdkPixbuf* load_app_icon();

}  // namespace duzarer
