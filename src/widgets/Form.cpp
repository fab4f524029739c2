#include "widgets/Form.h"

#include <string>
#include <utility>
#include <vector>

#include "widgets/Control.h"
#include "widgets/MessageBox.h"
#include "widgets/WindowIcon.h"

namespace widgets {
namespace {

// A top-level window holding `client_area`, of a size no user changes.
WindowPtr new_window(std::string_view name, std::string_view caption, GtkWidget* client_area) {
  WindowPtr window(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  gtk_widget_set_name(window.get(), std::string(name).c_str());
  gtk_window_set_title(GTK_WINDOW(window.get()), std::string(caption).c_str());
  gtk_window_set_resizable(GTK_WINDOW(window.get()), FALSE);
  gtk_container_add(GTK_CONTAINER(window.get()), client_area);
  return window;
}

}  // namespace

Form::Form(std::string_view name, std::string_view caption, Rect client, double scale)
    : fixed_(gtk_fixed_new()),
      window_(new_window(name, caption, fixed_)),
      placement_(window(), fixed_, client, scale),
      activation_(window()) {
  signals_.push_back(
      handles::connect_signal(window_.get(), "set-focus", handle_set_focus, this, handles::Order::After));
  signals_.push_back(handles::connect_signal(window_.get(), "expose-event", handle_expose, this));
  signals_.push_back(handles::connect_signal(window_.get(), "delete-event", handle_delete, this));
}

Form::~Form() = default;

void Form::put(GtkWidget* child, Rect place) { put_scaled(fixed_, child, place, scale()); }

void Form::set_icon(RgbaImage const& image) {
  icon_ = image;
  set_window_icon(gtk_widget_get_window(window_.get()), icon_);
}

void Form::lend_icon(GtkWindow* dialog) const {
  if (icon_.width > 0) set_window_icon_when_realized(dialog, &icon_);
}

void Form::set_description(std::string_view description) {
  atk_object_set_description(gtk_widget_get_accessible(window_.get()), std::string(description).c_str());
}

void Form::set_tab_order(std::vector<Control const*> const& order) {
  tab_order_.clear();
  for (Control const* control : order) tab_order_.push_back(control->tab_stop());
  GListPtr chain;
  for (auto it = tab_order_.rbegin(); it != tab_order_.rend(); ++it) chain.reset(g_list_prepend(chain.release(), *it));
  gtk_container_set_focus_chain(GTK_CONTAINER(fixed_), chain.get());
}

void Form::show() {
  // Before the activation: a box it opens shows the window.
  placement_.place();
  gtk_widget_show_all(fixed_);
  if (!tab_order_.empty() && gtk_window_get_focus(window()) == nullptr) {
    gtk_widget_child_focus(tab_order_.front(), GTK_DIR_TAB_FORWARD);
  }
  activation_.show();
}

std::string Form::display_name() const { return gdk_display_get_name(gtk_widget_get_display(window_.get())); }

void Form::focus(Control const& control) { gtk_widget_grab_focus(control.widget()); }

bool Form::has_focus(Control const& control) const { return gtk_window_get_focus(window()) == control.widget(); }

void Form::on_enter(Control const& control, std::function<void()> handler) {
  enter_handlers_[control.widget()] = std::move(handler);
}

void Form::message_box(std::string_view caption, std::string_view text) {
  widgets::message_box(activation_, &icon_, caption, text);
}

std::size_t Form::question_box(std::string_view caption, std::string_view text,
                               std::vector<std::string_view> const& buttons, std::size_t cancel) {
  return widgets::question_box(activation_, &icon_, caption, text, buttons, cancel);
}

void Form::handle_set_focus(GtkWindow* /*window*/, GtkWidget* widget, gpointer self) noexcept {
  auto& form = *static_cast<Form*>(self);
  if (widget == form.entered_) return;
  form.entered_ = widget;
  auto const handler = form.enter_handlers_.find(widget);
  if (handler != form.enter_handlers_.end()) handler->second();
}

gboolean Form::handle_expose(GtkWidget* /*widget*/, GdkEventExpose* /*event*/, gpointer self) noexcept {
  auto& form = *static_cast<Form*>(self);
  if (form.paint_handler_) form.paint_handler_();
  return FALSE;
}

gboolean Form::handle_delete(GtkWidget* /*widget*/, GdkEvent* /*event*/, gpointer self) noexcept {
  auto& form = *static_cast<Form*>(self);
  if (form.close_handler_) form.close_handler_();
  return TRUE;  // only the close handler ends the program; a request alone never destroys the window
}

}  // namespace widgets
