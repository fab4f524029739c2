#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "handles/GLibPtr.h"
#include "handles/SignalConnection.h"
#include "widgets/GtkPtr.h"
#include "window/UserActions.h"
#include "window/WindowFixture.h"

namespace window_testing {
namespace {

// What the window shows once it has read Tabletten.ini, or found none or an unreadable one.
class OpeningTest : public WindowTest {};

handles::GObjectPtr<GdkPixbuf> png_image(std::string const& png) {
  handles::GObjectPtr<GdkPixbufLoader> const loader(gdk_pixbuf_loader_new_with_type("png", nullptr));
  gdk_pixbuf_loader_write(loader.get(), reinterpret_cast<guchar const*>(png.data()), png.size(), nullptr);
  gdk_pixbuf_loader_close(loader.get(), nullptr);
  GdkPixbuf* image = gdk_pixbuf_loader_get_pixbuf(loader.get());
  return handles::GObjectPtr<GdkPixbuf>(image != nullptr ? GDK_PIXBUF(g_object_ref(image)) : nullptr);
}

// Whether two images have the same size and the same RGBA pixels.
bool same_pixels(GdkPixbuf* a, GdkPixbuf* b) {
  if (a == nullptr || b == nullptr || gdk_pixbuf_get_width(a) != gdk_pixbuf_get_width(b) ||
      gdk_pixbuf_get_height(a) != gdk_pixbuf_get_height(b) || gdk_pixbuf_get_n_channels(a) != 4 ||
      gdk_pixbuf_get_n_channels(b) != 4) {
    return false;
  }
  std::ptrdiff_t const row_bytes = std::ptrdiff_t{gdk_pixbuf_get_width(a)} * 4;
  for (std::ptrdiff_t y = 0; y < gdk_pixbuf_get_height(a); ++y) {
    guchar const* row_a = gdk_pixbuf_read_pixels(a) + y * gdk_pixbuf_get_rowstride(a);
    guchar const* row_b = gdk_pixbuf_read_pixels(b) + y * gdk_pixbuf_get_rowstride(b);
    if (!std::equal(row_a, row_a + row_bytes, row_b)) return false;
  }
  return true;
}

// The window's icon as a window manager reads it: the _NET_WM_ICON property on the X server,
// width, height and 0xAARRGGBB pixels, as an RGBA image; none when the property is missing or
// holds no whole image.
handles::GObjectPtr<GdkPixbuf> net_wm_icon(GtkWindow* window) {
  // Room for icons up to 256 x 256, in the 32-bit units of the X protocol.
  constexpr gulong kLongestIconBytes = 4UL * (2UL + 256UL * 256UL);
  GdkAtom type = GDK_NONE;
  gint format = 0;
  gint bytes = 0;
  guchar* data = nullptr;
  if (gdk_property_get(gtk_widget_get_window(GTK_WIDGET(window)), gdk_atom_intern_static_string("_NET_WM_ICON"),
                       gdk_atom_intern_static_string("CARDINAL"), 0, kLongestIconBytes, FALSE, &type, &format, &bytes,
                       &data) == FALSE) {
    return handles::GObjectPtr<GdkPixbuf>(nullptr);
  }
  handles::GFreePtr<guchar> const owned(data);
  // Xlib hands out 32-bit elements as longs.
  auto const* elements = reinterpret_cast<unsigned long const*>(data);
  std::size_t const count = static_cast<std::size_t>(bytes) / sizeof(unsigned long);
  if (format != 32 || count < 2) return handles::GObjectPtr<GdkPixbuf>(nullptr);
  auto const width = static_cast<int>(elements[0]);
  auto const height = static_cast<int>(elements[1]);
  if (count != 2 + static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
    return handles::GObjectPtr<GdkPixbuf>(nullptr);
  }
  handles::GObjectPtr<GdkPixbuf> image(gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, width, height));
  for (int y = 0; y < height; ++y) {
    guchar* row = gdk_pixbuf_get_pixels(image.get()) + std::ptrdiff_t{y} * gdk_pixbuf_get_rowstride(image.get());
    for (int x = 0; x < width; ++x) {
      unsigned long const argb =
          elements[2 + (static_cast<std::size_t>(y) * static_cast<std::size_t>(width)) + static_cast<std::size_t>(x)];
      guchar* pixel = row + std::ptrdiff_t{x} * 4;
      pixel[0] = static_cast<guchar>((argb >> 16U) & 0xFFU);
      pixel[1] = static_cast<guchar>((argb >> 8U) & 0xFFU);
      pixel[2] = static_cast<guchar>(argb & 0xFFU);
      pixel[3] = static_cast<guchar>((argb >> 24U) & 0xFFU);
    }
  }
  return image;
}

// Whether the window's WM_HINTS name an icon pixmap, which a window manager may read instead.
bool hints_name_an_icon_pixmap(GtkWindow* window) {
  GdkAtom type = GDK_NONE;
  gint format = 0;
  gint bytes = 0;
  guchar* data = nullptr;
  GdkAtom hints = gdk_atom_intern_static_string("WM_HINTS");
  if (gdk_property_get(gtk_widget_get_window(GTK_WIDGET(window)), hints, hints, 0, 9, FALSE, &type, &format, &bytes,
                       &data) == FALSE) {
    return false;
  }
  handles::GFreePtr<guchar> const owned(data);
  if (format != 32 || static_cast<std::size_t>(bytes) < sizeof(unsigned long)) return false;
  // The first element holds the flags; IconPixmapHint is its third bit.
  constexpr unsigned long kIconPixmapHint = 1UL << 2U;
  return (*reinterpret_cast<unsigned long const*>(data) & kIconPixmapHint) != 0;
}

TEST_F(OpeningTest, first_start_without_a_file_asks_for_data_in_edit_mode) {
  auto& w = open();
  ASSERT_EQ(messages.size(), 1U);
  EXPECT_EQ(messages[0], (Message{"Fehler", "Tabletten.ini nicht gefunden\nBitte Daten eingeben und speichern"}));
  expect_editing(w);
  EXPECT_EQ(w.Label_Mitteilung.caption(), "noch keine Daten vorhanden, bitte eingeben und speichern");
  EXPECT_EQ(w.Panel_Speichern.color(), clLime);
  EXPECT_FALSE(w.Label_Speichermitteilung.visible());
  EXPECT_EQ(w.Label_Datum.caption(), "14.12.2026");
  EXPECT_EQ(w.Label_Altdatum.caption(), "noch keines");
  EXPECT_EQ(w.Label_Tage.caption(), "0");
  for (int n = 1; n <= 10; ++n) {
    EXPECT_EQ(shown(w, n), (ShownRow{"", "", "", "???", "???", clDefault})) << n;
  }
  EXPECT_FALSE(box.exists("Tabletten.ini"));
}

// Wherever the window shows a row without a name, its lamp has no colour and a screen reader
// hears that the row is empty: after any opening, the missing file's and the unreadable one's
// included, and after a row is moved, its name cleared or a save leaves it out.
TEST_F(OpeningTest, a_row_without_a_name_has_no_lamp_colour_and_is_told_empty) {
  struct Case {
    std::string what;
    std::function<void()> file;
    std::function<void(ui::TForm_Tabletten&)> then;
    std::vector<int> empty;  // the rows without a name afterwards; the others are lit
  };
  auto const filled = [this] { write_supply_file(fixture("filled.ini")); };
  auto const none = [] {};
  auto const nothing = [](ui::TForm_Tabletten&) {};
  std::vector<int> const all = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  std::vector<Case> const cases = {
      {"the first start without a file", none, nothing, all},
      {"a file that cannot be read", [this] { ASSERT_EQ(::mkdir(box.path("Tabletten.ini").c_str(), 0755), 0); },
       nothing, all},
      {"a file with empty rows", filled, nothing, {4, 7, 8, 9, 10}},
      {"a row typed on the first start and moved down",
       none,
       [](ui::TForm_Tabletten& w) {
         w.row(1).Edit_M.set_text("Neu");
         w.row(1).ListBox_M.select(3);
         w.row(1).Edit_Vorrat.set_text("10");
         w.row(1).Edit_M.set_focus();
         w.Button_runter.click();
       },
       {1, 3, 4, 5, 6, 7, 8, 9, 10}},
      {"a row moved down over an empty one",
       filled,
       [](ui::TForm_Tabletten& w) {
         w.row(3).Edit_M.set_focus();
         w.Button_runter.click();
       },
       {3, 7, 8, 9, 10}},
      {"a name cleared",
       filled,
       [](ui::TForm_Tabletten& w) {
         w.Button_Bearbeiten.click();
         w.row(1).Edit_M.set_text("");
       },
       {1, 4, 7, 8, 9, 10}},
      {"a save that leaves a row out",
       filled,
       [](ui::TForm_Tabletten& w) {
         w.Button_Bearbeiten.click();
         w.row(6).Edit_M.set_text("");
         w.row(6).ListBox_M.select(0);
         w.row(6).Edit_Vorrat.set_text("");
         w.Button_Bearbeiten.click();
       },
       {4, 6, 7, 8, 9, 10}},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(box.path("Tabletten.ini"));
    c.file();
    auto& w = open();
    c.then(w);
    for (int n = 1; n <= 10; ++n) {
      SCOPED_TRACE("row " + std::to_string(n));
      widgets::Shape const& lamp = w.row(n).Shape;
      if (std::find(c.empty.begin(), c.empty.end(), n) == c.empty.end()) {
        EXPECT_FALSE(w.row(n).Edit_M.text().empty());
        EXPECT_NE(lamp.brush_color(), clDefault);
        continue;
      }
      EXPECT_EQ(w.row(n).Edit_M.text(), "");
      EXPECT_EQ(lamp.brush_color(), clDefault);
      EXPECT_EQ(lamp.accessible_description(), "leere Zeile");
      EXPECT_EQ(lamp.accessible_name(), "Ampel " + std::to_string(n) + ": leere Zeile");
    }
    TearDown();
    SetUp();
  }
}

TEST_F(OpeningTest, opening_on_a_later_day_carries_stocks_forward) {
  write_supply_file(fixture("filled.ini"));
  auto& w = open();
  EXPECT_TRUE(messages.empty());
  expect_viewing(w);
  EXPECT_EQ(w.Label_Datum.caption(), "14.12.2026");
  EXPECT_EQ(w.Label_Altdatum.caption(), "01.12.2026");
  EXPECT_EQ(w.Label_Tage.caption(), "13");
  EXPECT_EQ(w.DaysPassed(), 13);
  EXPECT_EQ(rows_shown(w), filled_rows());
  EXPECT_EQ(w.SavedValues().at(1, Field::Vorrat), "29");
  // A quarter dose is shown: 13 days is one past a four-day cycle.
  EXPECT_EQ(w.Shape11.brush_color(), clRed);
  EXPECT_EQ(w.Label_Speichermitteilung.caption(), "(optimaler Zeitpunkt: in 3 Tagen)");
  EXPECT_TRUE(w.Label_Speichermitteilung.visible());
  EXPECT_TRUE(w.Button_Bearbeiten.has_focus());
  EXPECT_EQ(w.row(1).Shape.accessible_description(), "gelb: Vorrat reicht 8 bis 30 Tage");
  EXPECT_EQ(w.row(1).Shape.accessible_name(), "Ampel 1: gelb, Vorrat reicht 8 bis 30 Tage");
  EXPECT_EQ(w.row(1).Shape.accessible_role(), ATK_ROLE_IMAGE);
  EXPECT_EQ(w.row(4).Shape.accessible_description(), "leere Zeile");
  EXPECT_EQ(w.row(4).Shape.accessible_name(), "Ampel 4: leere Zeile");
  EXPECT_EQ(w.Shape11.accessible_description(),
            "rot: heute ist nicht der optimale Zeitpunkt zum Speichern; eine Speicherung behält an jedem Tag die "
            "angebrochene Tablette");
  EXPECT_EQ(w.Shape11.accessible_name(),
            "Speicherampel: rot, heute ist nicht der optimale Zeitpunkt zum Speichern; eine Speicherung behält an "
            "jedem Tag die angebrochene Tablette");
  for (GtkWidget* advice : {w.Shape11.widget(), w.Label_Speichermitteilung.widget()}) {
    handles::GFreePtr<gchar> const tip(gtk_widget_get_tooltip_text(advice));
    ASSERT_NE(tip, nullptr);
    EXPECT_STREQ(tip.get(),
                 "Speichern ist an jedem Tag richtig: eine angebrochene Tablette wird mit ihrem Rest gespeichert. Am "
                 "optimalen Zeitpunkt sind seit der letzten Speicherung nur ganze Tabletten verbraucht.");
  }
  EXPECT_STREQ(atk_object_get_description(gtk_widget_get_accessible(GTK_WIDGET(w.Form.window()))),
               "Programm zum Beobachten des Medikamentenvorrats, Version 1.1 vom 15.10.2025");
  EXPECT_STREQ(gtk_window_get_title(w.Form.window()), "Wie lange komme ich mit meinen Tabletten aus ?");
  // The icon goes to the window manager as the window's property alone: no pixmap is drawn for it.
  handles::GObjectPtr<GdkPixbuf> const icon = net_wm_icon(w.Form.window());
  ASSERT_NE(icon, nullptr) << "no whole _NET_WM_ICON on the window";
  EXPECT_EQ(gdk_pixbuf_get_width(icon.get()), 48);
  EXPECT_EQ(gdk_pixbuf_get_height(icon.get()), 48);
  EXPECT_TRUE(same_pixels(icon.get(), png_image(fixture("tabletten.png")).get()))
      << "the icon is not the PNG the install uses";
  EXPECT_FALSE(hints_name_an_icon_pixmap(w.Form.window()));
}

// A dialog of the window carries the window's icon, as a window manager shows it in the dialog's frame.
TEST_F(OpeningTest, a_dialog_carries_the_windows_icon) {
  write_supply_file(fixture("filled.ini"));
  auto& w = open();
  handles::GObjectPtr<GdkPixbuf> const png = png_image(fixture("tabletten.png"));
  bool icon_checked = false;
  EXPECT_TRUE(use_dialog(
      "PlanBox", [&w] { w.Button_Planen.click(); },
      [&](GtkWidget* dialog) {
        handles::GObjectPtr<GdkPixbuf> const icon = net_wm_icon(GTK_WINDOW(dialog));
        EXPECT_TRUE(same_pixels(icon.get(), png.get())) << "the planning dialog has not the program's icon";
        EXPECT_FALSE(hints_name_an_icon_pixmap(GTK_WINDOW(dialog)));
        icon_checked = true;
      }));
  EXPECT_TRUE(icon_checked);
}

// The file is read before the window is drawn: the first paint already shows its rows.
TEST_F(OpeningTest, the_first_paint_already_shows_the_files_rows) {
  write_supply_file(fixture("filled.ini"));
  struct FirstPaint {
    ui::TForm_Tabletten* window = nullptr;
    std::vector<ShownRow> rows;
    std::string saved_date;
  } first_paint;
  handles::SignalConnection paint_watch;
  before_show = [&](ui::TForm_Tabletten& w) {
    first_paint.window = &w;
    paint_watch = handles::connect_signal(
        w.Form.window(), "expose-event",
        +[](GtkWidget*, GdkEventExpose*, gpointer seen) noexcept -> gboolean {
          auto& paint = *static_cast<FirstPaint*>(seen);
          if (paint.rows.empty()) {
            paint.rows = rows_shown(*paint.window);
            paint.saved_date = paint.window->Label_Altdatum.caption();
          }
          return FALSE;
        },
        &first_paint);
  };
  auto& w = open();
  EXPECT_EQ(first_paint.rows, filled_rows());
  EXPECT_EQ(first_paint.saved_date, "01.12.2026");
  EXPECT_EQ(rows_shown(w), filled_rows());
}

// Each lamp shows its colour where it stands, at the centre of its place on the screen: as the
// window opens, and once a save has a lamp repainted in a new colour.
TEST_F(OpeningTest, each_lamp_shows_its_colour_in_its_place) {
  write_supply_file(fixture("filled.ini"));
  auto& w = open();
  // Away from the window, so no tooltip covers a lamp.
  testing_support::PointerKept const pointer;
  testing_support::move_pointer_to(nullptr);
  ASSERT_TRUE(pump_until([] { return !testing_support::tooltip_shown(); }));
  GdkWindow* screen_window = gtk_widget_get_window(GTK_WIDGET(w.Form.window()));
  auto const expect_lamps = [&](std::vector<ShownRow> const& rows) {
    ASSERT_TRUE(testing_support::run_until_at_rest());
    for (int n = 1; n <= 10; ++n) {
      GtkAllocation place{};
      gtk_widget_get_allocation(w.row(n).Shape.widget(), &place);
      handles::GObjectPtr<GdkPixbuf> const pixel(gdk_pixbuf_get_from_drawable(
          nullptr, screen_window, nullptr, place.x + place.width / 2, place.y + place.height / 2, 0, 0, 1, 1));
      ASSERT_NE(pixel, nullptr) << "lamp " << n;
      guchar const* rgb = gdk_pixbuf_read_pixels(pixel.get());
      auto const shown_colour = static_cast<widgets::Color>(rgb[0] | (rgb[1] << 8) | (rgb[2] << 16));
      widgets::Color const brush = rows[static_cast<std::size_t>(n - 1)].lamp;
      EXPECT_EQ(shown_colour, brush == clDefault ? widgets::clWhite : brush) << "lamp " << n;
    }
  };
  std::vector<ShownRow> rows = filled_rows();
  expect_lamps(rows);
  // Row 3's 12 tablets at 2 a day last 6 days (red); 100 last 50 days (green).
  ASSERT_EQ(rows[2].lamp, clRed);
  w.Button_Bearbeiten.click();
  w.row(3).Edit_Vorrat.set_text("100");
  w.Button_Bearbeiten.click();
  rows[2].lamp = clGreen;
  expect_lamps(rows);
}

// The window is painted once when it shows, lists scrolled to their doses included: a list
// painted before the window's own first paint would be painted again.
TEST_F(OpeningTest, each_list_is_painted_once_with_its_dose_in_view) {
  write_supply_file(fixture("filled.ini"));
  std::array<int, 10> paints{};
  std::vector<handles::SignalConnection> paint_watches;
  before_show = [&](ui::TForm_Tabletten& w) {
    for (int n = 1; n <= 10; ++n) {
      paint_watches.push_back(handles::connect_signal(
          w.row(n).ListBox_M.widget(), "expose-event",
          +[](GtkWidget*, GdkEventExpose*, gpointer count) noexcept -> gboolean {
            ++*static_cast<int*>(count);
            return FALSE;
          },
          &paints[static_cast<std::size_t>(n - 1)]));
    }
  };
  auto& w = open();
  ASSERT_TRUE(testing_support::run_until_at_rest());
  for (int n = 1; n <= 10; ++n) {
    EXPECT_EQ(paints[static_cast<std::size_t>(n - 1)], 1) << "list " << n;
    // The list is one entry high: the entry in its middle is the one in view.
    GtkTreeView* view = GTK_TREE_VIEW(w.row(n).ListBox_M.widget());
    GdkRectangle shown_area{};
    gtk_tree_view_get_visible_rect(view, &shown_area);
    GtkTreePath* raw_path = nullptr;
    ASSERT_TRUE(gtk_tree_view_get_path_at_pos(view, 1, shown_area.height / 2, &raw_path, nullptr, nullptr, nullptr))
        << "list " << n;
    widgets::TreePathPtr const path(raw_path);
    EXPECT_EQ(gtk_tree_path_get_indices(path.get())[0], w.row(n).ListBox_M.selected_index()) << "list " << n;
  }
}

// A file that exists but cannot be opened or read is reported with its reason, not as missing,
// and is never replaced; the window keeps running, and once the file can be read the next
// activation opens it as usual.
TEST_F(OpeningTest, a_file_that_cannot_be_read_is_reported_never_overwritten_and_read_once_it_can_be) {
  struct Case {
    char const* what;
    std::function<void()> make;
    std::string reason;
    std::function<void()> expect_unchanged;
    std::function<void()> make_readable;
  };
  std::string const path = box.path("Tabletten.ini");
  auto const write_filled = [&] { write_supply_file(fixture("filled.ini")); };
  std::vector<Case> const cases = {
      {"a link to itself", [&] { ASSERT_EQ(::symlink("Tabletten.ini", path.c_str()), 0); },
       "Zu viele Ebenen aus symbolischen Links", [&] { EXPECT_TRUE(std::filesystem::is_symlink(path)); },
       [&] {
         std::filesystem::remove(path);
         write_filled();
       }},
      {"no read permission",
       [&] {
         write_filled();
         ::chmod(path.c_str(), 0);
       },
       "Keine Berechtigung",
       [&] {
         ::chmod(path.c_str(), 0644);
         EXPECT_EQ(supply_file(), fixture("filled.ini"));
       },
       [&] { ::chmod(path.c_str(), 0644); }},
      {"a directory in its place", [&] { ASSERT_EQ(::mkdir(path.c_str(), 0755), 0); }, "Ist ein Verzeichnis",
       [&] { EXPECT_TRUE(std::filesystem::is_directory(path)); },
       [&] {
         ASSERT_EQ(::rmdir(path.c_str()), 0);
         write_filled();
       }},
  };
  auto const open_unreadable = [&](Case const& c) -> ui::TForm_Tabletten& {
    std::filesystem::remove(path);
    messages.clear();
    c.make();
    auto& w = open();
    EXPECT_EQ(
        messages,
        (std::vector<Message>{{"Fehler", "Tabletten.ini kann nicht gelesen werden:\n" + path + ": " + c.reason}}));
    expect_viewing(w);
    EXPECT_EQ(w.Label_Datum.caption(), "14.12.2026");
    EXPECT_EQ(w.Label_Altdatum.caption(), "noch keines");
    return w;
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    {
      SCOPED_TRACE("a save");
      auto& w = open_unreadable(c);
      w.Button_Bearbeiten.click();
      w.row(1).Edit_M.set_text("Neu");
      w.row(1).ListBox_M.select(3);
      w.row(1).Edit_Vorrat.set_text("5");
      w.Button_Bearbeiten.click();
      EXPECT_TRUE(questions.empty()) << "a file that cannot be read is never offered for overwriting";
      ASSERT_EQ(messages.size(), 2U);
      EXPECT_EQ(messages[1].text, "Tabletten.ini kann nicht gespeichert werden:\n" + path + ": " + c.reason);
      expect_editing(w);
      c.expect_unchanged();
    }
    {
      SCOPED_TRACE("readable again");
      auto& w = open_unreadable(c);
      c.make_readable();
      switch_away_and_back();
      EXPECT_EQ(messages.size(), 1U);
      EXPECT_EQ(w.row(1).Edit_Vorrat.text(), "29");
      w.Button_Bearbeiten.click();
      w.Button_Bearbeiten.click();
      expect_viewing(w);
      EXPECT_EQ(messages.size(), 1U);
    }
  }
}

// Text from a file saved by a Windows-1252 editor is shown, and saved back as UTF-8.
TEST_F(OpeningTest, windows_1252_text_is_shown_converted_and_saved_as_utf8) {
  write_supply_file(fixture("windows_1252.ini"));
  auto& w = open();
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(w.row(1).Edit_M.text(), "Müller Tropfen");
  // A dose written by such an editor keeps its meaning and its stock.
  EXPECT_EQ(shown(w, 2), (ShownRow{"Vitamin D", "½ tgl.", "14", "27", "10.01.2027", clYellow}));
  // UTF-8 and Windows-1252 bytes on one line.
  EXPECT_EQ(w.row(3).Edit_M.text(), "Grüne Tropfen für März");
  EXPECT_EQ(w.row(3).ListBox_M.selected_text(), "¼ tgl.");
  w.Button_Bearbeiten.click();
  w.Button_Bearbeiten.click();
  EXPECT_TRUE(messages.empty()) << messages.front();
  EXPECT_EQ(supply_file(),
            "LetztesDatum=14.12.2026\nMedikament1=Müller Tropfen\nEinnahme1=1 tgl.\nVorrat1=17\nVorlauf1=7\n"
            "Medikament2=Vitamin D\nEinnahme2=½ tgl.\nVorrat2=14\nAnbruch2=2\nVorlauf2=7\n"
            "Medikament3=Grüne Tropfen für März\nEinnahme3=¼ tgl.\nVorrat3=5\nAnbruch3=1\nVorlauf3=7\n");
}

// A saved date that cannot be counted from would take decades or a wrong number of days off
// every stock: the stocks are shown as saved, and the user is told once per file.
TEST_F(OpeningTest, an_unusable_saved_date_takes_no_days_off_and_says_so_once) {
  std::string const rows = fixture("filled.ini").substr(std::string_view("LetztesDatum=01.12.2026\n").size());
  std::string const nothing_taken_off =
      "\nEs wurden keine Tage vom Vorrat abgezogen. Bitte die Vorräte prüfen und speichern.";
  struct Case {
    std::string date_line;
    std::string warning;
  };
  std::vector<Case> const cases = {
      {"LetztesDatum=31.11.2026\n",
       "Das Speicherdatum „31.11.2026“ in Tabletten.ini ist kein gültiges Datum." + nothing_taken_off},
      {"LetztesDatum=00.00.0000\n",
       "Das Speicherdatum „00.00.0000“ in Tabletten.ini ist kein gültiges Datum." + nothing_taken_off},
      {"LetztesDatum=\n", "Tabletten.ini enthält kein Speicherdatum." + nothing_taken_off},
      {"", "Tabletten.ini enthält kein Speicherdatum." + nothing_taken_off},
      {"LetztesDatum=20.12.2026\n",
       "Das Speicherdatum „20.12.2026“ in Tabletten.ini liegt nach dem heutigen Datum." + nothing_taken_off},
      {"LetztesDatum=15.12.2026\n",
       "Das Speicherdatum „15.12.2026“ in Tabletten.ini liegt nach dem heutigen Datum." + nothing_taken_off},
  };
  for (auto const& [date_line, warning] : cases) {
    SCOPED_TRACE(date_line);
    messages.clear();
    write_supply_file(date_line + rows);
    auto& w = open();
    ASSERT_EQ(messages.size(), 1U);
    EXPECT_EQ(messages[0], (Message{"Fehler", warning}));
    expect_viewing(w);
    EXPECT_EQ(w.DaysPassed(), 0);
    EXPECT_EQ(w.Label_Tage.caption(), "0");
    EXPECT_EQ(shown(w, 1), (ShownRow{"Blutdruck 5 mg", "1 tgl.", "42", "42", "25.01.2027", clGreen}));
    EXPECT_EQ(shown(w, 3), (ShownRow{"Schmerzmittel", "2 tgl.", "40", "20", "03.01.2027", clYellow}));

    switch_away_and_back();
    EXPECT_EQ(messages.size(), 1U) << "the same file warns once";
    EXPECT_EQ(w.row(1).Edit_Vorrat.text(), "42");

    w.Button_Bearbeiten.click();
    w.Button_Bearbeiten.click();
    EXPECT_TRUE(
        supply_file().starts_with("LetztesDatum=14.12.2026\nMedikament1=Blutdruck 5 mg\nEinnahme1=1 tgl.\n"
                                  "Vorrat1=42\nVorlauf1=7\n"))
        << supply_file();
  }
}

// With no medication nothing is taken off, so an unusable date has nothing to warn of; the days
// are counted from the zero date, 30.12.1899.
TEST_F(OpeningTest, a_file_without_medications_keeps_its_date_arithmetic_and_warns_of_nothing) {
  write_supply_file("LetztesDatum=31.11.2026\n");
  auto& w = open();
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(w.DaysPassed(), 46370);
}

// A dose written into the file by hand that means a list entry opens as that entry: the list
// shows it without starting to edit, the stock is lowered by it, and a save writes the entry.
TEST_F(OpeningTest, a_hand_written_dose_opens_as_the_list_entry_it_means) {
  std::string file = fixture("filled.ini");
  for (auto const& [entry, hand_written] :
       {std::pair<std::string, std::string>{"Einnahme1=1 tgl.\n", "Einnahme1=1 Tgl \n"},
        {"Einnahme2=½ tgl.\n", "Einnahme2=\t1/2 TGL\n"},
        {"Einnahme5=¼ tgl.\n", "Einnahme5=¼ tgl\n"}}) {
    std::size_t const at = file.find(entry);
    ASSERT_NE(at, std::string::npos) << entry;
    file.replace(at, entry.size(), hand_written);
  }
  write_supply_file(file);
  auto& w = open();
  EXPECT_TRUE(messages.empty());
  expect_viewing(w);
  EXPECT_EQ(shown(w, 1), filled_row(1));
  EXPECT_EQ(shown(w, 2), filled_row(2));
  EXPECT_EQ(shown(w, 5), filled_row(5));
  EXPECT_EQ(w.SavedValues().at(1, Field::Einnahme), "1 tgl.");

  w.Button_Bearbeiten.click();
  w.Button_Bearbeiten.click();
  expect_viewing(w);
  EXPECT_TRUE(messages.empty());
  EXPECT_TRUE(questions.empty());
  EXPECT_EQ(supply_file(),
            "LetztesDatum=14.12.2026\n"
            "Medikament1=Blutdruck 5 mg\nEinnahme1=1 tgl.\nVorrat1=29\nVorlauf1=7\n"
            "Medikament2=Vitamin D\nEinnahme2=½ tgl.\nVorrat2=9\nAnbruch2=2\nVorlauf2=7\n"
            "Medikament3=Schmerzmittel\nEinnahme3=2 tgl.\nVorrat3=14\nVorlauf3=7\n"
            "Medikament5=Magnesium\nEinnahme5=¼ tgl.\nVorrat5=7\nAnbruch5=1\nVorlauf5=7\n"
            "Medikament6=Schilddrüse 50 µg\nEinnahme6=1 tgl.\nVorrat6=87\nVorlauf6=7\n");
}

// A dose the window cannot read says nothing about what was taken: the stock stays as the file
// has it, through every opening, until a dose is chosen and saved with it.
TEST_F(OpeningTest, a_row_without_a_readable_dose_keeps_its_stock_through_openings_and_a_refused_save) {
  std::string const content =
      "LetztesDatum=01.12.2026\n"
      "Medikament1=Herzmittel\nEinnahme1=5 tgl.\nVorrat1=030\nVorlauf1=7\n"
      "Medikament2=Eisen\nEinnahme2=1 tgl.\nVorrat2=40\nVorlauf2=7\n";
  write_supply_file(content);
  auto& w = open();
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(w.Label_Tage.caption(), "13");
  EXPECT_EQ(shown(w, 1), (ShownRow{"Herzmittel", "wählen", "030", "0", "14.12.2026", clRed}));
  EXPECT_EQ(w.SavedValues().at(1, Field::Vorrat), "030");
  EXPECT_EQ(shown(w, 2), (ShownRow{"Eisen", "1 tgl.", "27", "27", "10.01.2027", clYellow}));

  today += 1.0;
  switch_away_and_back();
  EXPECT_EQ(w.Label_Tage.caption(), "14");
  EXPECT_EQ(shown(w, 1), (ShownRow{"Herzmittel", "wählen", "030", "0", "15.12.2026", clRed}));
  EXPECT_EQ(w.SavedValues().at(1, Field::Vorrat), "030");
  EXPECT_EQ(w.row(2).Edit_Vorrat.text(), "26");

  w.Button_Bearbeiten.click();
  w.Button_Bearbeiten.click();
  ASSERT_EQ(messages.size(), 1U);
  EXPECT_EQ(messages[0], (Message{"Fehler", "Keine Dosis für Herzmittel gewählt\r\n"}));
  expect_editing(w);
  EXPECT_EQ(w.row(1).Edit_Vorrat.text(), "030");
  EXPECT_EQ(supply_file(), content);

  w.row(1).ListBox_M.select(3);
  w.Button_Bearbeiten.click();
  EXPECT_EQ(messages.size(), 1U);
  expect_viewing(w);
  EXPECT_NE(supply_file().find("Medikament1=Herzmittel\nEinnahme1=1 tgl.\nVorrat1=030\nVorlauf1=7\n"),
            std::string::npos)
      << supply_file();
  EXPECT_EQ(shown(w, 1), (ShownRow{"Herzmittel", "1 tgl.", "30", "30", "14.01.2027", clYellow}));
}

}  // namespace
}  // namespace window_testing
