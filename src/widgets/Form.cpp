#include "widgets/Form.h"

#include <gdk/gdkx.h>

#include <chrono>
#include <optional>
#include <utility>
#include <vector>

#include "widgets/Application.h"
#include "widgets/Control.h"
#include "widgets/WindowIcon.h"

namespace widgets {
namespace {

bool window_manager_running() {
  return gdk_x11_screen_supports_net_wm_hint(gdk_screen_get_default(),
                                             gdk_atom_intern_static_string("_NET_ACTIVE_WINDOW")) != FALSE;
}

MessageBoxRecorder& message_box_recorder() {
  static MessageBoxRecorder recorder;
  return recorder;
}

QuestionBoxRecorder& question_box_recorder() {
  static QuestionBoxRecorder recorder;
  return recorder;
}

// A modal box over `parent` with a caption and a text; the caller adds its buttons.
WindowPtr new_box(GtkWindow* parent, std::string_view caption, std::string_view text) {
  WindowPtr box(gtk_dialog_new());
  GtkWidget* dialog = box.get();
  gtk_window_set_title(GTK_WINDOW(dialog), std::string(caption).c_str());
  gtk_window_set_transient_for(GTK_WINDOW(dialog), parent);
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  gtk_window_set_resizable(GTK_WINDOW(dialog), FALSE);
  gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER_ON_PARENT);
  gtk_dialog_set_has_separator(GTK_DIALOG(dialog), FALSE);
  GtkWidget* label = gtk_label_new(std::string(text).c_str());
  gtk_misc_set_padding(GTK_MISC(label), 16, 12);
  gtk_box_pack_start(GTK_BOX(GTK_DIALOG(dialog)->vbox), label, TRUE, TRUE, 0);
  return box;
}

}  // namespace

void set_message_box_recorder(MessageBoxRecorder recorder) { message_box_recorder() = std::move(recorder); }

void set_question_box_recorder(QuestionBoxRecorder recorder) { question_box_recorder() = std::move(recorder); }

Form::Form(std::string_view name, std::string_view caption, Rect client, double scale)
    : scale_(scale), window_(gtk_window_new(GTK_WINDOW_TOPLEVEL)), fixed_(gtk_fixed_new()) {
  gtk_widget_set_name(window_.get(), std::string(name).c_str());
  gtk_window_set_title(window(), std::string(caption).c_str());
  gtk_window_set_resizable(window(), FALSE);
  gtk_container_add(GTK_CONTAINER(window_.get()), fixed_);
  // The window manager learns of the window only once it exists on the X server, and leaves the
  // resize handle off the frame only once it knows that the size is fixed.
  gtk_widget_realize(window_.get());
  GdkWindow* own = gtk_widget_get_window(window_.get());
  set_fixed_size(client);
  request_frame_extents(own);
  fit_scale(client);
  place_ = {scaled(client.left, scale_), scaled(client.top, scale_)};
  set_fixed_size(client);
  gtk_window_move(window(), place_.x, place_.y);

  signals_.push_back(
      handles::connect_signal(window_.get(), "set-focus", handle_set_focus, this, handles::Order::After));
  signals_.push_back(handles::connect_signal(window_.get(), "notify::is-active", handle_is_active, this));
  signals_.push_back(handles::connect_signal(window_.get(), "expose-event", handle_expose, this));
  signals_.push_back(handles::connect_signal(window_.get(), "delete-event", handle_delete, this));
  signals_.push_back(handles::connect_signal(window_.get(), "map-event", handle_mapped, this));
}

void Form::set_fixed_size(Rect client) {
  gint const width = scaled(client.width, scale_);
  gint const height = scaled(client.height, scale_);
  gtk_widget_set_size_request(fixed_, width, height);
  GdkGeometry fixed_size{};
  fixed_size.min_width = fixed_size.max_width = width;
  fixed_size.min_height = fixed_size.max_height = height;
  gdk_window_set_geometry_hints(gtk_widget_get_window(window_.get()), &fixed_size,
                                static_cast<GdkWindowHints>(GDK_HINT_MIN_SIZE | GDK_HINT_MAX_SIZE));
}

void Form::fit_scale(Rect client) {
  GdkWindow* own = gtk_widget_get_window(window_.get());
  work_area_.emplace(gdk_window_get_screen(own));
  GdkRectangle const area = work_area_->at({scaled(client.left, scale_), scaled(client.top, scale_)});
  auto const border = static_cast<int>(2 * gtk_container_get_border_width(GTK_CONTAINER(window_.get())));
  // Waiting for the window manager's answer holds up the start; it is only worth it where the
  // frame can decide the fit. No window manager's frame comes near this many pixels.
  constexpr int kLargestFrame = 128;
  bool const fits_any_frame = scaled(client.width, scale_) + border + kLargestFrame <= area.width &&
                              scaled(client.height, scale_) + border + kLargestFrame <= area.height;
  if (!fits_any_frame && frame_extents_told_in_advance(gdk_window_get_screen(own))) {
    // A window manager answers at once; one that does not within a second will not.
    frame_ = awaited_frame_extents(own, std::chrono::seconds(1));
  }
  FrameExtents const frame = frame_.value_or(FrameExtents{});
  scale_ = fitted_scale(client.width, client.height, scale_, area.width - border - frame.width(),
                        area.height - border - frame.height());
}

Form::~Form() = default;

void Form::put(GtkWidget* child, Rect place) { put_scaled(fixed_, child, place, scale_); }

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
  place();
  gtk_widget_show_all(fixed_);
  if (!tab_order_.empty() && gtk_window_get_focus(window()) == nullptr) {
    gtk_widget_child_focus(tab_order_.front(), GTK_DIR_TAB_FORWARD);
  }
  // The window's first activation runs as it shows, so that it is laid out and painted once,
  // with what the activation puts into it. The window system's activation that follows is the
  // same one.
  activation_ran_at_show_ = true;
  activated();
  gtk_window_present(window());
}

void Form::present() {
  if (gtk_window_is_active(window()) != FALSE) {
    activated();
    return;
  }
  // The activation this brings is the user's request, even where the window never became active
  // since it showed.
  activation_ran_at_show_ = false;
  // A window manager that prevents focus stealing gives the focus only for a request newer than
  // the user's last input elsewhere; the request comes from the user, so it carries the X
  // server's time of now, not that of the window's last input.
  gtk_window_present_with_time(window(), gdk_x11_get_server_time(gtk_widget_get_window(window_.get())));
}

std::string Form::display_name() const { return gdk_display_get_name(gtk_widget_get_display(window_.get())); }

void Form::place() {
  GdkWindow* own = gtk_widget_get_window(window_.get());
  if (!frame_ && frame_extents_published(own)) frame_ = published_frame_extents(own);
  FrameExtents const frame = frame_.value_or(FrameExtents{});  // none, until a window manager says otherwise
  // The client area asks for its size exactly, whatever lies on it.
  gint width = 0;
  gint height = 0;
  gtk_widget_get_size_request(fixed_, &width, &height);
  auto const border = static_cast<gint>(2 * gtk_container_get_border_width(GTK_CONTAINER(window_.get())));
  GdkRectangle const outline{place_.x, place_.y, width + border + frame.width(), height + border + frame.height()};
  // With north-west gravity a window manager puts the frame's corner where the window is moved to.
  GdkPoint const corner = fitted_position(outline, work_area_->at(place_));
  gtk_window_move(window(), corner.x, corner.y);
}

void Form::focus(Control const& control) { gtk_widget_grab_focus(control.widget()); }

bool Form::has_focus(Control const& control) const { return gtk_window_get_focus(window()) == control.widget(); }

void Form::on_enter(Control const& control, std::function<void()> handler) {
  enter_handlers_[control.widget()] = std::move(handler);
}

void Form::message_box(std::string_view caption, std::string_view text) {
  if (message_box_recorder()) {
    message_box_recorder()(caption, text);
    return;
  }
  WindowPtr dialog = new_box(window(), caption, text);
  lend_icon(GTK_WINDOW(dialog.get()));
  gtk_dialog_add_button(GTK_DIALOG(dialog.get()), "_OK", GTK_RESPONSE_OK);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog.get()), GTK_RESPONSE_OK);
  run_modal(std::move(dialog));
}

std::size_t Form::question_box(std::string_view caption, std::string_view text,
                               std::vector<std::string_view> const& buttons, std::size_t cancel) {
  if (question_box_recorder()) return question_box_recorder()(caption, text, buttons);
  WindowPtr dialog = new_box(window(), caption, text);
  lend_icon(GTK_WINDOW(dialog.get()));
  // Response ids are the button indices; GTK's own responses (Escape, closing) are negative.
  for (std::size_t index = 0; index < buttons.size(); ++index) {
    GtkWidget* button =
        gtk_dialog_add_button(GTK_DIALOG(dialog.get()), std::string(buttons[index]).c_str(), static_cast<gint>(index));
    // Enter must not be able to discard anything: the focus starts on the harmless choice.
    if (index == cancel) gtk_widget_grab_focus(button);
  }
  gtk_dialog_set_default_response(GTK_DIALOG(dialog.get()), static_cast<gint>(cancel));
  gint const response = run_modal(std::move(dialog));
  return response >= 0 && static_cast<std::size_t>(response) < buttons.size() ? static_cast<std::size_t>(response)
                                                                              : cancel;
}

gint Form::run_modal(WindowPtr dialog) {
  // A box stands over its window, also when the window's first activation asks before it shows.
  if (!gtk_widget_get_visible(window_.get())) gtk_window_present(window());
  gtk_widget_show_all(dialog.get());
  // The box takes the focus from the window, also where no window manager hands it over.
  expect_focus_loss();
  gtk_window_present(GTK_WINDOW(dialog.get()));
  message_box_open_ = true;
  gint const response = gtk_dialog_run(GTK_DIALOG(dialog.get()));
  // A window manager gives the focus back from a transient box. Without one, the window takes
  // it back before the box is gone, or it would fall to whatever lies under the pointer.
  if (!window_manager_running()) gtk_window_present(window());
  dialog.reset();
  message_box_open_ = false;
  return response;
}

void Form::activated() {
  if (activating_ || !activate_handler_) return;
  activating_ = true;
  activate_handler_();
  activating_ = false;
}

void Form::handle_set_focus(GtkWindow* /*window*/, GtkWidget* widget, gpointer self) noexcept {
  auto& form = *static_cast<Form*>(self);
  if (widget == form.entered_) return;
  form.entered_ = widget;
  auto const handler = form.enter_handlers_.find(widget);
  if (handler != form.enter_handlers_.end()) handler->second();
}

void Form::expect_focus_loss() {
  if (active_) focus_loss_expected_ = true;
}

bool Form::own_window_shown() const {
  if (message_box_open_) return true;
  bool shown = false;
  GListPtr const windows(gtk_window_list_toplevels());
  for (GList* item = windows.get(); item != nullptr && !shown; item = item->next) {
    auto* other = GTK_WINDOW(item->data);
    if (GTK_WIDGET(other) == window_.get() || !gtk_widget_get_mapped(GTK_WIDGET(other))) continue;
    if (gtk_window_get_transient_for(other) == window()) {
      shown = true;
    } else if (GtkWidget* child = gtk_bin_get_child(GTK_BIN(other)); child != nullptr && GTK_IS_MENU(child)) {
      GtkWidget* owner = gtk_menu_get_attach_widget(GTK_MENU(child));
      shown = owner != nullptr && gtk_widget_get_toplevel(owner) == window_.get();
    }
  }
  return shown;
}

bool Form::holds_keyboard_focus() const {
  GdkWindow* own = gtk_widget_get_window(window_.get());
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

void Form::handle_is_active(GObject* /*window*/, GParamSpec* /*property*/, gpointer self) noexcept {
  auto& form = *static_cast<Form*>(self);
  bool const active = gtk_window_is_active(form.window()) != FALSE;
  if (active == form.active_) return;  // GTK also notifies when nothing changed
  form.active_ = active;
  if (!active) {
    form.focus_lent_to_own_window_ =
        std::exchange(form.focus_loss_expected_, false) || form.own_window_shown() || form.holds_keyboard_focus();
    return;
  }
  bool const ran_at_show = std::exchange(form.activation_ran_at_show_, false);
  if (std::exchange(form.focus_lent_to_own_window_, false) || ran_at_show) return;
  form.activated();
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

// The X server reports the window mapped once a window manager has framed and placed it: where
// it lies and the frame around it are known from then on. (GTK may paint it before.)
gboolean Form::handle_mapped(GtkWidget* widget, GdkEvent* /*event*/, gpointer self) noexcept {
  auto& form = *static_cast<Form*>(self);
  if (!form.work_area_ || std::exchange(form.placement_checked_, true)) return FALSE;
  GdkRectangle frame;
  gdk_window_get_frame_extents(gtk_widget_get_window(widget), &frame);
  GdkPoint const corner = fitted_position(frame, form.work_area_->at({frame.x, frame.y}));
  if (corner.x != frame.x || corner.y != frame.y) gtk_window_move(form.window(), corner.x, corner.y);
  return FALSE;
}

}  // namespace widgets
