/*
 * Puts children on a GtkFixed and moves them there, turning design coordinates into screen pixels
 * by the scale.
 */
#include "widgets/Container.h"

namespace widgets {

void put_scaled(GtkWidget* fixed, GtkWidget* child, Rect place, double scale) {
  // One positive side is enough to request both; otherwise the child sizes itself.
  if (place.width > 0 || place.height > 0) {
    gtk_widget_set_size_request(child, scaled(place.width, scale), scaled(place.height, scale));
  }
  gtk_fixed_put(GTK_FIXED(fixed), child, scaled(place.left, scale), scaled(place.top, scale));
}

void move_scaled(GtkWidget* child, Rect place, double scale, int right) {
  gtk_fixed_move(GTK_FIXED(gtk_widget_get_parent(child)), child, scaled(place.left, scale) + right,
                 scaled(place.top, scale));
}

}  // namespace widgets
