#include <gdk/gdkkeysyms.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "handles/GLibPtr.h"
#include "window/UserActions.h"
#include "window/WindowFixture.h"

namespace window_testing {
namespace {

// The window laid out at a screen scale (96 DPI gives 1, 192 DPI gives 2), showing the filled file.
class LayoutTest : public WindowTest, public testing::WithParamInterface<double> {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    write_supply_file(fixture("filled.ini"));
    window_ = &open(GetParam(), Wait::LaidOut);
  }

  ui::TForm_Tabletten& w() { return *window_; }
  GtkWidget* window() { return GTK_WIDGET(window_->Form.window()); }
  // A length of the layout at 96 DPI, at the scale under test.
  [[nodiscard]] int s(int length) const { return static_cast<int>(length * GetParam()); }

 private:
  ui::TForm_Tabletten* window_ = nullptr;
};

TEST_P(LayoutTest, every_control_lies_in_its_layout_box) {
  struct Case {
    char const* name;
    Box at_96;
  };
  std::vector<Case> const cases = {
      {"Edit_M5", {16, 208, 264, 26}},        {"Edit_Vorrat1", {405, 78, 72, 26}},
      {"Button_Ende", {565, 472, 131, 25}},   {"Shape10", {685, 367, 33, 25}},
      {"Panel_Speichern", {8, 461, 144, 42}}, {"Button_Bearbeiten", {16, 469, 131, 25}},
      {"Button_hoch", {193, 438, 75, 28}},    {"Button_runter", {193, 469, 75, 28}},
      {"Shape11", {64, 432, 33, 25}},         {"Panel_HochRunter", {186, 435, 90, 68}},
  };
  GtkAllocation client;
  gtk_widget_get_allocation(gtk_bin_get_child(GTK_BIN(window())), &client);
  EXPECT_EQ(client.width, s(737));
  EXPECT_EQ(client.height, s(507));
  EXPECT_FALSE(gtk_window_get_resizable(GTK_WINDOW(window())));
  for (auto const& [name, at_96] : cases) {
    GtkWidget* widget = find_widget(window(), name);
    ASSERT_NE(widget, nullptr) << name;
    // A button that lies over a panel has a window of its own around it.
    if (GTK_IS_EVENT_BOX(gtk_widget_get_parent(widget)) && GTK_IS_BUTTON(widget))
      widget = gtk_widget_get_parent(widget);
    EXPECT_EQ(box_in_window(widget, window()), (Box{s(at_96.left), s(at_96.top), s(at_96.width), s(at_96.height)}))
        << name;
  }
  GtkWidget* label = find_widget(window(), "Label_Datum3");
  ASSERT_NE(label, nullptr);
  Box const frame = box_in_window(gtk_widget_get_parent(label), window());
  EXPECT_EQ(frame, (Box{s(589), s(149), s(80), s(18)}));
  Box const text = box_in_window(label, window());
  EXPECT_EQ(text.left + text.width, frame.left + frame.width) << "right-aligned";
  // Self-sizing texts must not run into their neighbours.
  Box const hint = box_in_window(find_widget(window(), "Label_Mitteilung"), window());
  Box const advice = box_in_window(find_widget(window(), "Label_Speichermitteilung"), window());
  EXPECT_LE(hint.left + hint.width, advice.left) << hint.width;
  int x = 0;
  int y = 0;
  gtk_window_get_position(GTK_WINDOW(window()), &x, &y);
  // At its stored place where it fits the screen, else moved in by the least distance.
  GdkScreen* screen = gtk_widget_get_screen(window());
  EXPECT_EQ(x, std::min(s(350), gdk_screen_get_width(screen) - s(737)));
  EXPECT_EQ(y, std::min(s(250), gdk_screen_get_height(screen) - s(507)));
}

// A self-sizing text may come out wider on the screen than its layout width; the text after it on
// the same line then moves right by as much, so the gap the layout leaves between the two stays.
// The advice keeps one place in both modes; every other text keeps its layout corner.
TEST_P(LayoutTest, a_text_after_a_wider_text_keeps_its_layout_gap) {
  struct Pair {
    char const* leader;
    int leader_left, leader_width;
    char const* follower;
    int follower_left, top;
  };
  std::vector<Pair> const pairs = {
      {"Label1", 16, 116, "Label_Datum", 138, 8},
      {"Label6", 237, 110, "Label_Altdatum", 350, 8},
      {"Label_Vergangen", 464, 115, "Label_Tage", 584, 8},
      {"Label_Mitteilung", 16, 301, "Label_Speichermitteilung", 328, 408},
  };
  struct Corner {
    char const* name;
    int left, top;
  };
  std::vector<Corner> const kept = {
      {"Label1", 16, 8},   {"Label6", 237, 8},  {"Label_Vergangen", 464, 8}, {"Label_Mitteilung", 16, 408},
      {"Label2", 16, 40},  {"Label3", 288, 40}, {"Label4", 405, 40},         {"Label5", 506, 40},
      {"Label7", 589, 40},
  };
  auto const place = [this](char const* name) { return box_in_window(find_widget(window(), name), window()); };
  GtkWidget* hint = find_widget(window(), "Label_Mitteilung");
  auto const hint_laid_out = [hint] {
    GtkRequisition wanted;
    gtk_widget_size_request(hint, &wanted);
    GtkAllocation given;
    gtk_widget_get_allocation(hint, &given);
    return given.width == wanted.width;
  };
  // Per follower: where it stands and the least left edge that keeps the gap, in each mode.
  std::map<std::string, std::vector<int>> left_in_mode;
  std::map<std::string, int> least_left;
  for (bool const editing : {false, true}) {
    SCOPED_TRACE(editing ? "editing" : "viewing");
    if (editing) w().Button_Bearbeiten.click();
    ASSERT_TRUE(pump_until(hint_laid_out));
    for (auto const& [leader, leader_left, leader_width, follower, follower_left, top] : pairs) {
      Box const leading = place(leader);
      Box const following = place(follower);
      int const gap = s(follower_left - (leader_left + leader_width));
      int const least = std::max(s(follower_left), leading.left + leading.width + gap);
      least_left[follower] = std::max(least_left[follower], least);
      left_in_mode[follower].push_back(following.left);
      EXPECT_EQ(following.top, s(top)) << follower;
    }
    for (auto const& [name, left, top] : kept) {
      Box const at = place(name);
      EXPECT_EQ((std::pair{at.left, at.top}), (std::pair{s(left), s(top)})) << name;
    }
  }
  for (auto const& [follower, lefts] : left_in_mode) {
    EXPECT_EQ(lefts[0], lefts[1]) << follower << " jumps between the modes";
    // The label's own width rounds its text's width to the nearest pixel; the move rounds up.
    EXPECT_GE(lefts[0], least_left[follower]) << follower << " runs into the gap";
    EXPECT_LE(lefts[0], least_left[follower] + 1) << follower << " moved further than the overrun";
  }
}

// WCAG's contrast ratio of two colours.
double contrast(GdkColor const& one, GdkColor const& other) {
  auto const luminance = [](GdkColor const& color) {
    auto const linear = [](guint16 channel) {
      double const c = channel / 65535.0;
      return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(color.red) + 0.7152 * linear(color.green) + 0.0722 * linear(color.blue);
  };
  double const lighter = std::max(luminance(one), luminance(other));
  double const darker = std::min(luminance(one), luminance(other));
  return (lighter + 0.05) / (darker + 0.05);
}

// The chosen dose stays readable whether its list has the focus or not, and the lists' scroll
// arrows grow with the screen's DPI inside the list's layout box.
TEST_P(LayoutTest, dose_lists_show_the_chosen_dose_readably_and_scale_their_arrows) {
  for (auto const& [n, top] : {std::pair{1, 77}, std::pair{10, 368}}) {
    SCOPED_TRACE(n);
    widgets::ListBox const& list = w().row(n).ListBox_M;
    GtkStyle const* style = gtk_widget_get_style(list.widget());
    for (GtkStateType const state : {GTK_STATE_ACTIVE, GTK_STATE_SELECTED}) {
      EXPECT_GE(contrast(style->text[state], style->base[state]), 4.5)
          << (state == GTK_STATE_ACTIVE ? "without the focus" : "with the focus");
    }
    EXPECT_EQ(box_in_window(list.tab_stop(), window()), (Box{s(288), s(top), s(100), s(25)}));
  }
  GtkWidget* scrollbar = gtk_scrolled_window_get_vscrollbar(GTK_SCROLLED_WINDOW(w().row(1).ListBox_M.tab_stop()));
  ASSERT_NE(scrollbar, nullptr);
  ASSERT_TRUE(pump_until([scrollbar] { return gtk_widget_get_mapped(scrollbar) != FALSE; }));
  GtkAllocation allocation;
  gtk_widget_get_allocation(scrollbar, &allocation);
  // GTK's own sizes at 96 DPI: a slider 14 wide in a border of 1, arrows 14 long.
  EXPECT_NEAR(allocation.width, s(16), 2);
  gint stepper = 0;
  gtk_widget_style_get(scrollbar, "stepper-size", &stepper, nullptr);
  EXPECT_EQ(stepper, s(14));
}

INSTANTIATE_TEST_SUITE_P(ScreenScales, LayoutTest, testing::Values(1.0, 2.0),
                         [](testing::TestParamInfo<double> const& scale) {
                           return "at_" + std::to_string(static_cast<int>(scale.param * 96)) + "_dpi";
                         });

// A control of the window, found by the test in the window it shows.
using ControlOf = std::function<widgets::Control&(ui::TForm_Tabletten&)>;

// A button in the free part of the bottom line, on OK's line between the arrows and OK: where it
// lies, what it says and is called for a reader, where Tab reaches it, and the dialog that Alt and
// its letter open, with what that dialog must hold.
struct BottomButton {
  char const* name;
  Box at;
  char const* caption;
  char const* reader_name;
  char const* tip;
  char const* left_neighbour;
  char const* right_neighbour;
  ControlOf before;  // in the tab order
  ControlOf after;
  guint letter;
  char const* dialog;
  std::function<void(GtkWidget* dialog)> in_dialog;
};

std::ostream& operator<<(std::ostream& out, BottomButton const& button) { return out << button.name; }

// Every control of the dialog is reached by Tab, in this order, and is named for a reader.
void reached_by_tab_and_named(GtkWidget* dialog, std::vector<std::string> const& expected) {
  std::vector<std::string> reached;
  GtkWidget* first = gtk_window_get_focus(GTK_WINDOW(dialog));
  GtkWidget* focus = first;
  do {
    reached.emplace_back(gtk_widget_get_name(focus));
    std::string const reader_name = atk_object_get_name(gtk_widget_get_accessible(focus));
    EXPECT_FALSE(reader_name.empty()) << gtk_widget_get_name(focus);
    EXPECT_EQ(reader_name.find('_'), std::string::npos) << reader_name;
    gtk_widget_child_focus(dialog, GTK_DIR_TAB_FORWARD);
    focus = gtk_window_get_focus(GTK_WINDOW(dialog));
  } while (focus != nullptr && focus != first && reached.size() < 40);
  EXPECT_EQ(reached, expected);
}

// The rows a list view holds.
int listed_rows(GtkWidget* dialog, std::string const& name) {
  GtkWidget* view = find_widget(dialog, name);
  if (view == nullptr || !GTK_IS_TREE_VIEW(view)) return -1;
  return gtk_tree_model_iter_n_children(gtk_tree_view_get_model(GTK_TREE_VIEW(view)), nullptr);
}

std::vector<BottomButton> bottom_buttons() {
  return {
      {"Button_Planen",
       {285, 472, 131, 25},
       "Planen …",
       "Planen",
       "Vorlaufzeiten, Bestelldaten, „Reicht es bis …?“, Erinnerung und Drucken",
       "Panel_HochRunter",
       "Button_Verlauf",
       [](ui::TForm_Tabletten& w) -> widgets::Control& { return w.Button_Bearbeiten; },
       [](ui::TForm_Tabletten& w) -> widgets::Control& { return w.Button_Verlauf; },
       GDK_p,
       "PlanBox",
       [](GtkWidget* dialog) {
         // A lead time, a pack size, a note and an order mark for each of the file's seven named
         // rows, then the day, the reminder, the buttons and the calendar file's box, whose button
         // is greyed while there is no such file, and the order list's name and box.
         std::vector<std::string> expected;
         for (int n = 1; n <= 7; ++n) {
           for (char const* field : {"PlanBox_Vorlauf", "PlanBox_Packung", "PlanBox_Notiz", "PlanBox_Bestellt"}) {
             expected.push_back(field + std::to_string(n));
           }
         }
         expected.insert(expected.end(),
                         {"PlanBox_until_text", "PlanBox_until_calendar", "PlanBox_reminder", "PlanBox_print",
                          "PlanBox_calendar", "PlanBox_BestellungFuer", "PlanBox_all_rows", "PlanBox_close"});
         reached_by_tab_and_named(dialog, expected);
       }},
      {"Button_Verlauf",
       {425, 472, 131, 25},
       "Verlauf …",
       "Verlauf",
       "Jede Speicherung mit ihren Änderungen; eine Speicherung zurücknehmen",
       "Button_Planen",
       "Button_Ende",
       [](ui::TForm_Tabletten& w) -> widgets::Control& { return w.Button_Planen; },
       // After the last, the first.
       [](ui::TForm_Tabletten& w) -> widgets::Control& { return w.row(1).Edit_M; },
       GDK_v,
       "HistoryBox",
       [](GtkWidget* dialog) { EXPECT_EQ(listed_rows(dialog, "HistoryBox_list"), 0) << "a file never saved"; }},
  };
}

class BottomButtonTest : public WindowTest, public testing::WithParamInterface<BottomButton> {};

// The button lies in its box on OK's line in OK's size, one gap from each neighbour, and moves
// nothing: every other control lies where it lies without it.
TEST_P(BottomButtonTest, lies_on_oks_line_one_gap_from_its_neighbours_and_moves_nothing) {
  BottomButton const& c = GetParam();
  write_supply_file(fixture("planning.ini"));
  auto& w = open(1.0, Wait::LaidOut);
  GtkWidget* window = GTK_WIDGET(w.Form.window());
  GtkWidget* client = gtk_bin_get_child(GTK_BIN(window));
  GtkWidget* button = find_widget(window, c.name);
  ASSERT_NE(button, nullptr);
  auto const boxes = [&] {
    std::map<std::string, Box> seen;
    std::function<void(GtkWidget*)> visit = [&](GtkWidget* widget) {
      std::string const name = gtk_widget_get_name(widget);
      if (widget != button && gtk_widget_get_visible(widget) && !name.empty() && !name.starts_with("Gtk")) {
        seen[name] = box_in_window(widget, window);
      }
      if (GTK_IS_CONTAINER(widget)) {
        handles::GListPtr const children(gtk_container_get_children(GTK_CONTAINER(widget)));
        for (GList* child = children.get(); child != nullptr; child = child->next) visit(GTK_WIDGET(child->data));
      }
    };
    visit(client);
    return seen;
  };
  std::map<std::string, Box> const with_button = boxes();
  EXPECT_GT(with_button.size(), 60U);

  Box const at = box_in_window(button, window);
  Box const ok = box_in_window(w.Button_Ende.widget(), window);
  EXPECT_EQ(at, c.at);
  EXPECT_EQ(at.top, ok.top);
  EXPECT_EQ(at.height, ok.height);
  EXPECT_EQ(at.width, ok.width);
  Box const left = box_in_window(find_widget(window, c.left_neighbour), window);
  Box const right = box_in_window(find_widget(window, c.right_neighbour), window);
  EXPECT_EQ(at.left - (left.left + left.width), 9) << "the gap after " << c.left_neighbour;
  EXPECT_EQ(right.left - (at.left + at.width), 9) << "the gap before " << c.right_neighbour;
  for (auto const& [name, other] : with_button) {
    if (gtk_widget_get_parent(find_widget(client, name)) != client) continue;
    bool const apart = other.left + other.width <= at.left || at.left + at.width <= other.left ||
                       other.top + other.height <= at.top || at.top + at.height <= other.top;
    EXPECT_TRUE(apart) << name << " overlaps " << c.name;
  }
  GtkAllocation area;
  gtk_widget_get_allocation(client, &area);
  EXPECT_EQ(area.width, 737);
  EXPECT_EQ(area.height, 507);

  handles::GFreePtr<gchar> const tip(gtk_widget_get_tooltip_text(button));
  ASSERT_TRUE(tip);
  EXPECT_STREQ(tip.get(), c.tip);
  EXPECT_STREQ(atk_object_get_name(gtk_widget_get_accessible(button)), c.reader_name);

  gtk_widget_hide(button);
  gtk_widget_queue_resize(client);
  ASSERT_TRUE(pump_until([&] { return !gtk_widget_get_mapped(button); }));
  EXPECT_TRUE(testing_support::run_until_at_rest());
  EXPECT_EQ(boxes(), with_button);
  gtk_widget_get_allocation(client, &area);
  EXPECT_EQ(area.width, 737);
  EXPECT_EQ(area.height, 507);
  gtk_widget_show(button);
}

// Tab reaches the button between its neighbours in the tab order, both ways; Alt and the letter
// its caption marks open its dialog, named for a reader, at the keyboard alone.
TEST_P(BottomButtonTest, comes_between_its_neighbours_in_the_tab_order_and_alt_and_its_letter_open_its_dialog) {
  BottomButton const& c = GetParam();
  write_supply_file(fixture("planning.ini"));
  auto& w = open();
  GtkWidget* window = GTK_WIDGET(w.Form.window());
  GtkWidget* button = find_widget(window, c.name);
  ASSERT_NE(button, nullptr);
  widgets::Control& before = c.before(w);
  widgets::Control& after = c.after(w);
  before.set_focus();
  gtk_widget_child_focus(window, GTK_DIR_TAB_FORWARD);
  EXPECT_TRUE(gtk_widget_has_focus(button));
  gtk_widget_child_focus(window, GTK_DIR_TAB_FORWARD);
  EXPECT_FALSE(gtk_widget_has_focus(button));
  EXPECT_TRUE(after.has_focus());
  gtk_widget_child_focus(window, GTK_DIR_TAB_BACKWARD);
  EXPECT_TRUE(gtk_widget_has_focus(button));
  gtk_widget_child_focus(window, GTK_DIR_TAB_BACKWARD);
  EXPECT_TRUE(before.has_focus());

  GtkWidget* label = gtk_bin_get_child(GTK_BIN(button));
  ASSERT_TRUE(GTK_IS_LABEL(label));
  EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(label)), c.caption);
  EXPECT_EQ(gtk_label_get_mnemonic_keyval(GTK_LABEL(label)), c.letter);

  w.Button_Bearbeiten.set_focus();
  ASSERT_TRUE(testing_support::run_until_at_rest());
  EXPECT_TRUE(use_dialog(
      c.dialog, [window, &c] { press_key(window, c.letter, GDK_MOD1_MASK); },
      [&c](GtkWidget* dialog) {
        EXPECT_STREQ(atk_object_get_name(gtk_widget_get_accessible(dialog)), c.reader_name);
        c.in_dialog(dialog);
      }));
  expect_viewing(w);
}

INSTANTIATE_TEST_SUITE_P(BottomLine, BottomButtonTest, testing::ValuesIn(bottom_buttons()),
                         [](testing::TestParamInfo<BottomButton> const& button) {
                           return std::string(button.param.name);
                         });

}  // namespace
}  // namespace window_testing
