#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "handles/SignalConnection.h"
#include "widgets/Activation.h"
#include "widgets/Container.h"
#include "widgets/GtkPtr.h"
#include "widgets/Placement.h"
#include "widgets/RgbaImage.h"

namespace widgets {

class Control;

// The program's top-level window: a fixed-size client area on which controls are placed. Where
// it opens and the scale it is laid out at are Placement's; when it counts as activated is
// Activation's.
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
  double scale() const { return placement_.scale(); }
  GtkWindow* window() const { return GTK_WINDOW(window_.get()); }

  void on_activate(std::function<void()> handler) { activation_.on_activate(std::move(handler)); }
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

  // Brings the shown window to the front with the keyboard focus, as Activation::present does.
  void present() { activation_.present(); }

  // The name of the X display the window is on, as DISPLAY names it.
  std::string display_name() const;

  void focus(Control const& control);
  bool has_focus(Control const& control) const;
  // Runs `handler` each time `control` becomes the window's focused control.
  void on_enter(Control const& control, std::function<void()> handler);

  // The window's boxes of text, as message_box and question_box in MessageBox.h put them.
  void message_box(std::string_view caption, std::string_view text);
  std::size_t question_box(std::string_view caption, std::string_view text,
                           std::vector<std::string_view> const& buttons, std::size_t cancel);

  // Runs a box of ours modally over the window and destroys it, as Activation::run_modal does.
  gint run_modal(WindowPtr box) { return activation_.run_modal(std::move(box)); }

  // As Activation's namesakes.
  void activated() { activation_.activated(); }
  void expect_focus_loss() { activation_.expect_focus_loss(); }

 private:
  void put(GtkWidget* child, Rect place) override;

  static void handle_set_focus(GtkWindow* window, GtkWidget* widget, gpointer self) noexcept;
  static gboolean handle_expose(GtkWidget* widget, GdkEventExpose* event, gpointer self) noexcept;
  static gboolean handle_delete(GtkWidget* widget, GdkEvent* event, gpointer self) noexcept;

  RgbaImage icon_;    // empty until set_icon
  GtkWidget* fixed_;  // the client area; the window owns it
  WindowPtr window_;
  // After the window, so that they are gone before it.
  Placement placement_;
  Activation activation_;
  std::vector<GtkWidget*> tab_order_;
  std::unordered_map<GtkWidget*, std::function<void()>> enter_handlers_;
  GtkWidget* entered_ = nullptr;
  std::function<void()> paint_handler_;
  std::function<void()> close_handler_;
  // Last, so the handlers are gone before anything they use, and before the window.
  std::vector<handles::SignalConnection> signals_;
};

}  // namespace widgets
