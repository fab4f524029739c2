#include <gtk/gtk.h>
#include <sys/stat.h>

#include "handles/SignalConnection.h"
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
