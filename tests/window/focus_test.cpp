#include <gdk/gdkkeysyms.h>
#include <gtk/gtk.h>
#include <sys/stat.h>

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
