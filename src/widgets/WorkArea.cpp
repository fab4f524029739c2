#include "widgets/WorkArea.h"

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

}  // namespace widgets
