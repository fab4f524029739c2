/*
 * Checks that a signal handler stays connected just as long as the connection object that owns it,
 * also when ownership moves to another object, and that a connection may outlive its widget.
 */
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <utility>

#include "GuiSupport.h"
#include "handles/SignalConnection.h"

namespace {

void count_click(GtkButton* /*button*/, gpointer clicks) noexcept { ++*static_cast<int*>(clicks); }

TEST(SignalConnectionTest, a_handler_stays_while_its_connection_lives_and_outliving_the_widget_is_harmless) {
  int const problems_before = testing_support::gtk_problem_count();
  // Sinking the floating reference makes it the test's own, so the button survives until the unref
  // at the end.
  GtkWidget* button = GTK_WIDGET(g_object_ref_sink(gtk_button_new()));
  int clicks = 0;
  {
    handles::SignalConnection owner;
    {
      handles::SignalConnection first = handles::connect_signal(button, "clicked", count_click, &clicks);
      owner = std::move(first);
    }
    gtk_button_clicked(GTK_BUTTON(button));
    EXPECT_EQ(clicks, 1) << "the moved-from connection took the handler with it";
  }
  gtk_button_clicked(GTK_BUTTON(button));
  EXPECT_EQ(clicks, 1) << "the handler outlived its connection";
  {
    // The test gives up its button before this scope ends, so the connection's destructor runs
    // after the widget was destroyed; a complaint from GTK would raise the count compared below.
    handles::SignalConnection const connection = handles::connect_signal(button, "clicked", count_click, &clicks);
    gtk_widget_destroy(button);
    g_object_unref(button);
  }
  EXPECT_EQ(testing_support::gtk_problem_count(), problems_before) << testing_support::last_gtk_problem();
}

}  // namespace
