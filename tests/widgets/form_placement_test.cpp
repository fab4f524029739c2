#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <ostream>

#include "GuiSupport.h"
#include "handles/SignalConnection.h"
#include "widgets/Form.h"

namespace {

struct Corner {
  int x, y;
  bool operator==(Corner const&) const = default;
};

std::ostream& operator<<(std::ostream& out, Corner const& corner) { return out << corner.x << ", " << corner.y; }

Corner corner_of(GtkWindow* window) {
  GdkRectangle frame;
  gdk_window_get_frame_extents(gtk_widget_get_window(GTK_WIDGET(window)), &frame);
  return {frame.x, frame.y};
}

gboolean count_map(GtkWidget* /*window*/, GdkEvent* /*event*/, gpointer count) noexcept {
  ++*static_cast<int*>(count);
  return FALSE;
}

// Where a window maps is up to the window manager, and a frame that was not known before shows
// only then: the window that maps where it does not fit moves in, the least distance, once. A
// move afterwards is the user's. Here the window's first activation, which runs before it maps,
// stands in for a window manager that puts it elsewhere.
TEST(FormPlacementTest, a_window_that_maps_where_it_does_not_fit_moves_in_once) {
  int const problems_before = testing_support::gtk_problem_count();
  {
    GdkScreen* screen = gdk_screen_get_default();
    int const width = gdk_screen_get_width(screen);
    int const height = gdk_screen_get_height(screen);
    ASSERT_FALSE(testing_support::window_manager_running()) << "the window would have a frame";
    widgets::Form form("Probe", "Probe", {10, 10, 200, 100}, 1.0);
    form.on_activate([&] { gtk_window_move(form.window(), width - 100, height - 50); });
    int maps = 0;
    handles::SignalConnection const mapped =
        handles::connect_signal(GTK_WIDGET(form.window()), "map-event", count_map, &maps);
    form.show();
    ASSERT_TRUE(testing_support::pump_until([&] { return maps > 0; })) << "the window was never mapped";
    Corner const inside{width - 200, height - 100};
    EXPECT_TRUE(testing_support::pump_until([&] { return corner_of(form.window()) == inside; }))
        << corner_of(form.window());

    // The user moves it partly off the screen: there it stays.
    Corner const moved{width - 50, height - 50};
    gtk_window_move(form.window(), moved.x, moved.y);
    ASSERT_TRUE(testing_support::pump_until([&] { return corner_of(form.window()) == moved; }));
    gdk_display_sync(gdk_display_get_default());
    while (g_main_context_pending(nullptr)) g_main_context_iteration(nullptr, FALSE);
    EXPECT_EQ(corner_of(form.window()), moved);
  }
  EXPECT_EQ(testing_support::gtk_problem_count(), problems_before) << testing_support::last_gtk_problem();
}

}  // namespace
