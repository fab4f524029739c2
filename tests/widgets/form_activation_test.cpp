#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "GuiSupport.h"
#include "widgets/Form.h"

namespace {

// The window is filled by its first activation before it is painted; when the window system
// then reports the window active, that is the same activation, not a second one.
TEST(FormActivationTest, the_first_activation_runs_as_the_window_shows_and_only_once) {
  int const problems_before = testing_support::gtk_problem_count();
  {
    widgets::Form form("Probe", "Probe", {0, 0, 200, 100}, 1.0);
    int activations = 0;
    int paints = 0;
    int paints_before_activation = -1;
    form.on_paint([&] { ++paints; });
    form.on_activate([&] {
      ++activations;
      paints_before_activation = paints;
    });
    form.show();
    EXPECT_EQ(activations, 1);
    ASSERT_TRUE(testing_support::pump_until([&] { return paints > 0; })) << "the window was never painted";
    EXPECT_EQ(paints_before_activation, 0);
    testing_support::give_the_focus_outright(form.window());
    ASSERT_TRUE(testing_support::settle(form.window())) << "the window was never activated";
    EXPECT_EQ(activations, 1);
  }
  EXPECT_EQ(testing_support::gtk_problem_count(), problems_before) << testing_support::last_gtk_problem();
}

// The reminder asks an open window to the front: it comes forward with the focus, from behind
// another window as when it is active already, and either way that is one activation.
TEST(FormActivationTest, presenting_the_window_is_one_activation_whether_it_was_active_or_not) {
  int const problems_before = testing_support::gtk_problem_count();
  {
    widgets::Form form("Probe", "Probe", {0, 0, 200, 100}, 1.0);
    widgets::Form other("Andere", "Andere", {300, 0, 200, 100}, 1.0);
    int activations = 0;
    form.on_activate([&] { ++activations; });
    form.show();
    testing_support::activate(form.window());
    ASSERT_TRUE(testing_support::settle(form.window())) << "the window was never activated";
    other.show();
    testing_support::activate(other.window());
    ASSERT_TRUE(testing_support::settle(other.window())) << "the other window was never activated";
    ASSERT_FALSE(gtk_window_is_active(form.window()));
    int const before = activations;

    form.present();
    ASSERT_TRUE(testing_support::settle(form.window())) << "the window did not come forward";
    EXPECT_FALSE(gtk_window_is_active(other.window()));
    EXPECT_EQ(activations, before + 1);

    form.present();
    EXPECT_EQ(activations, before + 2);
    ASSERT_TRUE(testing_support::settle(form.window()));
    EXPECT_EQ(activations, before + 2);
  }
  EXPECT_EQ(testing_support::gtk_problem_count(), problems_before) << testing_support::last_gtk_problem();
}

// A window that another window took the focus from before it was ever active: its first
// activation ran as it showed, and the one that presenting it brings is a new one.
TEST(FormActivationTest, presenting_a_window_never_active_since_it_showed_is_an_activation) {
  int const problems_before = testing_support::gtk_problem_count();
  {
    widgets::Form form("Probe", "Probe", {0, 0, 200, 100}, 1.0);
    widgets::Form other("Andere", "Andere", {300, 0, 200, 100}, 1.0);
    int activations = 0;
    form.on_activate([&] { ++activations; });
    form.show();
    other.show();
    testing_support::activate(other.window());
    ASSERT_TRUE(testing_support::settle(other.window())) << "the other window was never activated";
    ASSERT_FALSE(gtk_window_is_active(form.window()));
    ASSERT_EQ(activations, 1);

    form.present();
    ASSERT_TRUE(testing_support::settle(form.window())) << "the window did not come forward";
    EXPECT_EQ(activations, 2);
  }
  EXPECT_EQ(testing_support::gtk_problem_count(), problems_before) << testing_support::last_gtk_problem();
}

}  // namespace
