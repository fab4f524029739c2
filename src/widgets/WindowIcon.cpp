#include "widgets/WindowIcon.h"

#include <cstddef>
#include <vector>

namespace widgets {
namespace {

void handle_realized(GtkWidget* window, gpointer image) {
  set_window_icon(gtk_widget_get_window(window), *static_cast<RgbaImage const*>(image));
}

}  // namespace

void set_window_icon(GdkWindow* window, RgbaImage const& image) {
  // Width, height, then one pixel per element as 0xAARRGGBB, top row first. Xlib takes
  // 32-bit property elements as longs, whatever the size of a long.
  auto const pixels = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
  if (image.width <= 0 || image.height <= 0 || image.rgba.size() < 4 * pixels) return;
  std::vector<unsigned long> elements;
  elements.reserve(2 + pixels);
  elements.push_back(static_cast<unsigned long>(image.width));
  elements.push_back(static_cast<unsigned long>(image.height));
  for (std::size_t pixel = 0; pixel < pixels; ++pixel) {
    unsigned char const* rgba = &image.rgba[4 * pixel];
    elements.push_back((static_cast<unsigned long>(rgba[3]) << 24U) | (static_cast<unsigned long>(rgba[0]) << 16U) |
                       (static_cast<unsigned long>(rgba[1]) << 8U) | static_cast<unsigned long>(rgba[2]));
  }
  gdk_property_change(window, gdk_atom_intern_static_string("_NET_WM_ICON"), gdk_atom_intern_static_string("CARDINAL"),
                      32, GDK_PROP_MODE_REPLACE, reinterpret_cast<guchar const*>(elements.data()),
                      static_cast<gint>(elements.size()));
}

void set_window_icon_when_realized(GtkWindow* window, RgbaImage const* image) {
  // The handler goes with the window; the image outlives it.
  g_signal_connect_after(window, "realize", G_CALLBACK(handle_realized), const_cast<RgbaImage*>(image));
  if (gtk_widget_get_realized(GTK_WIDGET(window)) != FALSE)
    handle_realized(GTK_WIDGET(window), const_cast<RgbaImage*>(image));
}

}  // namespace widgets
