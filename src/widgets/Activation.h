#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <utility>

#include "handles/SignalConnection.h"
#include "widgets/GtkPtr.h"

namespace widgets {

// When the program's window counts as activated, and the boxes of ours that borrow its focus.
// The handler runs as the window first shows, when the window becomes the active window after
// another window had been active, and when present() finds it active already, and never inside
// itself. Windows of our own are not another window: when the window loses the focus to one of
// its boxes or to a popup menu of one of its controls, the activation that follows is theirs,
// whenever it comes. Nor is a loss of activity while the X server still gives the window the
// keyboard focus, as when a window manager takes over the focus from the pointer. Every other
// loss of focus is real, and so is the activation after it.
class Activation {
 public:
  // Follows `window`, which outlives this.
  explicit Activation(GtkWindow* window);
  Activation(Activation const&) = delete;
  Activation& operator=(Activation const&) = delete;
  ~Activation() = default;

  [[nodiscard]] GtkWindow* window() const { return window_; }

  void on_activate(std::function<void()> handler) { handler_ = std::move(handler); }

  // Runs the window's first activation and shows the window, asking for the X focus: the
  // activation the window system reports next is that one.
  void show();

  // Brings the shown window to the front with the keyboard focus, out of an icon too, as asked
  // by the user from outside the program. That is an activation: the one the window system
  // reports, or, for a window that is active already, one run here.
  void present();

  // Runs the activation as the window system's activation does; for callers that activate
  // the window themselves.
  void activated();

  // A window of ours (a box, a popup menu) is about to take the focus. The window system may
  // report the loss only after that window is gone again; it is ours all the same.
  void expect_focus_loss();

  // Runs a box of ours modally over the window and destroys it; activations it causes are not
  // the window's. Returns the box's response.
  gint run_modal(WindowPtr box);

 private:
  // Whether a box of ours or a popup menu of one of our controls is on the screen.
  [[nodiscard]] bool own_window_shown() const;
  // Whether the X server gives the keyboard focus to this window or to a window inside it.
  [[nodiscard]] bool holds_keyboard_focus() const;

  static void handle_is_active(GObject* window, GParamSpec* property, gpointer self) noexcept;

  GtkWindow* window_;
  std::function<void()> handler_;
  bool activating_ = false;
  bool active_ = false;
  bool box_open_ = false;
  bool focus_loss_expected_ = false;
  bool focus_lent_to_own_window_ = false;
  bool activation_ran_at_show_ = false;
  // Last, so the handler is gone before anything it uses.
  handles::SignalConnection is_active_;
};

}  // namespace widgets
