#pragma once

#include <gtk/gtk.h>

#include <chrono>
#include <functional>
#include <string>

namespace testing_support {

// Counts every GLib/GTK message of level warning or worse, so tests can demand none.
void install_gtk_log_counter();
int gtk_problem_count();
std::string const& last_gtk_problem();

// Handles events until `done` holds or `timeout` passes; returns whether `done` held.
bool pump_until(std::function<bool()> const& done, std::chrono::milliseconds timeout = std::chrono::seconds(5));
// Handles events for a while.
void pump_for(std::chrono::milliseconds duration);

// The widget with this name under `root` (itself included), or null.
GtkWidget* find_widget(GtkWidget* root, std::string const& name);

struct Box {
  int left, top, width, height;
  bool operator==(Box const&) const = default;
};
// Where `widget` lies in `window`'s client area.
Box box_in_window(GtkWidget* widget, GtkWidget* window);

}  // namespace testing_support
