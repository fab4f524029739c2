/*
 * Wraps a fixed container, which positions the child controls, in an event box, whose own window
 * gives the background colour something to paint on.
 */
#include "widgets/Panel.h"

namespace widgets {

Panel::Panel(Container& parent, std::string_view name, Rect place)
    : Control(parent, name, gtk_event_box_new(), place), fixed_(gtk_fixed_new()) {
  gtk_container_add(GTK_CONTAINER(widget()), fixed_);
}

void Panel::put(GtkWidget* child, Rect place) { put_scaled(fixed_, child, place, scale()); }

void Panel::set_color(Color color) {
  if (color == color_) return;
  color_ = color;
  modify_color(widget(), gtk_widget_modify_bg, color);
}

}  // namespace widgets
