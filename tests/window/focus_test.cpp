#include <gdk/gdkkeysyms.h>
#include <gtk/gtk.h>
#include <sys/stat.h>

#include <functional>
#include <string>
#include <vector>

#include "handles/SignalConnection.h"
#include "window/UserActions.h"
#include "window/WindowFixture.h"

namespace window_testing {
namespace {

// The keyboard focus: its order through the controls, and the window's hold on it.
class FocusTest : public WindowTest {};

TEST_F(FocusTest, tab_from_row_nine_reaches_ok_before_row_ten) {
  write_supply_file(fixture("filled.ini"));
  auto& w = open();
  w.row(9).Edit_Vorrat.set_focus();
  GtkWidget* window = GTK_WIDGET(w.Form.window());
  gtk_widget_child_focus(window, GTK_DIR_TAB_FORWARD);
  EXPECT_TRUE(w.Button_Ende.has_focus());
  gtk_widget_child_focus(window, GTK_DIR_TAB_FORWARD);
  EXPECT_TRUE(w.row(10).Edit_M.has_focus());
  EXPECT_EQ(w.CurrentRow(), 10);
  gtk_widget_child_focus(window, GTK_DIR_TAB_FORWARD);
  gtk_widget_child_focus(window, GTK_DIR_TAB_FORWARD);
  EXPECT_TRUE(w.row(10).Edit_Vorrat.has_focus());
  gtk_widget_child_focus(window, GTK_DIR_TAB_FORWARD);
  EXPECT_TRUE(w.Button_hoch.has_focus());
  gtk_widget_child_focus(window, GTK_DIR_TAB_FORWARD);
  EXPECT_TRUE(w.Button_runter.has_focus());
  gtk_widget_child_focus(window, GTK_DIR_TAB_FORWARD);
  EXPECT_TRUE(w.Button_Bearbeiten.has_focus());
}

// Every button of the window has a letter that, with Alt, presses it; its caption shows without
// the mark.
TEST_F(FocusTest, alt_and_a_letter_press_each_button_whose_caption_shows_without_the_mark) {
  write_supply_file(fixture("filled.ini"));
  auto& w = open();
  struct Mark {
    widgets::Button const* button;
    std::string caption;
    guint key;
  };
  std::vector<Mark> const marks = {{&w.Button_Bearbeiten, "Bearbeiten", GDK_b},
                                   {&w.Button_Ende, "OK", GDK_o},
                                   {&w.Button_Planen, "Planen …", GDK_p}};
  for (Mark const& mark : marks) {
    GtkWidget* label = gtk_bin_get_child(GTK_BIN(mark.button->widget()));
    ASSERT_TRUE(GTK_IS_LABEL(label)) << mark.caption;
    EXPECT_EQ(gtk_label_get_mnemonic_keyval(GTK_LABEL(label)), mark.key) << mark.caption;
    EXPECT_EQ(gtk_label_get_mnemonic_widget(GTK_LABEL(label)), mark.button->widget()) << mark.caption;
    EXPECT_EQ(mark.button->caption(), mark.caption);
    EXPECT_EQ(gtk_label_get_text(GTK_LABEL(label)), mark.caption);
  }

  // A button pressed by its letter shows itself pressed for a moment before it clicks.
  GtkWidget* window = GTK_WIDGET(w.Form.window());
  press_key(window, GDK_b, GDK_MOD1_MASK);
  ASSERT_TRUE(pump_until([&] { return w.EditMode(); })) << "Alt+B did not press Bearbeiten";
  expect_editing(w);
  EXPECT_EQ(w.Button_Bearbeiten.caption(), "Speichern");
  w.row(1).Edit_Vorrat.set_text("55");
  // The window takes in its new letter when it next has time, as it has long before a user
  // presses a key.
  ASSERT_TRUE(testing_support::run_until_at_rest());
  press_key(window, GDK_s, GDK_MOD1_MASK);
  ASSERT_TRUE(pump_until([&] { return !w.EditMode(); })) << "Alt+S did not press Speichern";
  expect_viewing(w);
  EXPECT_NE(supply_file().find("\nVorrat1=55\n"), std::string::npos) << supply_file();
}

// ASS 100 and Ramipril, saved today: the stocks stand as saved.
constexpr char kTwoRows[] =
    "LetztesDatum=14.12.2026\nMedikament1=ASS 100\nEinnahme1=1 tgl.\nVorrat1=42\nVorlauf1=7\n"
    "Medikament2=Ramipril\nEinnahme2=1 tgl.\nVorrat2=30\nVorlauf2=7\n";

int caret(widgets::Edit const& field) { return gtk_editable_get_position(GTK_EDITABLE(field.widget())); }

// A field reached by Tab or Shift+Tab holds its text selected, the caret at its end, in viewing
// mode as in edit mode; the first character typed replaces the text, and Speichern writes it.
TEST_F(FocusTest, a_field_reached_by_tab_has_its_text_selected_and_the_first_key_replaces_it) {
  struct Case {
    std::string what;
    bool editing;
    std::function<widgets::Control&(ui::TForm_Tabletten&)> from;
    guint modifiers;  // of Tab
    std::function<widgets::Edit&(ui::TForm_Tabletten&)> field;
    guint key;
    std::string typed;
    std::string saved_line;
  };
  auto const list1 = [](ui::TForm_Tabletten& w) -> widgets::Control& { return w.row(1).ListBox_M; };
  auto const stock1_control = [](ui::TForm_Tabletten& w) -> widgets::Control& { return w.row(1).Edit_Vorrat; };
  auto const name2_control = [](ui::TForm_Tabletten& w) -> widgets::Control& { return w.row(2).Edit_M; };
  auto const stock1 = [](ui::TForm_Tabletten& w) -> widgets::Edit& { return w.row(1).Edit_Vorrat; };
  auto const name2 = [](ui::TForm_Tabletten& w) -> widgets::Edit& { return w.row(2).Edit_M; };
  std::vector<Case> cases;
  for (bool const editing : {false, true}) {
    std::string const mode = editing ? "editing" : "viewing";
    cases.push_back({mode + ", Tab into a stock field", editing, list1, 0, stock1, GDK_5, "5", "Vorrat1=5\n"});
    cases.push_back({mode + ", Shift+Tab into a stock field", editing, name2_control, GDK_SHIFT_MASK, stock1, GDK_7,
                     "7", "Vorrat1=7\n"});
    cases.push_back(
        {mode + ", Tab into a name field", editing, stock1_control, 0, name2, GDK_Z, "Z", "Medikament2=Z\n"});
  }
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    write_supply_file(kTwoRows);
    auto& w = open();
    if (c.editing) w.Button_Bearbeiten.click();
    c.from(w).set_focus();
    GtkWidget* window = GTK_WIDGET(w.Form.window());
    press_key(window, GDK_Tab, c.modifiers);
    widgets::Edit& field = c.field(w);
    ASSERT_TRUE(field.has_focus());
    int const length = static_cast<int>(g_utf8_strlen(field.text().c_str(), -1));
    EXPECT_EQ(field.selection_length(), length) << field.text();
    EXPECT_EQ(caret(field), length);
    press_key(window, c.key, c.key == GDK_Z ? GDK_SHIFT_MASK : 0);
    EXPECT_EQ(field.text(), c.typed);
    EXPECT_TRUE(w.EditMode());
    w.Button_Bearbeiten.click();
    EXPECT_TRUE(messages.empty()) << messages.front();
    EXPECT_NE(supply_file().find(c.saved_line), std::string::npos) << supply_file();
    TearDown();
    SetUp();
  }
}

// Keys that only move change no text in viewing mode, with the text selected by Tab: Shift+Tab
// and the arrows leave it, Alt+arrows move the whole row (entering the edit mode as the arrow
// buttons do) and type nothing.
TEST_F(FocusTest, keys_that_only_move_change_no_text_of_a_field_reached_by_tab) {
  struct Case {
    std::string what;
    guint key, modifiers;
    bool edits;
    int ass_row;  // the row holding ASS 100 afterwards; Ramipril holds the other
  };
  std::vector<Case> const cases = {
      {"Shift+Tab", GDK_Tab, GDK_SHIFT_MASK, false, 1},
      {"Left", GDK_Left, 0, false, 1},
      {"Right", GDK_Right, 0, false, 1},
      {"Home", GDK_Home, 0, false, 1},
      {"End", GDK_End, 0, false, 1},
      {"Up", GDK_Up, 0, false, 1},
      {"Down", GDK_Down, 0, false, 1},
      {"Alt+Up", GDK_Up, GDK_MOD1_MASK, true, 1},
      {"Alt+Down", GDK_Down, GDK_MOD1_MASK, true, 2},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    write_supply_file(kTwoRows);
    auto& w = open();
    GtkWidget* window = GTK_WIDGET(w.Form.window());
    w.row(1).ListBox_M.set_focus();
    press_key(window, GDK_Tab);
    ASSERT_TRUE(w.row(1).Edit_Vorrat.has_focus());
    ASSERT_EQ(w.row(1).Edit_Vorrat.selection_length(), 2) << "Tab did not select the text; the test proves nothing";
    press_key(window, c.key, c.modifiers);
    EXPECT_EQ(w.EditMode(), c.edits);
    int const ass = c.ass_row;
    int const ramipril = 3 - ass;
    EXPECT_EQ(w.row(ass).Edit_M.text(), "ASS 100");
    EXPECT_EQ(w.row(ass).Edit_Vorrat.text(), "42");
    EXPECT_EQ(w.row(ramipril).Edit_M.text(), "Ramipril");
    EXPECT_EQ(w.row(ramipril).Edit_Vorrat.text(), "30");
    EXPECT_EQ(supply_file(), kTwoRows);
    TearDown();
    SetUp();
  }
}

// The text area of a field: the window GTK takes the pointer's events in.
GdkWindow* text_area_of(GtkWidget* field) {
  for (GList* child = gdk_window_peek_children(gtk_widget_get_window(field)); child != nullptr; child = child->next) {
    gpointer owner = nullptr;
    gdk_window_get_user_data(GDK_WINDOW(child->data), &owner);
    if (owner == field) return GDK_WINDOW(child->data);
  }
  return nullptr;
}

// Presses and releases the mouse's first button at `x` of the field's text area, half its height
// down, as a click does.
void click_field_at(GtkWidget* field, int x) {
  GdkWindow* target = text_area_of(field);
  ASSERT_NE(target, nullptr) << "the field has no text area";
  gint height = 0;
  gdk_drawable_get_size(GDK_DRAWABLE(target), nullptr, &height);
  for (GdkEventType const type : {GDK_BUTTON_PRESS, GDK_BUTTON_RELEASE}) {
    GdkEvent* event = gdk_event_new(type);
    event->button.window = GDK_WINDOW(g_object_ref(target));
    event->button.send_event = TRUE;
    event->button.time = GDK_CURRENT_TIME;
    event->button.x = x;
    event->button.y = height / 2.0;
    event->button.button = 1;
    event->button.device = gdk_display_get_core_pointer(gdk_display_get_default());
    gtk_main_do_event(event);
    gdk_event_free(event);
  }
}

// A click into a field places the caret where it clicked and selects nothing, in viewing mode as
// in edit mode, also in a field whose text Tab selected; the key typed then lands at the caret.
TEST_F(FocusTest, a_click_places_the_caret_in_viewing_mode_as_in_edit_mode) {
  struct Case {
    std::string what;
    bool editing;
    bool tabbed_in_first;
    bool at_the_end;
    std::string typed;
  };
  std::vector<Case> cases;
  for (bool const editing : {false, true}) {
    for (bool const tabbed : {false, true}) {
      std::string const what = std::string(editing ? "editing" : "viewing") + (tabbed ? ", after Tab" : "");
      cases.push_back({what + ", before the text", editing, tabbed, false, "542"});
      cases.push_back({what + ", after the text", editing, tabbed, true, "425"});
    }
  }
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    write_supply_file(kTwoRows);
    auto& w = open();
    if (c.editing) w.Button_Bearbeiten.click();
    GtkWidget* window = GTK_WIDGET(w.Form.window());
    widgets::Edit& stock = w.row(1).Edit_Vorrat;
    if (c.tabbed_in_first) {
      w.row(1).ListBox_M.set_focus();
      press_key(window, GDK_Tab);
      ASSERT_EQ(stock.selection_length(), 2);
    } else {
      ASSERT_FALSE(stock.has_focus());
    }
    GtkAllocation place;
    gtk_widget_get_allocation(stock.widget(), &place);
    // The stock stands in the middle of its field.
    click_field_at(stock.widget(), c.at_the_end ? place.width - 8 : 2);
    EXPECT_TRUE(stock.has_focus());
    EXPECT_EQ(stock.selection_length(), 0);
    EXPECT_EQ(caret(stock), c.at_the_end ? 2 : 0);
    press_key(window, GDK_5);
    EXPECT_EQ(stock.text(), c.typed);
    EXPECT_TRUE(w.EditMode());
    TearDown();
    SetUp();
  }
}

void count_deactivation(GObject* window, GParamSpec* /*property*/, gpointer counter) noexcept {
  if (gtk_window_is_active(GTK_WINDOW(window)) == FALSE) ++*static_cast<int*>(counter);
}

// Where the focus follows the pointer, a window under the pointer is active; when a window
// manager then gives it the focus outright (as one starting on a bare desktop does), the window
// drops its activity for a moment and takes it up again. It never lost the focus to another
// window, so the file is not opened again.
TEST_F(FocusTest, the_focus_passing_from_the_pointer_to_the_window_is_no_switch) {
  ASSERT_EQ(::mkdir(box.path("Tabletten.ini").c_str(), 0755), 0);  // every opening reports a read error
  auto& w = open();
  testing_support::let_focus_follow_the_pointer_over(w.Form.window());
  ASSERT_TRUE(testing_support::settle(w.Form.window()));
  auto const reports = messages.size();

  int deactivations = 0;
  handles::SignalConnection const watch =
      handles::connect_signal(w.Form.window(), "notify::is-active", count_deactivation, &deactivations);
  testing_support::give_the_focus_outright(w.Form.window());
  ASSERT_TRUE(pump_until([&] { return deactivations > 0; })) << "the window never dropped its activity";
  ASSERT_TRUE(testing_support::settle(w.Form.window()));
  EXPECT_EQ(messages.size(), reports);
}

}  // namespace
}  // namespace window_testing
