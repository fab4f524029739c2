#pragma once

#include <gdk/gdk.h>

#include <chrono>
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
  [[nodiscard]] GdkRectangle at(GdkPoint point) const;

 private:
  GdkScreen* screen_;
  std::optional<GdkRectangle> desktop_;  // across all monitors
};

// Where a window whose frame covers `frame` lies after the least move that puts the frame inside
// `area`. Along an axis on which the frame is larger than the area, it starts where the area
// starts: its top-left corner, and with it the title bar, stays inside.
GdkPoint fitted_position(GdkRectangle frame, GdkRectangle area);

// The largest scale, at most `scale`, at which a client area of `width` x `height` pixels at scale 1
// fits into `room` pixels: every length is scaled by one factor, so the larger of the two
// shortfalls decides. Never less than half: no real work area is that small, and below it no
// text would be legible.
double fitted_scale(int width, int height, double scale, int room_width, int room_height);

// The frame a window manager puts around a window, in pixels on each side.
struct FrameExtents {
  int left = 0;
  int right = 0;
  int top = 0;
  int bottom = 0;
  [[nodiscard]] int width() const { return left + right; }
  [[nodiscard]] int height() const { return top + bottom; }
};

// Whether a window manager runs that tells the frame it will put around a window before the
// window maps.
bool frame_extents_told_in_advance(GdkScreen* screen);

// Asks the window manager, where one runs, to publish the frame it will put around `window`
// before the window maps. Sent at once, so that it answers while the window is being built.
void request_frame_extents(GdkWindow* window);

// Whether the window manager has published `window`'s frame: looked for among the events that
// have arrived, without asking the X server, and left there for GDK.
bool frame_extents_published(GdkWindow* window);

// The frame the window manager has published for `window`, as it lists the sides.
std::optional<FrameExtents> published_frame_extents(GdkWindow* window);

// The frame the window manager publishes for `window` after request_frame_extents, waited for
// at most `longest`; nothing where it does not come by then.
std::optional<FrameExtents> awaited_frame_extents(GdkWindow* window, std::chrono::milliseconds longest);

// The 32-bit numbers of a property of `window` (one round trip); empty where it is not set.
std::vector<long> cardinal_property(GdkWindow* window, char const* name);

}  // namespace widgets
