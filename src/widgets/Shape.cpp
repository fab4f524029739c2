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

gboolean Shape::handle_expose(GtkWidget* widget, GdkEventExpose* event, gpointer self) noexcept {
  auto const& shape = *static_cast<Shape*>(self);
  GtkAllocation area;
  gtk_widget_get_allocation(widget, &area);
  // The default brush of a shape is white.
  Color const fill = shape.brush_ == clDefault ? clWhite : shape.brush_;

  // A context for the window itself is clipped to the whole window's paint region, built anew
  // for each context from its many rectangles, and that clip slows every stroke. The shape draws
  // straight into what the paint goes to, clipped to its own part of the region.
  GdkDrawable* target = nullptr;
  int x_offset = 0;
  int y_offset = 0;
  gdk_window_get_internal_paint_info(gtk_widget_get_window(widget), &target, &x_offset, &y_offset);
  CairoPtr const context(gdk_cairo_create(target));
  cairo_t* cr = context.get();
  // The target's pixels lie at the window's coordinates less the offset; GDK may have given the
  // target's surface part of that offset already.
  double surface_x = 0.0;
  double surface_y = 0.0;
  cairo_surface_get_device_offset(cairo_get_target(cr), &surface_x, &surface_y);
  cairo_translate(cr, -x_offset - surface_x, -y_offset - surface_y);
  gdk_cairo_region(cr, event->region);
  cairo_clip(cr);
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
