#pragma once

#include <gtk/gtk.h>

#include "widgets/RgbaImage.h"

namespace widgets {

// Gives a realised top-level window its icon as the window manager reads it, the
// _NET_WM_ICON property, and nothing else: no pixbuf, and no icon pixmap in its WM_HINTS,
// which GTK would draw through a shared-memory image of 192 KiB kept for the program's life.
void set_window_icon(GdkWindow* window, RgbaImage const& image);
// The same for a window of the program's own, as it is realised: a dialog, which GTK would
// otherwise give its parent's icon. `image` outlives the window.
void set_window_icon_when_realized(GtkWindow* window, RgbaImage const* image);

}  // namespace widgets
