#pragma once

#include <gdk/gdk.h>

#include <optional>
#include <vector>

namespace widgets {

// Where top-level windows may lie on a screen: on each monitor, the part that the desktop's panels
// leave free. The desktop's work area is what the window manager (or a panel, without one)
// publishes on the root window; where nobody publishes one, a monitor is free whole.
class WorkArea {
 public:
  // Reads the work area the screen publishes: one property read, and one more only where the
  // desktops have work areas of their own.
  explicit WorkArea(GdkScreen* screen);

  // The free part of the monitor that `point` lies on, or of the monitor nearest to it.
  GdkRectangle at(GdkPoint point) const;

 private:
  GdkScreen* screen_;
  std::optional<GdkRectangle> desktop_;  // across all monitors
};

// Where a window whose frame covers `frame` lies after the least move that puts the frame inside
// `area`. Along an axis on which the frame is larger than the area, it starts where the area
// starts: its top-left corner, and with it the title bar, stays inside.
GdkPoint fitted_position(GdkRectangle frame, GdkRectangle area);

// The 32-bit numbers of a property of `window` (one round trip); empty where it is not set.
std::vector<long> cardinal_property(GdkWindow* window, char const* name);

}  // namespace widgets
