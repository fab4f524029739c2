#include <gtk/gtk.h>

#include <chrono>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "handles/GLibPtr.h"
#include "widgets/Application.h"
#include "window/WindowFixture.h"

namespace window_testing {
namespace {

using namespace std::chrono_literals;

struct Area {
  int x, y, width, height;
  int right() const { return x + width; }
  int bottom() const { return y + height; }
  bool contains(Area const& other) const {
    return other.x >= x && other.y >= y && other.right() <= right() && other.bottom() <= bottom();
  }
};

std::ostream& operator<<(std::ostream& out, Area const& area) {
  return out << area.x << ", " << area.y << ", " << area.width << " x " << area.height;
}

// The 32-bit numbers of a property, read here as a panel or a pager would.
std::vector<long> cardinals(GdkWindow* window, char const* name) {
  GdkAtom type = GDK_NONE;
  gint format = 0;
  gint bytes = 0;
  guchar* value = nullptr;
  gdk_property_get(window, gdk_atom_intern_static_string(name), gdk_atom_intern_static_string("CARDINAL"), 0, 64, FALSE,
                   &type, &format, &bytes, &value);
  handles::GFreePtr<guchar> const owned(value);
  if (value == nullptr || format != 32) return {};
  // GDK hands 32-bit numbers out as longs.
  auto const* longs = reinterpret_cast<long const*>(value);
  return {longs, longs + static_cast<std::size_t>(bytes) / sizeof(long)};
}

void set_cardinals(GdkWindow* window, char const* name, std::vector<long> const& numbers) {
  gdk_property_change(window, gdk_atom_intern_static_string(name), gdk_atom_intern_static_string("CARDINAL"), 32,
                      GDK_PROP_MODE_REPLACE, reinterpret_cast<guchar const*>(numbers.data()),
                      static_cast<gint>(numbers.size()));
}

Area screen_area() {
  GdkScreen* screen = gdk_screen_get_default();
  return {0, 0, gdk_screen_get_width(screen), gdk_screen_get_height(screen)};
}

// The part of the screen that its panels leave free, as the desktop publishes it (the test's
// display has one monitor, and a panel on every desktop).
Area published_work_area() {
  std::vector<long> const area = cardinals(gdk_get_default_root_window(), "_NET_WORKAREA");
  if (area.size() < 4) return screen_area();
  return {static_cast<int>(area[0]), static_cast<int>(area[1]), static_cast<int>(area[2]), static_cast<int>(area[3])};
}

// A desktop panel, 32 pixels high along the top or the bottom edge of the screen, on every
// desktop. Under a window manager it is a dock window that reserves its strip, and the window
// manager publishes the work area without it; without one, the work area is published as a
// panel of a desktop without a window manager does.
class Panel {
 public:
  enum class Edge { Top, Bottom };
  static constexpr int kHeight = 32;

  explicit Panel(Edge edge) {
    Area const screen = screen_area();
    Area const free{0, edge == Edge::Top ? kHeight : 0, screen.width, screen.height - kHeight};
    GdkWindow* root = gdk_get_default_root_window();
    if (!testing_support::window_manager_running()) {
      set_cardinals(root, "_NET_WORKAREA", {free.x, free.y, free.width, free.height});
      published_ = true;
      return;
    }
    window_.reset(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    auto* window = GTK_WINDOW(window_.get());
    gtk_window_set_title(window, "Leiste");
    gtk_window_set_type_hint(window, GDK_WINDOW_TYPE_HINT_DOCK);
    gtk_window_stick(window);
    gtk_widget_set_size_request(window_.get(), screen.width, kHeight);
    gtk_window_move(window, 0, edge == Edge::Top ? 0 : screen.height - kHeight);
    gtk_widget_realize(window_.get());
    // Left, right, top, bottom; then the start and end of each strip along its edge.
    std::vector<long> strut(12, 0);
    if (edge == Edge::Top) {
      strut[2] = kHeight;
      strut[9] = screen.width - 1;
    } else {
      strut[3] = kHeight;
      strut[11] = screen.width - 1;
    }
    set_cardinals(gtk_widget_get_window(window_.get()), "_NET_WM_STRUT_PARTIAL", strut);
    gtk_widget_show(window_.get());
    EXPECT_TRUE(pump_until([free] {
      Area const published = published_work_area();
      return published.x == free.x && published.y == free.y && published.width == free.width &&
             published.height == free.height;
    })) << "the window manager did not leave the panel's strip out of the work area: "
        << published_work_area();
  }
  ~Panel() {
    if (published_) gdk_property_delete(gdk_get_default_root_window(), gdk_atom_intern_static_string("_NET_WORKAREA"));
  }
  Panel(Panel const&) = delete;
  Panel& operator=(Panel const&) = delete;

 private:
  struct WindowDestroyer {
    void operator()(GtkWidget* window) const { gtk_widget_destroy(window); }
  };
  std::unique_ptr<GtkWidget, WindowDestroyer> window_;
  bool published_ = false;
};

// Where a window's frame lies as the X server reports the window mapped: a window manager has
// framed and placed it by then. Seen before any handler of the window runs, as one may move it.
class FirstMapWatch {
 public:
  explicit FirstMapWatch(GtkWidget* window)
      : window_(window),
        signal_(g_signal_lookup("map-event", GTK_TYPE_WIDGET)),
        hook_(g_signal_add_emission_hook(signal_, 0, &FirstMapWatch::seen, this, nullptr)) {}
  ~FirstMapWatch() { g_signal_remove_emission_hook(signal_, hook_); }
  FirstMapWatch(FirstMapWatch const&) = delete;
  FirstMapWatch& operator=(FirstMapWatch const&) = delete;

  std::optional<Area> const& frame() const { return frame_; }

 private:
  static gboolean seen(GSignalInvocationHint* /*hint*/, guint count, GValue const* values, gpointer self) noexcept {
    auto& watch = *static_cast<FirstMapWatch*>(self);
    if (count > 0 && g_value_get_object(&values[0]) == watch.window_ && !watch.frame_) {
      GdkRectangle frame;
      gdk_window_get_frame_extents(gtk_widget_get_window(watch.window_), &frame);
      watch.frame_ = Area{frame.x, frame.y, frame.width, frame.height};
    }
    return TRUE;  // stays for the next emission
  }

  GtkWidget* window_;
  guint signal_;
  gulong hook_;
  std::optional<Area> frame_;
};

// Where the window opens on screens of several sizes and resolutions, with and without a window
// manager, as tests/on_a_screen.sh runs each case on a display of its own.
class PlacementTest : public WindowTest {
 protected:
  // The screen the case is meant for; a case run on another one would prove nothing.
  static void require_screen(int width, int height, double scale) {
    Area const screen = screen_area();
    ASSERT_EQ(screen.width, width) << "run by tests/on_a_screen.sh";
    ASSERT_EQ(screen.height, height) << "run by tests/on_a_screen.sh";
    ASSERT_EQ(widgets::screen_scale(), scale) << "run by tests/on_a_screen.sh";
  }

  // Opens the window at the screen's scale, and waits until the X server has mapped it: a window
  // manager has framed and placed it by then. (GTK may paint the window before.)
  ui::TForm_Tabletten& open_on_screen() {
    write_supply_file(fixture("filled.ini"));
    before_show = [this](ui::TForm_Tabletten& w) { first_map_ = std::make_unique<FirstMapWatch>(window(w)); };
    auto& w = open(widgets::screen_scale(), Wait::LaidOut);
    EXPECT_TRUE(pump_until([this] { return first_map_->frame().has_value(); })) << "the window was never mapped";
    if (testing_support::window_manager_running()) {
      EXPECT_EQ(cardinals(gtk_widget_get_window(window(w)), "_NET_FRAME_EXTENTS").size(), 4U)
          << "the window manager did not publish the window's frame";
    }
    return w;
  }

  static GtkWidget* window(ui::TForm_Tabletten& w) { return GTK_WIDGET(w.Form.window()); }

  // The window appears where it stays: it does not jump once it is on the screen.
  void expect_shown_in_place(ui::TForm_Tabletten& w) const {
    ASSERT_TRUE(first_map_ && first_map_->frame());
    Area const shown = *first_map_->frame();
    Area const now = frame(w);
    EXPECT_TRUE(shown.x == now.x && shown.y == now.y) << "appeared at " << shown << ", then moved to " << now;
  }

  // The window with its frame, on the screen.
  static Area frame(ui::TForm_Tabletten& w) {
    GdkRectangle frame;
    gdk_window_get_frame_extents(gtk_widget_get_window(window(w)), &frame);
    return {frame.x, frame.y, frame.width, frame.height};
  }

  // The window without its frame, on the screen.
  static Area client(ui::TForm_Tabletten& w) {
    GdkWindow* own = gtk_widget_get_window(window(w));
    Area client{0, 0, gdk_window_get_width(own), gdk_window_get_height(own)};
    gdk_window_get_origin(own, &client.x, &client.y);
    return client;
  }

  struct Control {
    std::string name;
    Area area;
  };
  // Every control the window shows, and every part of one, where it lies on the screen.
  static std::vector<Control> controls(ui::TForm_Tabletten& w) {
    GtkWidget* own = window(w);
    Area const origin = client(w);
    std::vector<Control> found;
    std::vector<GtkWidget*> pending{gtk_bin_get_child(GTK_BIN(own))};
    while (!pending.empty()) {
      GtkWidget* widget = pending.back();
      pending.pop_back();
      if (!gtk_widget_get_mapped(widget)) continue;
      gint x = 0;
      gint y = 0;
      gtk_widget_translate_coordinates(widget, own, 0, 0, &x, &y);
      GtkAllocation allocation;
      gtk_widget_get_allocation(widget, &allocation);
      found.push_back({gtk_widget_get_name(widget), {origin.x + x, origin.y + y, allocation.width, allocation.height}});
      if (GTK_IS_CONTAINER(widget)) {
        gtk_container_forall(
            GTK_CONTAINER(widget),
            [](GtkWidget* child, gpointer list) { static_cast<std::vector<GtkWidget*>*>(list)->push_back(child); },
            &pending);
      }
    }
    return found;
  }

  // The window, its frame and every control lie in the work area.
  static void expect_inside(ui::TForm_Tabletten& w, Area work_area) {
    // A window moved as it first shows takes its place once the move has gone through.
    EXPECT_TRUE(pump_until([&] { return work_area.contains(frame(w)); }, 5s))
        << "the frame " << frame(w) << " sticks out of the work area " << work_area;
    if (testing_support::window_manager_running()) {
      EXPECT_GT(frame(w).height, client(w).height) << "no frame: the case proves less than it should";
    }
    EXPECT_TRUE(work_area.contains(client(w))) << client(w) << " in " << work_area;
    std::vector<Control> const shown = controls(w);
    EXPECT_GT(shown.size(), 100U);
    for (Control const& control : shown) {
      EXPECT_TRUE(work_area.contains(control.area)) << control.name << " at " << control.area << " in " << work_area;
    }
  }

 private:
  std::unique_ptr<FirstMapWatch> first_map_;
};

// 1366 x 768 at 96 DPI with a panel at the bottom: the window moves up above the panel, no further,
// and not sideways.
TEST_F(PlacementTest, on_a_small_screen_it_moves_up_above_a_panel_at_the_bottom) {
  ASSERT_NO_FATAL_FAILURE(require_screen(1366, 768, 1.0));
  Panel const panel(Panel::Edge::Bottom);
  Area const work_area = published_work_area();
  ASSERT_EQ(work_area.bottom(), 768 - Panel::kHeight);
  auto& w = open_on_screen();
  expect_inside(w, work_area);
  EXPECT_EQ(frame(w).x, 350);
  EXPECT_EQ(frame(w).bottom(), work_area.bottom());
  expect_shown_in_place(w);
}

// 1280 x 1024 at 144 DPI: the window, half as large again, moves left and up just into the screen.
TEST_F(PlacementTest, at_144_dpi_the_larger_window_moves_left_and_up_into_the_screen) {
  ASSERT_NO_FATAL_FAILURE(require_screen(1280, 1024, 1.5));
  Area const work_area = published_work_area();
  auto& w = open_on_screen();
  expect_inside(w, work_area);
  EXPECT_EQ(frame(w).right(), 1280);
  EXPECT_EQ(frame(w).bottom(), 1024);
  expect_shown_in_place(w);
}

// Where the window fits, it opens where the layout puts it: its frame's corner at 350, 250.
TEST_F(PlacementTest, where_it_fits_it_opens_at_its_stored_place) {
  ASSERT_NO_FATAL_FAILURE(require_screen(1600, 1200, 1.0));
  auto& w = open_on_screen();
  expect_inside(w, published_work_area());
  EXPECT_EQ(frame(w).x, 350);
  EXPECT_EQ(frame(w).y, 250);
  expect_shown_in_place(w);
}

// 1024 x 768 at 192 DPI with a panel at the top: the window, twice as large, is larger than the
// work area; its top-left corner, and with it the title bar, lies in the work area's corner.
TEST_F(PlacementTest, larger_than_the_work_area_it_keeps_its_top_left_corner_inside) {
  ASSERT_NO_FATAL_FAILURE(require_screen(1024, 768, 2.0));
  Panel const panel(Panel::Edge::Top);
  Area const work_area = published_work_area();
  ASSERT_EQ(work_area.y, Panel::kHeight);
  auto& w = open_on_screen();
  ASSERT_GT(frame(w).width, work_area.width);
  ASSERT_GT(frame(w).height, work_area.height);
  EXPECT_TRUE(pump_until([&] { return frame(w).x == work_area.x && frame(w).y == work_area.y; }, 5s))
      << "the frame lies at " << frame(w) << " in " << work_area;
  // The title bar is the frame above the client area; the work area is as wide as it shows.
  Area const title{frame(w).x, frame(w).y, work_area.width, client(w).y - frame(w).y};
  EXPECT_TRUE(work_area.contains(title)) << title;
  expect_shown_in_place(w);
}

}  // namespace
}  // namespace window_testing
