#include "widgets/Placement.h"

#include <chrono>
#include <utility>

namespace widgets {

Placement::Placement(GtkWindow* window, GtkWidget* client_area, Rect client, double scale)
    : window_(window), client_area_(client_area), scale_(scale) {
  // The window manager learns of the window only once it exists on the X server, and leaves the
  // resize handle off the frame only once it knows that the size is fixed.
  gtk_widget_realize(GTK_WIDGET(window_));
  set_fixed_size(client);
  request_frame_extents(gtk_widget_get_window(GTK_WIDGET(window_)));
  fit_scale(client);
  place_ = {scaled(client.left, scale_), scaled(client.top, scale_)};
  set_fixed_size(client);
  gtk_window_move(window_, place_.x, place_.y);
  mapped_ = handles::connect_signal(window_, "map-event", handle_mapped, this);
}

void Placement::set_fixed_size(Rect client) {
  gint const width = scaled(client.width, scale_);
  gint const height = scaled(client.height, scale_);
  gtk_widget_set_size_request(client_area_, width, height);
  GdkGeometry fixed_size{};
  fixed_size.min_width = fixed_size.max_width = width;
  fixed_size.min_height = fixed_size.max_height = height;
  gdk_window_set_geometry_hints(gtk_widget_get_window(GTK_WIDGET(window_)), &fixed_size,
                                static_cast<GdkWindowHints>(GDK_HINT_MIN_SIZE | GDK_HINT_MAX_SIZE));
}

void Placement::fit_scale(Rect client) {
  GdkWindow* own = gtk_widget_get_window(GTK_WIDGET(window_));
  work_area_.emplace(gdk_window_get_screen(own));
  GdkRectangle const area = work_area_->at({scaled(client.left, scale_), scaled(client.top, scale_)});
  auto const border = static_cast<int>(2 * gtk_container_get_border_width(GTK_CONTAINER(window_)));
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

void Placement::place() {
  GdkWindow* own = gtk_widget_get_window(GTK_WIDGET(window_));
  if (!frame_ && frame_extents_published(own)) frame_ = published_frame_extents(own);
  FrameExtents const frame = frame_.value_or(FrameExtents{});  // none, until a window manager says otherwise
  // The client area asks for its size exactly, whatever lies on it.
  gint width = 0;
  gint height = 0;
  gtk_widget_get_size_request(client_area_, &width, &height);
  auto const border = static_cast<gint>(2 * gtk_container_get_border_width(GTK_CONTAINER(window_)));
  GdkRectangle const outline{place_.x, place_.y, width + border + frame.width(), height + border + frame.height()};
  // With north-west gravity a window manager puts the frame's corner where the window is moved to.
  GdkPoint const corner = fitted_position(outline, work_area_->at(place_));
  gtk_window_move(window_, corner.x, corner.y);
}

// The X server reports the window mapped once a window manager has framed and placed it: where
// it lies and the frame around it are known from then on. (GTK may paint it before.)
gboolean Placement::handle_mapped(GtkWidget* widget, GdkEvent* /*event*/, gpointer self) noexcept {
  auto& placement = *static_cast<Placement*>(self);
  if (!placement.work_area_ || std::exchange(placement.checked_at_map_, true)) return FALSE;
  GdkRectangle frame;
  gdk_window_get_frame_extents(gtk_widget_get_window(widget), &frame);
  GdkPoint const corner = fitted_position(frame, placement.work_area_->at({frame.x, frame.y}));
  if (corner.x != frame.x || corner.y != frame.y) gtk_window_move(placement.window_, corner.x, corner.y);
  return FALSE;
}

}  // namespace widgets
