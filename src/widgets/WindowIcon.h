#pragma once

#include <gdk/gdk.h>

#include "widgets/RgbaImage.h"

namespace widgets {

// Gives a realised top-level window its icon as the window manager reads it, the
// _NET_WM_ICON property, and nothing else: no pixbuf, and no icon pixmap in its WM_HINTS,
// which GTK would draw through a shared-memory image of 192 KiB kept for the program's life.
void set_window_icon(GdkWindow* window, RgbaImage const& image);

}  // namespace widgets
