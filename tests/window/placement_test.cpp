#include <gdk/gdkkeysyms.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "handles/GLibPtr.h"
#include "ui/WindowLayout.h"
#include "widgets/Application.h"
#include "widgets/Geometry.h"
#include "window/UserActions.h"
#include "window/WindowFixture.h"

namespace window_testing {
namespace {

using namespace std::chrono_literals;

struct Area {
  int x, y, width, height;
  [[nodiscard]] int right() const { return x + width; }
  [[nodiscard]] int bottom() const { return y + height; }
  [[nodiscard]] bool contains(Area const& other) const {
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

// A desktop panel, 32 pixels high unless told otherwise, along the top or the bottom edge of the
// screen, on every desktop. Under a window manager it is a dock window that reserves its strip, and the window
// manager publishes the work area without it; without one, the work area is published as a
// panel of a desktop without a window manager does.
class Panel {
 public:
  enum class Edge { Top, Bottom };
  static constexpr int kHeight = 32;

  explicit Panel(Edge edge, int height = kHeight) {
    Area const screen = screen_area();
    Area const free{0, edge == Edge::Top ? height : 0, screen.width, screen.height - height};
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
    gtk_widget_set_size_request(window_.get(), screen.width, height);
    gtk_window_move(window, 0, edge == Edge::Top ? 0 : screen.height - height);
    gtk_widget_realize(window_.get());
    // Left, right, top, bottom; then the start and end of each strip along its edge.
    std::vector<long> strut(12, 0);
    if (edge == Edge::Top) {
      strut[2] = height;
      strut[9] = screen.width - 1;
    } else {
      strut[3] = height;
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

// Sets the desktop's font as a user's gtkrc does, read as GTK reads the user's gtkrc at start,
// before any window exists. It stays for the rest of the process: GTK 2 does not take back a
// style read again while windows are open, and each placement case runs in a process of its own.
void set_desktop_font(Sandbox const& box, std::string const& font) {
  std::string const gtkrc = box.path("gtkrc-2.0");
  std::ofstream(gtkrc) << "gtk-font-name = \"" << font << "\"\n";
  gtk_rc_add_default_file(gtkrc.c_str());
  gtk_rc_reparse_all_for_settings(gtk_settings_get_default(), TRUE);
}

std::string desktop_font() {
  gchar* font = nullptr;
  g_object_get(gtk_settings_get_default(), "gtk-font-name", &font, nullptr);
  handles::GFreePtr<gchar> const owned(font);
  return font != nullptr ? font : "";
}

// A top-level window with its frame, on the screen.
Area frame_of(GtkWidget* window) {
  GdkRectangle frame;
  gdk_window_get_frame_extents(gtk_widget_get_window(window), &frame);
  return {frame.x, frame.y, frame.width, frame.height};
}

// A top-level window without its frame, on the screen.
Area client_of(GtkWidget* window) {
  GdkWindow* own = gtk_widget_get_window(window);
  Area client{0, 0, gdk_window_get_width(own), gdk_window_get_height(own)};
  gdk_window_get_origin(own, &client.x, &client.y);
  return client;
}

struct Part {
  GtkWidget* widget;
  Area area;  // on the screen
};
// Every widget a top-level window shows, and every part of one, where it lies on the screen.
std::vector<Part> shown_parts(GtkWidget* window) {
  Area const origin = client_of(window);
  std::vector<Part> found;
  std::vector<GtkWidget*> pending{gtk_bin_get_child(GTK_BIN(window))};
  while (!pending.empty()) {
    GtkWidget* widget = pending.back();
    pending.pop_back();
    if (!gtk_widget_get_mapped(widget)) continue;
    gint x = 0;
    gint y = 0;
    gtk_widget_translate_coordinates(widget, window, 0, 0, &x, &y);
    GtkAllocation allocation;
    gtk_widget_get_allocation(widget, &allocation);
    found.push_back({widget, {origin.x + x, origin.y + y, allocation.width, allocation.height}});
    if (GTK_IS_CONTAINER(widget)) {
      gtk_container_forall(
          GTK_CONTAINER(widget),
          [](GtkWidget* child, gpointer list) { static_cast<std::vector<GtkWidget*>*>(list)->push_back(child); },
          &pending);
    }
  }
  return found;
}

// Whether a widget is given at least the room it asks for.
bool whole(GtkWidget* widget) {
  GtkRequisition wanted;
  gtk_widget_get_child_requisition(widget, &wanted);
  GtkAllocation given;
  gtk_widget_get_allocation(widget, &given);
  return given.width >= wanted.width && given.height >= wanted.height;
}

std::string described(GtkWidget* widget) {
  std::string text = gtk_widget_get_name(widget);
  if (GTK_IS_LABEL(widget)) text += std::string(" \"") + gtk_label_get_text(GTK_LABEL(widget)) + "\"";
  GtkRequisition wanted;
  gtk_widget_get_child_requisition(widget, &wanted);
  GtkAllocation given;
  gtk_widget_get_allocation(widget, &given);
  return text + " wants " + std::to_string(wanted.width) + " x " + std::to_string(wanted.height) + ", gets " +
         std::to_string(given.width) + " x " + std::to_string(given.height);
}

// Where the ink of a label's text lies, in pixels and their parts, relative to the label's
// allocation: what GTK draws of it is cut to the allocation, and to each of its containers'.
struct Ink {
  double left, top, right, bottom;
};

Ink text_ink(GtkWidget* label) {
  PangoRectangle ink;
  pango_layout_get_extents(gtk_label_get_layout(GTK_LABEL(label)), &ink, nullptr);
  gint x = 0;
  gint y = 0;
  gtk_label_get_layout_offsets(GTK_LABEL(label), &x, &y);
  GtkAllocation given;
  gtk_widget_get_allocation(label, &given);
  double const left = x - given.x + static_cast<double>(ink.x) / PANGO_SCALE;
  double const top = y - given.y + static_cast<double>(ink.y) / PANGO_SCALE;
  return {left, top, left + static_cast<double>(ink.width) / PANGO_SCALE,
          top + static_cast<double>(ink.height) / PANGO_SCALE};
}

// A label by the names of its widget and the widgets around it, and its text.
std::string label_key(GtkWidget* label) {
  std::string key = std::string("\"") + gtk_label_get_text(GTK_LABEL(label)) + "\"";
  for (GtkWidget* widget = label; widget != nullptr; widget = gtk_widget_get_parent(widget)) {
    key = std::string(gtk_widget_get_name(widget)) + "/" + key;
  }
  return key;
}

// How much of a text its label leaves out, in pixels: of its width (logical, as the label asks
// for it), and of its ink, where GTK cuts what it draws at the edge of the label or of a
// container around it.
struct Cut {
  int width = 0;
  double ink = 0;
};

// The cuts of each text a window shows, by label_key.
std::map<std::string, Cut> text_cuts(GtkWidget* window) {
  std::map<std::string, Cut> cuts;
  for (Part const& part : shown_parts(window)) {
    if (!GTK_IS_LABEL(part.widget) || std::string_view(gtk_label_get_text(GTK_LABEL(part.widget))).empty()) continue;
    GtkRequisition wanted;
    gtk_widget_get_child_requisition(part.widget, &wanted);
    Cut cut{std::max(0, wanted.width - part.area.width), 0.0};
    Ink const ink = text_ink(part.widget);
    for (GtkWidget* holder = part.widget; holder != nullptr; holder = gtk_widget_get_parent(holder)) {
      gint x = 0;
      gint y = 0;
      gtk_widget_translate_coordinates(part.widget, holder, 0, 0, &x, &y);
      GtkAllocation room;
      gtk_widget_get_allocation(holder, &room);
      if (holder == window) room = {0, 0, client_of(window).width, client_of(window).height};
      cut.ink = std::max(
          {cut.ink, -(x + ink.left), -(y + ink.top), x + ink.right - room.width, y + ink.bottom - room.height});
    }
    cuts[label_key(part.widget)] = cut;
  }
  return cuts;
}

// Every text a window shows is as wide as its label or narrower.
void expect_texts_within_their_widths(GtkWidget* window) {
  std::map<std::string, Cut> const cuts = text_cuts(window);
  EXPECT_GT(cuts.size(), 30U) << "too few texts found";
  for (auto const& [key, cut] : cuts) EXPECT_EQ(cut.width, 0) << key;
}

// Every text of the window laid out at `scale` is as whole as at the design size: cut, if at
// all, by no more than there, scaled. Every length is rounded to whole pixels on its own, the
// label's to the nearest and the text's up, which may take one pixel more; the ink's edges lie
// between pixels, and antialiasing shows half a pixel's overlap as none.
void expect_texts_whole(GtkWidget* window, std::map<std::string, Cut> const& at_design_size, double scale) {
  std::map<std::string, Cut> const cuts = text_cuts(window);
  EXPECT_GT(cuts.size(), 30U) << "too few texts found";
  EXPECT_EQ(cuts.size(), at_design_size.size()) << "other texts than at the design size";
  for (auto const& [key, cut] : cuts) {
    auto const design = at_design_size.find(key);
    if (design == at_design_size.end()) {
      ADD_FAILURE() << key << " shows only at the scale";
      continue;
    }
    EXPECT_LE(cut.width, std::ceil(design->second.width * scale) + 1)
        << key << " at the design size: " << design->second.width;
    EXPECT_LE(cut.ink, std::max(0.0, design->second.ink) * scale + 0.5)
        << key << " at the design size: " << design->second.ink;
  }
}

// A dialog with its frame, and every button and check box on it, whole, lie in the work area. A
// part of a table that scrolls lies where its scrolling puts it: Tab brings it into view.
void expect_dialog_inside(GtkWidget* dialog, Area work_area) {
  EXPECT_TRUE(pump_until([&] { return work_area.contains(frame_of(dialog)); }, 5s))
      << gtk_widget_get_name(dialog) << ": the frame " << frame_of(dialog) << " sticks out of the work area "
      << work_area;
  Area const client = client_of(dialog);
  int buttons = 0;
  for (Part const& part : shown_parts(dialog)) {
    if (!GTK_IS_BUTTON(part.widget) || gtk_widget_get_ancestor(part.widget, GTK_TYPE_VIEWPORT) != nullptr) continue;
    ++buttons;
    EXPECT_TRUE(client.contains(part.area)) << described(part.widget) << " at " << part.area << " in " << client;
    EXPECT_TRUE(whole(part.widget)) << described(part.widget);
  }
  EXPECT_GT(buttons, 1) << "no buttons found";
}

// A day typed that is none adds a note to the planning dialog, which grows as far as the work
// area allows; it stays in the work area all the same.
void expect_inside_as_a_note_appears(GtkWidget* dialog, Area work_area) {
  GtkWidget* until = find_widget(dialog, "PlanBox_until_text");
  GtkWidget* note = find_widget(dialog, "PlanBox_until_note");
  ASSERT_NE(until, nullptr);
  ASSERT_NE(note, nullptr);
  int const height_before = frame_of(dialog).height;
  gtk_entry_set_text(GTK_ENTRY(until), "kein Tag");
  ASSERT_TRUE(pump_until([note] { return gtk_widget_get_mapped(note) != FALSE; })) << "no note appeared";
  EXPECT_TRUE(pump_until([&] {
    int const height = frame_of(dialog).height;
    return height > height_before || height == work_area.height;
  })) << "the dialog neither grew nor fills the work area's height: "
      << frame_of(dialog);
  expect_dialog_inside(dialog, work_area);
}

// Whether the table's scrolled room shows it whole, without scroll bars.
bool shown_whole(GtkWidget* scrolled) {
  GtkScrolledWindow* window = GTK_SCROLLED_WINDOW(scrolled);
  return gtk_widget_get_visible(gtk_scrolled_window_get_hscrollbar(window)) == FALSE &&
         gtk_widget_get_visible(gtk_scrolled_window_get_vscrollbar(window)) == FALSE &&
         whole(gtk_bin_get_child(GTK_BIN(scrolled)));
}

// Ten named rows with long names and lead times: the planning dialog at its largest.
std::string ten_long_rows() {
  std::string file = "LetztesDatum=01.12.2026\n";
  for (int n = 1; n <= 10; ++n) {
    std::string const i = std::to_string(n);
    file += "Medikament" + i + "=Schilddrüsenhormon " + i + "00 µg retard\nEinnahme" + i + "=½ tgl.\nVorrat" + i + "=" +
            std::to_string(n * 37) + "\nVorlauf" + i + "=14\n";
  }
  return file;
}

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

  [[nodiscard]] std::optional<Area> const& frame() const { return frame_; }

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

  // How far each text of the window reaches over its edges at the design size, on this screen;
  // the window is closed again.
  std::map<std::string, Cut> cuts_at_design_size() {
    write_supply_file(fixture("filled.ini"));
    return text_cuts(window(open(1.0, Wait::LaidOut)));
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
  static Area frame(ui::TForm_Tabletten& w) { return frame_of(window(w)); }

  // The window without its frame, on the screen.
  static Area client(ui::TForm_Tabletten& w) { return client_of(window(w)); }

  // The window, its frame and every control lie in the work area.
  static void expect_inside(ui::TForm_Tabletten& w, Area work_area) {
    // A window moved as it first shows takes its place once the move has gone through.
    EXPECT_TRUE(pump_until([&] { return work_area.contains(frame(w)); }, 5s))
        << "the frame " << frame(w) << " sticks out of the work area " << work_area;
    if (testing_support::window_manager_running()) {
      EXPECT_GT(frame(w).height, client(w).height) << "no frame: the case proves less than it should";
    }
    EXPECT_TRUE(work_area.contains(client(w))) << client(w) << " in " << work_area;
    std::vector<Part> const shown = shown_parts(window(w));
    EXPECT_GT(shown.size(), 100U);
    for (Part const& part : shown) {
      EXPECT_TRUE(work_area.contains(part.area))
          << gtk_widget_get_name(part.widget) << " at " << part.area << " in " << work_area;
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

// 1024 x 768 at 192 DPI with a panel at the top: the window, twice as large, would be larger than
// the work area; it is scaled down until it fits, and lies wholly in the work area.
TEST_F(PlacementTest, twice_as_large_as_a_small_work_area_it_is_scaled_down_to_fit_below_a_top_panel) {
  ASSERT_NO_FATAL_FAILURE(require_screen(1024, 768, 2.0));
  Panel const panel(Panel::Edge::Top);
  Area const work_area = published_work_area();
  ASSERT_EQ(work_area.y, Panel::kHeight);
  std::map<std::string, Cut> const at_design_size = cuts_at_design_size();
  auto& w = open_on_screen();
  EXPECT_LT(w.Form.scale(), 2.0);
  expect_inside(w, work_area);
  expect_texts_whole(window(w), at_design_size, w.Form.scale());
  // As large as fits: the frame fills the work area's width or its height.
  EXPECT_TRUE(frame(w).width == work_area.width || frame(w).height == work_area.height) << frame(w);
  expect_shown_in_place(w);
}

// A laptop's 1366 x 768 with a 30-pixel panel at the bottom, at 144 DPI: the window at one and a
// half times its size would reach under the panel; one factor below that scales the whole layout,
// places, sizes and fonts, so that the window with its frame fills the work area's height, every
// control and text whole.
TEST_F(PlacementTest, at_144_dpi_on_a_laptop_screen_the_window_is_scaled_down_into_the_work_area) {
  ASSERT_NO_FATAL_FAILURE(require_screen(1366, 768, 1.5));
  Panel const panel(Panel::Edge::Bottom, 30);
  Area const work_area = published_work_area();
  ASSERT_EQ(work_area.bottom(), 768 - 30);
  std::map<std::string, Cut> const at_design_size = cuts_at_design_size();
  auto& w = open_on_screen();
  double const scale = w.Form.scale();
  EXPECT_LT(scale, 1.5);
  EXPECT_GT(scale, 1.3);
  expect_inside(w, work_area);
  expect_texts_whole(window(w), at_design_size, scale);
  EXPECT_EQ(frame(w).height, work_area.height) << "no larger than it needs to be";
  namespace place = ui::layout;
  auto const at_scale = [scale](widgets::Rect r) {
    return Box{widgets::scaled(r.left, scale), widgets::scaled(r.top, scale), widgets::scaled(r.width, scale),
               widgets::scaled(r.height, scale)};
  };
  EXPECT_EQ(client(w).width, widgets::scaled(place::kForm.width, scale));
  EXPECT_EQ(client(w).height, widgets::scaled(place::kForm.height, scale));
  struct Placed {
    char const* name;
    widgets::Rect at_96;
  };
  for (auto const& [name, at_96] :
       {Placed{"Button_Ende", place::kButton_Ende}, Placed{"Button_Planen", place::kButton_Planen},
        Placed{"Edit_M1", place::in_column(place::kNameColumn, place::row_places(1).name)},
        Placed{"Panel_Speichern", place::kPanel_Speichern}}) {
    GtkWidget* widget = find_widget(window(w), name);
    ASSERT_NE(widget, nullptr) << name;
    EXPECT_EQ(box_in_window(widget, window(w)), at_scale(at_96)) << name;
  }
  // The fonts by the same factor as the places.
  struct Text {
    char const* name;
    widgets::Font font;
  };
  for (auto const& [name, font] :
       {Text{"Label1", place::kText}, Text{"Label2", place::kHeading}, Text{"Label_Mitteilung", place::kText}}) {
    GtkWidget* label = find_widget(window(w), name);
    ASSERT_NE(label, nullptr) << name;
    PangoFontDescription const* shown = gtk_widget_get_style(label)->font_desc;
    EXPECT_TRUE(pango_font_description_get_size_is_absolute(shown)) << name;
    EXPECT_NEAR(pango_font_description_get_size(shown) / double{PANGO_SCALE}, font.height * scale, 0.01) << name;
  }
  expect_shown_in_place(w);
}

// The same screen at 96 DPI: the window fits as it is, at its design size.
TEST_F(PlacementTest, at_96_dpi_on_a_laptop_screen_the_window_keeps_its_design_size) {
  ASSERT_NO_FATAL_FAILURE(require_screen(1366, 768, 1.0));
  Panel const panel(Panel::Edge::Bottom, 30);
  Area const work_area = published_work_area();
  auto& w = open_on_screen();
  EXPECT_EQ(w.Form.scale(), 1.0);
  expect_inside(w, work_area);
  expect_texts_within_their_widths(window(w));
  EXPECT_EQ(client(w).width, 737);
  EXPECT_EQ(client(w).height, 507);
  expect_shown_in_place(w);
}

// At 144 DPI with the desktop font "Sans 14", on 1366 x 768 with a 30-pixel panel: the planning
// dialog with ten long rows, and the history dialog, lie wholly in the work area with every
// button whole; the planning table, larger than the room left, scrolls inside the dialog, and
// Tab brings its last field into view.
TEST_F(PlacementTest, at_144_dpi_with_a_large_desktop_font_both_dialogs_lie_in_the_work_area) {
  ASSERT_NO_FATAL_FAILURE(require_screen(1366, 768, 1.5));
  set_desktop_font(home_box, "Sans 14");
  ASSERT_EQ(desktop_font(), "Sans 14");
  Panel const panel(Panel::Edge::Bottom, 30);
  Area const work_area = published_work_area();
  write_supply_file(ten_long_rows());
  auto& w = open(widgets::screen_scale(), Wait::LaidOut);
  EXPECT_TRUE(use_dialog(
      "PlanBox", [&w] { w.Button_Planen.click(); },
      [&](GtkWidget* dialog) {
        expect_dialog_inside(dialog, work_area);
        GtkWidget* scrolled = find_widget(dialog, "PlanBox_table_area");
        ASSERT_NE(scrolled, nullptr);
        ASSERT_TRUE(GTK_IS_SCROLLED_WINDOW(scrolled));
        EXPECT_FALSE(shown_whole(scrolled)) << "the table fits: the case proves less than it should";
        // Every column can be scrolled to, the last heading too.
        GtkWidget* last_heading = find_widget(dialog, "PlanBox_table_0_11");
        ASSERT_NE(last_heading, nullptr);
        GtkAdjustment* across = gtk_scrolled_window_get_hadjustment(GTK_SCROLLED_WINDOW(scrolled));
        GtkAllocation heading;
        gtk_widget_get_allocation(last_heading, &heading);
        EXPECT_GE(gtk_adjustment_get_upper(across), heading.x + heading.width);
        // Tab walks the lead fields down into the part out of view, which scrolls into view.
        GtkWidget* first = find_widget(dialog, "PlanBox_Vorlauf1");
        GtkWidget* last = find_widget(dialog, "PlanBox_Vorlauf10");
        ASSERT_NE(first, nullptr);
        ASSERT_NE(last, nullptr);
        gtk_widget_grab_focus(first);
        for (int tab = 0; tab < 40 && gtk_window_get_focus(GTK_WINDOW(dialog)) != last; ++tab)
          press_key(dialog, GDK_Tab);
        ASSERT_EQ(gtk_window_get_focus(GTK_WINDOW(dialog)), last) << "Tab never reached the last lead field";
        auto const in_view = [&] {
          gint x = 0;
          gint y = 0;
          gtk_widget_translate_coordinates(last, scrolled, 0, 0, &x, &y);
          GtkAllocation field;
          gtk_widget_get_allocation(last, &field);
          GtkAllocation room;
          gtk_widget_get_allocation(scrolled, &room);
          return y >= 0 && y + field.height <= room.height && x >= 0 && x + field.width <= room.width;
        };
        EXPECT_TRUE(pump_until(in_view)) << "the focused field lies out of view";
        expect_inside_as_a_note_appears(dialog, work_area);
      }));
  EXPECT_TRUE(use_dialog(
      "HistoryBox", [&w] { w.Button_Verlauf.click(); },
      [&](GtkWidget* dialog) { expect_dialog_inside(dialog, work_area); }));
  EXPECT_TRUE(messages.empty());
}

// At 96 DPI with the desktop's own font, on the same screen, both dialogs lie in the work area,
// and the planning table of a filled file shows whole, without scroll bars.
TEST_F(PlacementTest, at_96_dpi_both_dialogs_lie_in_the_work_area_with_the_table_whole) {
  ASSERT_NO_FATAL_FAILURE(require_screen(1366, 768, 1.0));
  Panel const panel(Panel::Edge::Bottom, 30);
  Area const work_area = published_work_area();
  write_supply_file(fixture("filled.ini"));
  auto& w = open(widgets::screen_scale(), Wait::LaidOut);
  EXPECT_TRUE(use_dialog(
      "PlanBox", [&w] { w.Button_Planen.click(); },
      [&](GtkWidget* dialog) {
        expect_dialog_inside(dialog, work_area);
        GtkWidget* scrolled = find_widget(dialog, "PlanBox_table_area");
        ASSERT_NE(scrolled, nullptr);
        EXPECT_TRUE(shown_whole(scrolled));
        expect_inside_as_a_note_appears(dialog, work_area);
      }));
  EXPECT_TRUE(use_dialog(
      "HistoryBox", [&w] { w.Button_Verlauf.click(); },
      [&](GtkWidget* dialog) { expect_dialog_inside(dialog, work_area); }));
  EXPECT_TRUE(messages.empty());
}

}  // namespace
}  // namespace window_testing
