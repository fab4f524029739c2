#include "widgets/Shape.h"

#include <algorithm>
#include <numbers>

#include "widgets/GtkPtr.h"

namespace widgets {

Shape::Shape(Container& parent, std::string_view name, Rect place, Color brush)
    : Control(parent, name, gtk_drawing_area_new(), place),
      brush_(brush),
      exposed_(handles::connect_signal(widget(), "expose-event", handle_expose, this)) {
  set_accessible_role(ATK_ROLE_IMAGE);
  // Drawn into its parent's window: a window of its own would be cut out of the parent's, and
  // every paint of the parent is clipped to what is left.
  gtk_widget_set_has_window(widget(), FALSE);
}

void Shape::set_brush_color(Color color) {
  if (color == brush_) return;
  brush_ = color;
  gtk_widget_queue_draw(widget());
}

gboolean Shape::handle_expose(GtkWidget* widget, GdkEventExpose* /*event*/, gpointer self) noexcept {
  auto const& shape = *static_cast<Shape*>(self);
  GtkAllocation area;
  gtk_widget_get_allocation(widget, &area);
  // The default brush of a shape is white.
  Color const fill = shape.brush_ == clDefault ? clWhite : shape.brush_;

  CairoPtr const context(gdk_cairo_create(gtk_widget_get_window(widget)));
  cairo_t* cr = context.get();
  double const diameter = std::min(area.width, area.height) - 1.0;
  // The drawing area paints into its parent's window, at its allocation.
  cairo_translate(cr, area.x + (area.width - diameter) / 2.0, area.y + (area.height - diameter) / 2.0);
  cairo_arc(cr, diameter / 2.0, diameter / 2.0, diameter / 2.0, 0.0, 2.0 * std::numbers::pi);
  cairo_set_source_rgb(cr, (fill & 0xFFu) / 255.0, ((fill >> 8) & 0xFFu) / 255.0, ((fill >> 16) & 0xFFu) / 255.0);
  cairo_fill_preserve(cr);
  cairo_set_source_rgb(cr, 0.0, 0.0, 0.0);
  cairo_set_line_width(cr, 1.0);
  cairo_stroke(cr);
  return TRUE;
}

}  // namespace widgets
