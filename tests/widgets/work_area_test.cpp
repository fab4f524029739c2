#include <gdk/gdk.h>
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "widgets/WorkArea.h"

namespace {

struct Place {
  int x, y;
  bool operator==(Place const&) const = default;
};

std::ostream& operator<<(std::ostream& out, Place const& place) { return out << place.x << ", " << place.y; }

struct Area {
  int x, y, width, height;
  bool operator==(Area const&) const = default;
};

std::ostream& operator<<(std::ostream& out, Area const& area) {
  return out << area.x << ", " << area.y << ", " << area.width << " x " << area.height;
}

// A frame that fits stays; one that sticks out moves back in by as much as it sticks out, along
// each axis on its own; one larger than the area starts at the area's start.
TEST(WorkAreaTest, a_frame_moves_the_least_that_puts_it_inside) {
  struct Case {
    char const* what;
    GdkRectangle frame, area;
    Place fitted;
  };
  std::vector<Case> const cases = {
      {"fits", {350, 250, 739, 528}, {0, 0, 1600, 1200}, {350, 250}},
      {"fits exactly", {0, 208, 1366, 528}, {0, 0, 1366, 736}, {0, 208}},
      {"below a bottom panel", {350, 250, 739, 528}, {0, 0, 1366, 736}, {350, 208}},
      {"off the right and the bottom", {525, 375, 1108, 788}, {0, 0, 1280, 1024}, {172, 236}},
      {"above a top panel and left of the screen", {-20, 10, 300, 200}, {0, 32, 1366, 736}, {0, 32}},
      {"taller than the area, off the right", {900, 100, 300, 900}, {0, 0, 1024, 768}, {724, 0}},
      {"larger than the area", {700, 500, 1476, 1041}, {0, 32, 1024, 736}, {0, 32}},
      {"on a second monitor", {2500, 300, 739, 528}, {1600, 0, 1366, 736}, {2227, 208}},
  };
  for (auto const& [what, frame, area, fitted] : cases) {
    GdkPoint const corner = widgets::fitted_position(frame, area);
    EXPECT_EQ((Place{corner.x, corner.y}), fitted) << what;
  }
}

// A window that fits keeps its scale; one that would not fit is scaled by the larger of its two
// shortfalls, so that it fits in both directions; never below half, however small the room.
TEST(WorkAreaTest, the_scale_falls_as_far_as_the_room_needs) {
  struct Case {
    char const* what;
    int width, height;
    double scale;
    int room_width, room_height;
    double fitted;
  };
  std::vector<Case> const cases = {
      {"fits", 737, 507, 1.0, 1364, 707, 1.0},
      {"fits exactly", 737, 507, 1.5, 1106, 761, 1.5},
      {"too tall by a frame", 737, 507, 1.5, 1364, 707, 707.0 / 507},
      {"too wide", 737, 507, 2.0, 1022, 736, 1022.0 / 737},
      {"too wide and too tall, the width short by more", 100, 100, 2.0, 120, 150, 1.2},
      {"too wide and too tall, the height short by more", 100, 100, 2.0, 150, 120, 1.2},
      {"below its design size", 737, 507, 1.0, 640, 450, 640.0 / 737},
      {"a room too small for any text", 737, 507, 1.0, 200, 100, 0.5},
      {"no room", 737, 507, 1.5, 0, -31, 0.5},
  };
  for (auto const& [what, width, height, scale, room_width, room_height, fitted] : cases) {
    EXPECT_DOUBLE_EQ(widgets::fitted_scale(width, height, scale, room_width, room_height), fitted) << what;
  }
}

// Sets the root window's work area and current desktop for the length of a test, as a window
// manager or a panel publishes them; puts back what was there at the end.
class PublishedWorkArea {
 public:
  PublishedWorkArea() = default;
  ~PublishedWorkArea() {
    set("_NET_WORKAREA", areas_before_);
    set("_NET_CURRENT_DESKTOP", desktop_before_);
    gdk_display_sync(gdk_display_get_default());
  }
  PublishedWorkArea(PublishedWorkArea const&) = delete;
  PublishedWorkArea& operator=(PublishedWorkArea const&) = delete;

  void publish(std::vector<long> const& areas, long current_desktop) {
    set("_NET_WORKAREA", areas);
    set("_NET_CURRENT_DESKTOP", {current_desktop});
  }

 private:
  void set(char const* name, std::vector<long> const& numbers) {
    if (numbers.empty()) {
      gdk_property_delete(root_, gdk_atom_intern_static_string(name));
      return;
    }
    // GDK takes 32-bit numbers as longs, as Xlib does.
    gdk_property_change(root_, gdk_atom_intern_static_string(name), gdk_atom_intern_static_string("CARDINAL"), 32,
                        GDK_PROP_MODE_REPLACE, reinterpret_cast<guchar const*>(numbers.data()),
                        static_cast<gint>(numbers.size()));
  }

  GdkWindow* root_ = gdk_get_default_root_window();
  std::vector<long> areas_before_ = widgets::cardinal_property(root_, "_NET_WORKAREA");
  std::vector<long> desktop_before_ = widgets::cardinal_property(root_, "_NET_CURRENT_DESKTOP");
};

// The work area of the desktop shown, within the monitor; the whole monitor where none is
// published or where the published one leaves nothing of it.
TEST(WorkAreaTest, the_work_area_is_the_shown_desktops_within_the_monitor) {
  GdkScreen* screen = gdk_screen_get_default();
  int const width = gdk_screen_get_width(screen);
  int const height = gdk_screen_get_height(screen);
  ASSERT_EQ(gdk_screen_get_n_monitors(screen), 1);
  struct Case {
    char const* what;
    std::vector<long> areas;
    long current_desktop;
    Area expected;
  };
  std::vector<Case> const cases = {
      {"none published", {}, 0, {0, 0, width, height}},
      {"one desktop with a bottom panel", {0, 0, width, height - 32}, 0, {0, 0, width, height - 32}},
      {"desktops alike", {0, 32, width, height - 32, 0, 32, width, height - 32}, 1, {0, 32, width, height - 32}},
      {"the second of two desktops shown",
       {0, 0, width, height, 40, 0, width - 40, height},
       1,
       {40, 0, width - 40, height}},
      {"a current desktop that does not exist",
       {0, 0, width, height - 32, 0, 0, width, height},
       5,
       {0, 0, width, height - 32}},
      {"reaching beyond the monitor", {-100, 0, width + 100, height + 50}, 0, {0, 0, width, height}},
      {"beside the monitor", {width, 0, 200, height}, 0, {0, 0, width, height}},
  };
  PublishedWorkArea published;
  for (auto const& [what, areas, current_desktop, expected] : cases) {
    published.publish(areas, current_desktop);
    GdkRectangle const area = widgets::WorkArea(screen).at({width / 2, height / 2});
    EXPECT_EQ((Area{area.x, area.y, area.width, area.height}), expected) << what;
  }
}

}  // namespace
