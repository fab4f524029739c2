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

// Whether a window manager runs on the display.
bool window_manager_running();

// Makes `window` the active window as a user switching windows does: through the window
// manager where there is one (as a pager or task bar asks), else directly.
void activate(GtkWindow* window);

// Asks for `window` to be closed as its title bar's close button does: through the window manager
// where there is one (as a task bar asks), else as a window manager then asks the window itself.
// The request reaches the window through the X server, as a delete event.
void request_close(GtkWindow* window);

// Lets the keyboard focus follow the pointer (X's PointerRoot) and puts the pointer over
// `window`, which is then active through the pointer.
void let_focus_follow_the_pointer_over(GtkWindow* window);
// Puts the pointer at the middle of `widget`, or at the screen's top left corner for null, as a
// user's mouse does: the widgets under it see it arrive.
void move_pointer_to(GtkWidget* widget);
// Remembers where the pointer is and puts it back at the end: a test that moves the pointer
// leaves the display to the tests after it as it found it.
class PointerKept {
 public:
  PointerKept();
  ~PointerKept();
  PointerKept(PointerKept const&) = delete;
  PointerKept& operator=(PointerKept const&) = delete;

 private:
  int x_ = 0;
  int y_ = 0;
};
// Whether one of the process's tooltips is on the screen.
bool tooltip_shown();
// Gives `window` the keyboard focus itself, as a window manager does.
void give_the_focus_outright(GtkWindow* window);

// Waits until `window` is active, lets the X server catch up, then handles events until there
// are none left, again until the window is still active after that: then anything the window
// system was going to cause has happened.
bool settle(GtkWindow* window);

// Handles events and timers until no timer is armed and nothing is ready, not even after a round
// trip to the X server: from then on only something from outside can wake the loop. A timer's
// last work may be a request to the server (a tooltip shown), whose answers arrive only later.
// False if that does not come within `timeout`.
bool run_until_at_rest(std::chrono::milliseconds timeout = std::chrono::seconds(10));

// The widget with this name under `root` (itself included), or null.
GtkWidget* find_widget(GtkWidget* root, std::string const& name);

struct Box {
  int left, top, width, height;
  bool operator==(Box const&) const = default;
};
// Where `widget` lies in `window`'s client area.
Box box_in_window(GtkWidget* widget, GtkWidget* window);

// GUI tests run as an ordinary user, so file permissions act on them as on a user: started as
// root, the process keeps root only as its saved user id (call after connecting to the display).
void run_as_ordinary_user();

}  // namespace testing_support
