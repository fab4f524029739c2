#include "widgets/WorkArea.h"

#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <poll.h>

#include <algorithm>
#include <cstddef>
#include <span>

#include "handles/GLibPtr.h"

namespace widgets {
namespace {

GdkRectangle rectangle(std::span<long const> numbers) {
  return {static_cast<gint>(numbers[0]), static_cast<gint>(numbers[1]), static_cast<gint>(numbers[2]),
          static_cast<gint>(numbers[3])};
}

}  // namespace

std::vector<long> cardinal_property(GdkWindow* window, char const* name) {
  GdkAtom type = GDK_NONE;
  gint format = 0;
  gint bytes = 0;
  guchar* value = nullptr;
  // Up to 1024 numbers, which GDK counts as four bytes each: the work areas of 256 desktops.
  constexpr gulong kLongest = gulong{1024} * 4;
  gboolean const read =
      gdk_property_get(window, gdk_atom_intern_static_string(name), gdk_atom_intern_static_string("CARDINAL"), 0,
                       kLongest, FALSE, &type, &format, &bytes, &value);
  handles::GFreePtr<guchar> const owned(value);
  if (read == FALSE || value == nullptr || format != 32 || type != gdk_atom_intern_static_string("CARDINAL")) return {};
  // GDK hands 32-bit numbers out as longs, as Xlib does.
  auto const* numbers = reinterpret_cast<long const*>(value);
  return {numbers, numbers + static_cast<std::size_t>(bytes) / sizeof(long)};
}

WorkArea::WorkArea(GdkScreen* screen) : screen_(screen) {
  GdkWindow* root = gdk_screen_get_root_window(screen);
  // Four numbers per desktop: x, y, width, height.
  std::vector<long> const areas = cardinal_property(root, "_NET_WORKAREA");
  std::span<long const> const numbers(areas);
  std::size_t const desktops = numbers.size() / 4;
  if (desktops == 0) return;
  // Desktops mostly share one work area; only where they differ does it matter which is shown.
  std::size_t desktop = 0;
  for (std::size_t other = 1; other < desktops; ++other) {
    if (!std::ranges::equal(numbers.subspan(other * 4, 4), numbers.first(4))) {
      std::vector<long> const current = cardinal_property(root, "_NET_CURRENT_DESKTOP");
      if (!current.empty() && current[0] >= 0 && static_cast<std::size_t>(current[0]) < desktops) {
        desktop = static_cast<std::size_t>(current[0]);
      }
      break;
    }
  }
  desktop_ = rectangle(numbers.subspan(desktop * 4, 4));
}

GdkRectangle WorkArea::at(GdkPoint point) const {
  GdkRectangle monitor;
  gdk_screen_get_monitor_geometry(screen_, gdk_screen_get_monitor_at_point(screen_, point.x, point.y), &monitor);
  GdkRectangle area = monitor;
  // A work area that leaves nothing of the monitor free says nothing about it.
  if (desktop_ && gdk_rectangle_intersect(&*desktop_, &monitor, &area) == FALSE) area = monitor;
  return area;
}

GdkPoint fitted_position(GdkRectangle frame, GdkRectangle area) {
  auto const fitted = [](int start, int size, int area_start, int area_size) {
    if (size > area_size) return area_start;
    return std::clamp(start, area_start, area_start + area_size - size);
  };
  return {fitted(frame.x, frame.width, area.x, area.width), fitted(frame.y, frame.height, area.y, area.height)};
}

double fitted_scale(int width, int height, double scale, int room_width, int room_height) {
  constexpr double kSmallest = 0.5;
  double fitted = scale;
  if (width > 0) fitted = std::min(fitted, static_cast<double>(room_width) / width);
  if (height > 0) fitted = std::min(fitted, static_cast<double>(room_height) / height);
  return std::max(fitted, std::min(scale, kSmallest));
}

bool frame_extents_told_in_advance(GdkScreen* screen) {
  return gdk_x11_screen_supports_net_wm_hint(screen, gdk_atom_intern_static_string("_NET_REQUEST_FRAME_EXTENTS")) !=
         FALSE;
}

void request_frame_extents(GdkWindow* window) {
  GdkDisplay* display = gdk_window_get_display(window);
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.display = GDK_DISPLAY_XDISPLAY(display);
  event.xclient.window = GDK_WINDOW_XID(window);
  event.xclient.message_type = gdk_x11_get_xatom_by_name_for_display(display, "_NET_REQUEST_FRAME_EXTENTS");
  event.xclient.format = 32;
  XSendEvent(event.xclient.display, GDK_WINDOW_XID(gdk_screen_get_root_window(gdk_window_get_screen(window))), False,
             SubstructureRedirectMask | SubstructureNotifyMask, &event);
  XFlush(event.xclient.display);
}

bool frame_extents_published(GdkWindow* window) {
  struct Sought {
    Window window;
    Atom property;
    bool seen;
  } sought{GDK_WINDOW_XID(window),
           gdk_x11_get_xatom_by_name_for_display(gdk_window_get_display(window), "_NET_FRAME_EXTENTS"), false};
  auto const look = [](Display* /*display*/, XEvent* event, XPointer data) noexcept -> Bool {
    auto& wanted = *reinterpret_cast<Sought*>(data);
    wanted.seen = wanted.seen || (event->type == PropertyNotify && event->xproperty.window == wanted.window &&
                                  event->xproperty.atom == wanted.property);
    return False;
  };
  XEvent unused;
  // Also reads what has arrived from the X server since, without waiting for more.
  XCheckIfEvent(GDK_WINDOW_XDISPLAY(window), &unused, look, reinterpret_cast<XPointer>(&sought));
  return sought.seen;
}

std::optional<FrameExtents> published_frame_extents(GdkWindow* window) {
  std::vector<long> const sides = cardinal_property(window, "_NET_FRAME_EXTENTS");
  if (sides.size() < 4) return std::nullopt;
  return FrameExtents{static_cast<int>(sides[0]), static_cast<int>(sides[1]), static_cast<int>(sides[2]),
                      static_cast<int>(sides[3])};
}

std::optional<FrameExtents> awaited_frame_extents(GdkWindow* window, std::chrono::milliseconds longest) {
  using Clock = std::chrono::steady_clock;
  auto const end = Clock::now() + longest;
  // The answer is an event: the connection is watched for it, and nothing else is waited for.
  pollfd connection{ConnectionNumber(GDK_WINDOW_XDISPLAY(window)), POLLIN, 0};
  while (!frame_extents_published(window)) {
    auto const left = std::chrono::ceil<std::chrono::milliseconds>(end - Clock::now());
    if (left.count() <= 0) return std::nullopt;
    poll(&connection, 1, static_cast<int>(left.count()));
  }
  return published_frame_extents(window);
}

}  // namespace widgets
