#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "handles/SignalConnection.h"
#include "widgets/Container.h"
#include "widgets/GtkPtr.h"
#include "widgets/RgbaImage.h"
#include "widgets/WorkArea.h"

namespace widgets {

class Control;

// The program's top-level window: a fixed-size client area on which controls are placed.
//
// Activation: the handler runs as the window first shows, when the window becomes the active
// window after another window had been active, and when present() finds it active already,
// and never inside itself. Windows of our
// own are not another window: when the window loses the focus to one of its boxes or to a popup
// menu of one of its controls, the activation that follows is theirs, whenever it comes. Nor is
// a loss of activity while the X server still gives the window the keyboard focus, as when a
// window manager takes over the focus from the pointer. Every other loss of focus is real, and
// so is the activation after it.
// Size: the client area and everything on it are laid out at `scale`, unless the window with its
// frame would then not fit into the work area of the monitor its layout place lies on: then at
// the largest scale at which it does, one factor for every place, size and font.
// Placement: the window opens at its place from the layout where the whole of it, with the frame
// a window manager puts around it, fits into the work area of that place's monitor; elsewhere it
// moves the least distance that makes it fit. One larger than the work area keeps its top-left
// corner inside. A window manager tells the frame before the window maps where it can; the
// window is checked once more as the X server maps it, the frame known then.
// Focus: the focus-entered handler of a control runs once each time the window's focused
// control changes, whether the user or the program moves the focus, and also while the
// window does not hold the X focus.
class Form final : public Container {
 public:
  // `client` at 96 DPI; `scale` is the screen's, which the window's own may fall short of.
  Form(std::string_view name, std::string_view caption, Rect client, double scale);
  ~Form();
  Form(Form const&) = delete;
  Form& operator=(Form const&) = delete;

  Form& form() override { return *this; }

  // What every place, size and font of the layout is multiplied by.
  double scale() const { return scale_; }
  GtkWindow* window() const { return GTK_WINDOW(window_.get()); }

  void on_activate(std::function<void()> handler) { activate_handler_ = std::move(handler); }
  void on_paint(std::function<void()> handler) { paint_handler_ = std::move(handler); }
  // Closing by the window manager (its close button, Alt+F4). The window stays open unless the
  // handler ends the program, so the handler may ask first and keep it.
  void on_close(std::function<void()> handler) { close_handler_ = std::move(handler); }

  // The window's icon, from pixels that live as long as the program.
  void set_icon(RgbaImage const& image);
  // Gives a dialog of the window the window's icon.
  void lend_icon(GtkWindow* dialog) const;
  // What assistive technology tells about the window.
  void set_description(std::string_view description);
  // The controls that take the focus with Tab, in order; panels stand for the buttons on them.
  void set_tab_order(std::vector<Control const*> const& order);

  // Places and shows the window with the focus on the first control of the tab order, and asks
  // for the X focus. The activation handler runs before the window shows, and the activation the
  // window system reports next is that one.
  void show();

  // Brings the shown window to the front with the keyboard focus, out of an icon too, as asked
  // by the user from outside the program. That is an activation: the one the window system
  // reports, or, for a window that is active already, one run here.
  void present();

  // The name of the X display the window is on, as DISPLAY names it.
  std::string display_name() const;

  void focus(Control const& control);
  bool has_focus(Control const& control) const;
  // Runs `handler` each time `control` becomes the window's focused control.
  void on_enter(Control const& control, std::function<void()> handler);

  // A modal box with a caption, a text and one OK button; waits until it is closed.
  void message_box(std::string_view caption, std::string_view text);

  // A modal box with a caption, a text and a row of buttons; waits for a choice and returns the
  // chosen button's index. The button at `cancel` is the default and is also chosen by Escape
  // and by closing the box.
  std::size_t question_box(std::string_view caption, std::string_view text,
                           std::vector<std::string_view> const& buttons, std::size_t cancel);

  // Runs the activation as the window system's activation does; for callers that activate
  // the window themselves.
  void activated();

  // A window of ours (a box, a popup menu) is about to take the focus. The window system may
  // report the loss only after that window is gone again; it is ours all the same.
  void expect_focus_loss();

 private:
  void put(GtkWidget* child, Rect place) override;

  // Runs a box of ours modally and destroys it; activations it causes are not the window's.
  gint run_modal(WindowPtr dialog);
  // A box of its own file, run as the window's other boxes are.
  friend class AmountBox;
  friend class Dialog;

  // Gives the client area its size at the scale, fixed.
  void set_fixed_size(Rect client);
  // Lowers the scale as far as the window with its frame needs to fit its monitor's work area.
  void fit_scale(Rect client);
  // Moves the window where it fits the work area, with the frame as far as it is known.
  void place();

  // Whether a box of ours or a popup menu of one of our controls is on the screen.
  bool own_window_shown() const;
  // Whether the X server gives the keyboard focus to this window or to a window inside it.
  bool holds_keyboard_focus() const;

  static void handle_set_focus(GtkWindow* window, GtkWidget* widget, gpointer self) noexcept;
  static void handle_is_active(GObject* window, GParamSpec* property, gpointer self) noexcept;
  static gboolean handle_expose(GtkWidget* widget, GdkEventExpose* event, gpointer self) noexcept;
  static gboolean handle_delete(GtkWidget* widget, GdkEvent* event, gpointer self) noexcept;
  static gboolean handle_mapped(GtkWidget* widget, GdkEvent* event, gpointer self) noexcept;

  double scale_;
  RgbaImage icon_;
  GdkPoint place_{};                   // where the layout puts the frame's top-left corner, in screen pixels
  std::optional<WorkArea> work_area_;  // read as the window is made
  std::optional<FrameExtents> frame_;
  bool placement_checked_ = false;
  WindowPtr window_;
  GtkWidget* fixed_;  // the client area; the window owns it
  std::vector<GtkWidget*> tab_order_;
  std::unordered_map<GtkWidget*, std::function<void()>> enter_handlers_;
  GtkWidget* entered_ = nullptr;
  std::function<void()> activate_handler_;
  std::function<void()> paint_handler_;
  std::function<void()> close_handler_;
  bool activating_ = false;
  bool active_ = false;
  bool message_box_open_ = false;
  bool focus_loss_expected_ = false;
  bool focus_lent_to_own_window_ = false;
  bool activation_ran_at_show_ = false;
  // Last, so the handlers are gone before anything they use, and before the window.
  std::vector<handles::SignalConnection> signals_;
};

// Replaces the message box by a recorder, so tests see what a user would be told without
// a modal loop; an empty function restores the real box.
using MessageBoxRecorder = std::function<void(std::string_view caption, std::string_view text)>;
void set_message_box_recorder(MessageBoxRecorder recorder);

// The same for the question box: the recorder gives the index of the button it chooses.
using QuestionBoxRecorder = std::function<std::size_t(std::string_view caption, std::string_view text,
                                                      std::vector<std::string_view> const& buttons)>;
void set_question_box_recorder(QuestionBoxRecorder recorder);

}  // namespace widgets
