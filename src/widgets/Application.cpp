#include "widgets/Application.h"

#include <gtk/gtk.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>

namespace widgets {

bool init_application(int& argc, char**& argv) {
  // Pango reads the font configuration in a thread of its own once its font map exists, and the
  // first text measured waits for it. Made here, the font map has that reading run alongside
  // the toolkit's start-up and the building of the window, instead of holding up the first
  // label measured; GTK takes the same default font map of this thread.
  pango_cairo_font_map_get_default();
  return gtk_init_check(&argc, &argv) != FALSE;
}

void startup_complete() { gdk_notify_startup_complete(); }

double screen_scale() {
  constexpr double kDesignDpi = 96.0;
  GdkScreen* screen = gdk_screen_get_default();
  double dpi = gdk_screen_get_resolution(screen);
  if (dpi <= 0.0 && gdk_screen_get_height_mm(screen) > 0) {
    dpi = gdk_screen_get_height(screen) * 25.4 / gdk_screen_get_height_mm(screen);
  }
  if (!(dpi > 0.0)) return 1.0;
  // Round to whole steps of 1/8 so that 96 DPI gives exactly 1, 192 exactly 2.
  return std::max(1.0, std::round(dpi / kDesignDpi * 8.0) / 8.0);
}

void run_application() { gtk_main(); }

void quit_application() {
  if (gtk_main_level() > 0) gtk_main_quit();
}

}  // namespace widgets
