#include <atk/atk.h>
#include <gdk/gdkkeysyms.h>
#include <gtk/gtk.h>

#include <array>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "widgets/GtkPtr.h"
#include "window/UserActions.h"
#include "window/WindowFixture.h"

namespace window_testing {
namespace {

// The doses a list offers, by entry.
std::vector<std::string> const doses = {"wählen",      "¼ tgl.",   "½ tgl.",    "1 tgl.",        "2 tgl.",
                                        "3 tgl.",      "1½ tgl.",  "4 tgl.",    "1 alle 2 Tage", "1 alle 3 Tage",
                                        "1 wöchentl.", "pausiert", "bei Bedarf"};
constexpr int kLast = 12;  // "bei Bedarf"

std::string dose(int entry) { return entry >= 0 ? doses.at(static_cast<std::size_t>(entry)) : "(keine)"; }

// Metformin in row 2, taken once a day, saved today.
std::string supply_with_dose(std::string const& einnahme) {
  return "LetztesDatum=14.12.2026\nMedikament2=Metformin\nEinnahme2=" + einnahme + "\nVorrat2=60\nVorlauf2=7\n";
}

using widgets::GObjectPtr;
using widgets::TreePathPtr;

// A dose list as a user reaches it: the list, its scroll bar and the window around them.
struct DoseList {
  widgets::ListBox& list;
  GtkWidget* window;

  [[nodiscard]] GtkTreeView* view() const { return GTK_TREE_VIEW(list.widget()); }
  [[nodiscard]] GtkWidget* bar() const {
    return gtk_scrolled_window_get_vscrollbar(GTK_SCROLLED_WINDOW(list.tab_stop()));
  }
};

// The window a scroll bar takes the pointer's events in: one of its own, over its place.
GdkWindow* input_window_of(GtkWidget* bar) {
  for (GList* child = gdk_window_peek_children(gtk_widget_get_window(bar)); child != nullptr; child = child->next) {
    gpointer owner = nullptr;
    gdk_window_get_user_data(GDK_WINDOW(child->data), &owner);
    if (owner == bar) return GDK_WINDOW(child->data);
  }
  return nullptr;
}

// Presses and releases the mouse's first button at (x, y) of the bar, as a click does.
void click_bar_at(GtkWidget* bar, int x, int y) {
  GdkWindow* target = input_window_of(bar);
  ASSERT_NE(target, nullptr) << "the scroll bar has no window for the pointer";
  for (GdkEventType const type : {GDK_BUTTON_PRESS, GDK_BUTTON_RELEASE}) {
    GdkEvent* event = gdk_event_new(type);
    event->button.window = GDK_WINDOW(g_object_ref(target));
    event->button.send_event = TRUE;
    event->button.time = GDK_CURRENT_TIME;
    event->button.x = x;
    event->button.y = y;
    event->button.button = 1;
    event->button.device = gdk_display_get_core_pointer(gdk_display_get_default());
    gtk_main_do_event(event);
    gdk_event_free(event);
  }
}

// The arrows lie at the bar's ends; the list is so low that they share its height, halves each.
void click_down_arrow(DoseList const& dose_list) {
  GtkAllocation place;
  gtk_widget_get_allocation(dose_list.bar(), &place);
  click_bar_at(dose_list.bar(), place.width / 2, place.height * 3 / 4);
}

void click_up_arrow(DoseList const& dose_list) {
  GtkAllocation place;
  gtk_widget_get_allocation(dose_list.bar(), &place);
  click_bar_at(dose_list.bar(), place.width / 2, place.height / 4);
}

// One notch of the mouse wheel over the list's entry.
void turn_wheel(DoseList const& dose_list, GdkScrollDirection direction) {
  GdkEvent* event = gdk_event_new(GDK_SCROLL);
  event->scroll.window = GDK_WINDOW(g_object_ref(gtk_tree_view_get_bin_window(dose_list.view())));
  event->scroll.send_event = TRUE;
  event->scroll.time = GDK_CURRENT_TIME;
  event->scroll.x = 10;
  event->scroll.y = 5;
  event->scroll.direction = direction;
  event->scroll.device = gdk_display_get_core_pointer(gdk_display_get_default());
  gtk_main_do_event(event);
  gdk_event_free(event);
}

// The list is too low for the bar to leave its slider and trough any room for the pointer: a
// drag and a click on the trough reach the bar as GTK's range turns them into moves, a drag as
// the position the slider is pulled to, a click on the trough as a page towards the click.
void move_through_the_bar(DoseList const& dose_list, GtkScrollType scroll, double value) {
  gboolean handled = FALSE;
  g_signal_emit_by_name(dose_list.bar(), "change-value", scroll, value, &handled);
}

GtkAdjustment* scrolling(DoseList const& dose_list) { return gtk_tree_view_get_vadjustment(dose_list.view()); }

// Where the bar's slider is pulled: the entry in view moved down by `entries` entries' heights.
void drag_slider_by(DoseList const& dose_list, double entries) {
  TreePathPtr const first(gtk_tree_path_new_from_indices(0, -1));
  GdkRectangle row{};
  gtk_tree_view_get_background_area(dose_list.view(), first.get(), nullptr, &row);
  double const value = gtk_adjustment_get_value(scrolling(dose_list)) + entries * row.height;
  move_through_the_bar(dose_list, GTK_SCROLL_JUMP, value);
}

// A click on the trough pages towards the click.
void click_trough(DoseList const& dose_list, GtkScrollType page) {
  GtkAdjustment* view_scrolling = scrolling(dose_list);
  double const by = gtk_adjustment_get_page_increment(view_scrolling);
  double const value = gtk_adjustment_get_value(view_scrolling) + (page == GTK_SCROLL_PAGE_FORWARD ? by : -by);
  move_through_the_bar(dose_list, page, value);
}

void press_in_list(DoseList const& dose_list, guint key) {
  dose_list.list.set_focus();
  press_key(dose_list.window, key);
}

// The entry whose row covers the view's line at `y`, or -1.
int entry_at_line(GtkTreeView* view, int y) {
  GtkTreePath* raw = nullptr;
  if (gtk_tree_view_get_path_at_pos(view, 1, y, &raw, nullptr, nullptr, nullptr) == FALSE) return -1;
  TreePathPtr const path(raw);
  return gtk_tree_path_get_indices(path.get())[0];
}

// The list shows its selected entry, `expected`, and nothing else: the entry's row begins at the
// view's top (the scrolling stands at the row's top) and reaches past its bottom, its text fits
// the view, and a screen reader is told the entry in view is the one selected.
void expect_shows_selected_whole(DoseList const& dose_list, int expected) {
  widgets::ListBox const& list = dose_list.list;
  EXPECT_EQ(list.selected_index(), expected) << "selected: " << list.selected_text();
  int const selected = list.selected_index();
  ASSERT_GE(selected, 0);
  GtkTreeView* view = dose_list.view();
  TreePathPtr const path(gtk_tree_path_new_from_indices(selected, -1));
  GdkRectangle row{};
  GdkRectangle text{};
  GdkRectangle shown_area{};
  gtk_tree_view_get_background_area(view, path.get(), nullptr, &row);
  gtk_tree_view_get_cell_area(view, path.get(), nullptr, &text);
  gtk_tree_view_get_visible_rect(view, &shown_area);
  ASSERT_GT(row.height, 0) << "the list's rows were never measured";
  // In the view's own coordinates: 0 is the top of what shows.
  EXPECT_EQ(row.y, 0) << "the selected entry begins " << row.y << " pixels below the view's top";
  EXPECT_EQ(gtk_adjustment_get_value(scrolling(dose_list)), shown_area.y + row.y);
  EXPECT_GE(row.y + row.height, shown_area.height) << "another entry shows below the selected one";
  EXPECT_GE(text.y, 0);
  EXPECT_LE(text.y + text.height, shown_area.height) << "the entry's text is cut at the bottom";
  int const in_view = entry_at_line(view, shown_area.height / 2);
  EXPECT_EQ(in_view, selected) << "in view: " << dose(in_view);

  AtkObject* accessible = gtk_widget_get_accessible(GTK_WIDGET(view));
  ASSERT_TRUE(ATK_IS_SELECTION(accessible)) << "no accessibility module: a reader could not tell the selection";
  EXPECT_EQ(atk_selection_get_selection_count(ATK_SELECTION(accessible)), 1);
  GObjectPtr<AtkObject> const chosen(atk_selection_ref_selection(ATK_SELECTION(accessible), 0));
  ASSERT_NE(chosen, nullptr);
  char const* name = atk_object_get_name(chosen.get());
  EXPECT_EQ(std::string(name != nullptr ? name : ""), dose(in_view)) << "a reader hears another entry than shows";
}

// Scroll actions on the dose lists, with a screen reader's view of them.
class DoseListTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    // GTK tells a reader what a list has selected through its accessibility module, which a
    // desktop session loads; once loaded it stays for the rest of the process.
    static bool const accessibility_loaded = [] {
      g_object_set(gtk_settings_get_default(), "gtk-modules", "gail", nullptr);
      return true;
    }();
    ASSERT_TRUE(accessibility_loaded);
  }

  DoseList dose_list(ui::TForm_Tabletten& w, int n) { return {w.row(n).ListBox_M, GTK_WIDGET(w.Form.window())}; }
};

// A way of scrolling row 2's list, done `after.size()` times from the saved dose "1 tgl.", and
// the entry selected and shown after each time.
struct Way {
  std::string name;
  std::function<void(DoseList const&)> scroll;
  std::vector<int> after;
};

std::ostream& operator<<(std::ostream& out, Way const& way) { return out << way.name; }

constexpr int kSaved = 3;  // "1 tgl."

class DoseListScrollTest : public DoseListTest, public testing::WithParamInterface<Way> {};

// Each way of scrolling selects whole entries, one after another, and shows the one selected;
// the first new dose starts editing, and Speichern writes the dose in view.
TEST_P(DoseListScrollTest, shows_the_selected_dose_whole_and_saves_it) {
  Way const& way = GetParam();
  write_supply_file(supply_with_dose(dose(kSaved)));
  auto& w = open();
  DoseList const list = dose_list(w, 2);
  expect_shows_selected_whole(list, kSaved);
  for (std::size_t time = 0; time < way.after.size(); ++time) {
    SCOPED_TRACE("after " + std::to_string(time + 1) + " of " + std::to_string(way.after.size()));
    way.scroll(list);
    expect_shows_selected_whole(list, way.after[time]);
  }
  int const shown_last = way.after.back();
  if (shown_last == kSaved) {
    expect_viewing(w);
    EXPECT_EQ(supply_file(), supply_with_dose(dose(kSaved)));
    return;
  }
  expect_editing(w);
  w.Button_Bearbeiten.click();
  EXPECT_TRUE(messages.empty()) << messages.front();
  expect_viewing(w);
  EXPECT_EQ(supply_file(), supply_with_dose(dose(shown_last)));
  expect_shows_selected_whole(list, shown_last);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, DoseListScrollTest,
    testing::Values(
        Way{"down_arrow", click_down_arrow, {4}}, Way{"up_arrow", click_up_arrow, {2}},
        // Eleven clicks on ▼ go to the last dose and stay there.
        Way{"down_arrow_eleven_times", click_down_arrow, {4, 5, 6, 7, 8, 9, 10, 11, 12, 12, 12}},
        Way{"up_arrow_twice", click_up_arrow, {2, 1}},
        Way{"wheel_down", [](DoseList const& l) { turn_wheel(l, GDK_SCROLL_DOWN); }, {4}},
        Way{"wheel_up", [](DoseList const& l) { turn_wheel(l, GDK_SCROLL_UP); }, {2}},
        Way{"wheel_down_three_times", [](DoseList const& l) { turn_wheel(l, GDK_SCROLL_DOWN); }, {4, 5, 6}},
        Way{"slider_dragged_down_one_and_a_half_entries", [](DoseList const& l) { drag_slider_by(l, 1.4); }, {4}},
        Way{"slider_dragged_up_two_entries", [](DoseList const& l) { drag_slider_by(l, -2.1); }, {1}},
        Way{"slider_dragged_a_third_of_an_entry", [](DoseList const& l) { drag_slider_by(l, 0.3); }, {kSaved}},
        Way{"slider_dragged_beyond_the_end", [](DoseList const& l) { drag_slider_by(l, 14.0); }, {kLast}},
        Way{"trough_clicked_below_the_slider",
            [](DoseList const& l) { click_trough(l, GTK_SCROLL_PAGE_FORWARD); },
            {4}},
        Way{"trough_clicked_above_the_slider",
            [](DoseList const& l) { click_trough(l, GTK_SCROLL_PAGE_BACKWARD); },
            {2}},
        Way{"down_key", [](DoseList const& l) { press_in_list(l, GDK_Down); }, {4}},
        Way{"up_key", [](DoseList const& l) { press_in_list(l, GDK_Up); }, {2}}),
    [](testing::TestParamInfo<Way> const& way) { return way.param.name; });

// At the first and the last dose, a further step that way changes nothing and scrolls nothing.
TEST_F(DoseListTest, a_step_beyond_the_first_or_last_dose_changes_nothing) {
  write_supply_file(supply_with_dose(dose(kLast)));
  auto& w = open();
  struct Case {
    std::string what;
    int row;  // row 2 holds the last dose, the empty row 4 the first entry, "wählen"
    std::function<void(DoseList const&)> scroll;
  };
  std::vector<Case> const cases = {
      {"▼", 2, click_down_arrow},
      {"wheel down", 2, [](DoseList const& l) { turn_wheel(l, GDK_SCROLL_DOWN); }},
      {"trough below", 2, [](DoseList const& l) { click_trough(l, GTK_SCROLL_PAGE_FORWARD); }},
      {"Down", 2, [](DoseList const& l) { press_in_list(l, GDK_Down); }},
      {"▲", 4, click_up_arrow},
      {"wheel up", 4, [](DoseList const& l) { turn_wheel(l, GDK_SCROLL_UP); }},
      {"trough above", 4, [](DoseList const& l) { click_trough(l, GTK_SCROLL_PAGE_BACKWARD); }},
      {"Up", 4, [](DoseList const& l) { press_in_list(l, GDK_Up); }},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    DoseList const list = dose_list(w, c.row);
    int const end = c.row == 2 ? kLast : 0;
    expect_shows_selected_whole(list, end);
    c.scroll(list);
    expect_shows_selected_whole(list, end);
    expect_viewing(w);
  }
  EXPECT_EQ(supply_file(), supply_with_dose(dose(kLast)));
}

// A list reached by Tab moves from its selected entry at the first arrow key, or, where none is
// selected yet (the rows of a first start), from the entry it shows: "wählen".
TEST_F(DoseListTest, the_first_key_after_tab_moves_from_the_selected_entry) {
  struct Case {
    std::string what;
    bool with_file;  // Metformin at "½ tgl." in row 2; without, the first start's empty rows
    guint key;
    std::vector<int> after;
  };
  std::vector<Case> const cases = {
      {"Down, first start", false, GDK_Down, {1, 2, 3}},
      {"Down", true, GDK_Down, {3, 4, 5}},
      {"Up", true, GDK_Up, {1, 0}},
      {"keypad Down, first start", false, GDK_KP_Down, {1}},
      {"Page Down, first start", false, GDK_Page_Down, {1, 2}},
      {"Page Up", true, GDK_Page_Up, {1}},
      {"End, first start", false, GDK_End, {kLast}},
      {"Home", true, GDK_Home, {0}},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(box.path("Tabletten.ini"));
    if (c.with_file) write_supply_file(supply_with_dose(dose(2)));
    auto& w = open();
    DoseList const list = dose_list(w, 2);
    w.row(2).Edit_M.set_focus();
    press_key(list.window, GDK_Tab);
    ASSERT_TRUE(list.list.has_focus());
    for (std::size_t time = 0; time < c.after.size(); ++time) {
      SCOPED_TRACE("after " + std::to_string(time + 1) + " of " + std::to_string(c.after.size()));
      press_key(list.window, c.key);
      expect_shows_selected_whole(list, c.after[time]);
    }
    TearDown();
    SetUp();
  }
}

// The screen's scale grows the list's view and its entries alike: at every scale the list shows
// one whole entry and nothing of the next, from the first entry to the last.
TEST_F(DoseListTest, at_every_scale_the_list_shows_one_whole_entry) {
  write_supply_file(supply_with_dose(dose(kSaved)));
  for (double const scale : {1.0, 1.25, 1.5, 2.0}) {
    SCOPED_TRACE("at " + std::to_string(scale) + " times 96 DPI");
    auto& w = open(scale, Wait::LaidOut);
    DoseList const list = dose_list(w, 2);
    expect_shows_selected_whole(list, kSaved);
    for (int const entry : {4, 5}) {
      click_down_arrow(list);
      expect_shows_selected_whole(list, entry);
    }
    for (int const entry : {4, 3, 2, 1, 0}) {
      click_up_arrow(list);
      expect_shows_selected_whole(list, entry);
    }
  }
}

// Every entry shows its text whole within the list's fixed width, the longest ones set smaller,
// and the list keeps its place and size whichever entry it shows.
TEST_F(DoseListTest, every_entry_shows_its_text_whole_within_the_list) {
  write_supply_file(supply_with_dose(dose(kSaved)));
  for (double const scale : {1.0, 1.5}) {
    SCOPED_TRACE("at " + std::to_string(scale) + " times 96 DPI");
    auto& w = open(scale, Wait::LaidOut);
    DoseList const list = dose_list(w, 2);
    GtkAllocation const place_before = [&] {
      GtkAllocation place;
      gtk_widget_get_allocation(list.list.tab_stop(), &place);
      return place;
    }();
    GtkAllocation view_place;
    gtk_widget_get_allocation(GTK_WIDGET(list.view()), &view_place);
    GtkTreeViewColumn* column = gtk_tree_view_get_column(list.view(), 0);
    GList* renderers = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(column));
    ASSERT_NE(renderers, nullptr);
    auto* renderer = GTK_CELL_RENDERER(renderers->data);
    g_list_free(renderers);
    GtkTreeModel* model = gtk_tree_view_get_model(list.view());
    for (int entry = 0; entry < static_cast<int>(doses.size()); ++entry) {
      SCOPED_TRACE(dose(entry));
      w.row(2).ListBox_M.select(entry);
      GtkTreeIter row;
      ASSERT_TRUE(gtk_tree_model_iter_nth_child(model, &row, nullptr, entry));
      gtk_tree_view_column_cell_set_cell_data(column, model, &row, FALSE, FALSE);
      gint width = 0;
      gtk_cell_renderer_get_size(renderer, GTK_WIDGET(list.view()), nullptr, nullptr, nullptr, &width, nullptr);
      EXPECT_LE(width, view_place.width) << "the entry's text reaches past the list";
      expect_shows_selected_whole(list, entry);
      GtkAllocation place;
      gtk_widget_get_allocation(list.list.tab_stop(), &place);
      EXPECT_EQ((std::array{place.x, place.y, place.width, place.height}),
                (std::array{place_before.x, place_before.y, place_before.width, place_before.height}));
    }
    // The short entries keep the list's font as it is.
    w.row(2).ListBox_M.select(kSaved);
    GtkTreeIter row;
    ASSERT_TRUE(gtk_tree_model_iter_nth_child(model, &row, nullptr, kSaved));
    gtk_tree_view_column_cell_set_cell_data(column, model, &row, FALSE, FALSE);
    gdouble shown_scale = 0;
    g_object_get(renderer, "scale", &shown_scale, nullptr);
    EXPECT_EQ(shown_scale, 1.0);
  }
}

}  // namespace
}  // namespace window_testing
