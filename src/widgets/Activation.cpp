#include "widgets/Activation.h"

#include <gdk/gdkx.h>

#include <utility>

namespace widgets {
namespace {

bool window_manager_running() {
  return gdk_x11_screen_supports_net_wm_hint(gdk_screen_get_default(),
                                             gdk_atom_intern_static_string("_NET_ACTIVE_WINDOW")) != FALSE;
}

}  // namespace

Activation::Activation(GtkWindow* window)
    : window_(window), is_active_(handles::connect_signal(window, "notify::is-active", handle_is_active, this)) {}

void Activation::show() {
  // The window's first activation runs as it shows, so that it is laid out and painted once,
  // with what the activation puts into it. The window system's activation that follows is the
  // same one.
  activation_ran_at_show_ = true;
  activated();
  gtk_window_present(window_);
}

void Activation::present() {
  if (gtk_window_is_active(window_) != FALSE) {
    activated();
    return;
  }
  // The activation this brings is the user's request, even where the window never became active
  // since it showed.
  activation_ran_at_show_ = false;
  // A window manager that prevents focus stealing gives the focus only for a request newer than
  // the user's last input elsewhere; the request comes from the user, so it carries the X
  // server's time of now, not that of the window's last input.
  gtk_window_present_with_time(window_, gdk_x11_get_server_time(gtk_widget_get_window(GTK_WIDGET(window_))));
}

void Activation::activated() {
  if (activating_ || !handler_) return;
  activating_ = true;
  handler_();
  activating_ = false;
}

void Activation::expect_focus_loss() {
  if (active_) focus_loss_expected_ = true;
}

gint Activation::run_modal(WindowPtr box) {
  // A box stands over its window, also when the window's first activation asks before it shows.
  if (!gtk_widget_get_visible(GTK_WIDGET(window_))) gtk_window_present(window_);
  gtk_widget_show_all(box.get());
  // The box takes the focus from the window, also where no window manager hands it over.
  expect_focus_loss();
  gtk_window_present(GTK_WINDOW(box.get()));
  box_open_ = true;
  gint const response = gtk_dialog_run(GTK_DIALOG(box.get()));
  // A window manager gives the focus back from a transient box. Without one, the window takes
  // it back before the box is gone, or it would fall to whatever lies under the pointer.
  if (!window_manager_running()) gtk_window_present(window_);
  box.reset();
  box_open_ = false;
  return response;
}

bool Activation::own_window_shown() const {
  if (box_open_) return true;
  bool shown = false;
  GListPtr const windows(gtk_window_list_toplevels());
  for (GList* item = windows.get(); item != nullptr && !shown; item = item->next) {
    auto* other = GTK_WINDOW(item->data);
    if (other == window_ || !gtk_widget_get_mapped(GTK_WIDGET(other))) continue;
    if (gtk_window_get_transient_for(other) == window_) {
      shown = true;
    } else if (GtkWidget* child = gtk_bin_get_child(GTK_BIN(other)); child != nullptr && GTK_IS_MENU(child)) {
      GtkWidget* owner = gtk_menu_get_attach_widget(GTK_MENU(child));
      shown = owner != nullptr && gtk_widget_get_toplevel(owner) == GTK_WIDGET(window_);
    }
  }
  return shown;
}

bool Activation::holds_keyboard_focus() const {
  GdkWindow* own = gtk_widget_get_window(GTK_WIDGET(window_));
  if (own == nullptr) return false;
  Display* display = GDK_WINDOW_XDISPLAY(own);
  Window const own_id = GDK_WINDOW_XID(own);
  Window focus = 0;
  int revert_to = 0;
  bool held = false;
  // The focus window may be gone by the time it is asked after; that is no error of ours.
  gdk_error_trap_push();
  XGetInputFocus(display, &focus, &revert_to);
  // GDK may hand the focus to a window inside the toplevel. PointerRoot (1) and None (0) name
  // no window: then the focus lies with the pointer or nowhere.
  while (!held && focus > 1) {
    held = focus == own_id;
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, focus, &root, &parent, &children, &count) == 0) break;
    if (children != nullptr) XFree(children);
    focus = parent == root ? 0 : parent;
  }
  gdk_error_trap_pop();
  return held;
}

void Activation::handle_is_active(GObject* /*window*/, GParamSpec* /*property*/, gpointer self) noexcept {
  auto& activation = *static_cast<Activation*>(self);
  bool const active = gtk_window_is_active(activation.window_) != FALSE;
  if (active == activation.active_) return;  // GTK also notifies when nothing changed
  activation.active_ = active;
  if (!active) {
    activation.focus_lent_to_own_window_ = std::exchange(activation.focus_loss_expected_, false) ||
                                           activation.own_window_shown() || activation.holds_keyboard_focus();
    return;
  }
  bool const ran_at_show = std::exchange(activation.activation_ran_at_show_, false);
  if (std::exchange(activation.focus_lent_to_own_window_, false) || ran_at_show) return;
  activation.activated();
}

}  // namespace widgets
