#pragma once

#include <gtk/gtk.h>

#include "widgets/Geometry.h"

namespace widgets {

class Control;
class Form;

// A parent with a fixed layout: the form's client area or a panel. Controls place themselves on
// it when they are made; nothing else puts widgets there.
class Container {
 public:
  virtual Form& form() = 0;

 protected:
  ~Container() = default;

 private:
  friend class Control;
  // Places a new child at `place` (scaled); the container owns it from then on.
  virtual void put(GtkWidget* child, Rect place) = 0;
};

// Places `child` on a GtkFixed at `place` scaled by `scale`; a zero size leaves it to size itself.
void put_scaled(GtkWidget* fixed, GtkWidget* child, Rect place, double scale);

// Moves `child`, placed by put_scaled at `place`, to that place scaled and then `right` screen
// pixels further right.
void move_scaled(GtkWidget* child, Rect place, double scale, int right);

}  // namespace widgets
