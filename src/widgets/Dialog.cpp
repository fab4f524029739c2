#include "widgets/Dialog.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <utility>

#include "widgets/GtkPtr.h"
#include "widgets/WorkArea.h"

namespace widgets {

Dialog::Dialog(Form& form, std::string_view name, std::string_view title, std::string_view close_caption)
    : form_(form), dialog_(gtk_dialog_new()), content_(gtk_vbox_new(FALSE, 10)) {
  GtkWidget* dialog = dialog_.get();
  std::string const title_text(title);
  gtk_widget_set_name(dialog, std::string(name).c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), title_text.c_str());
  gtk_window_set_transient_for(GTK_WINDOW(dialog), form_.window());
  form_.lend_icon(GTK_WINDOW(dialog));
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  gtk_window_set_resizable(GTK_WINDOW(dialog), FALSE);
  gtk_dialog_set_has_separator(GTK_DIALOG(dialog), FALSE);
  gtk_container_set_border_width(GTK_CONTAINER(content_), 12);
  gtk_box_pack_start(GTK_BOX(GTK_DIALOG(dialog)->vbox), content_, TRUE, TRUE, 0);
  // Escape and the window's close button give GTK_RESPONSE_DELETE_EVENT; every answer ends it.
  GtkWidget* close = gtk_dialog_add_button(GTK_DIALOG(dialog), std::string(close_caption).c_str(), GTK_RESPONSE_CLOSE);
  gtk_widget_set_name(close, (std::string(name) + "_close").c_str());
  // A reader's name for a button made from a stock id can come out empty; the shown text is it.
  if (GtkWidget* label = gtk_bin_get_child(GTK_BIN(close)); label != nullptr && GTK_IS_LABEL(label)) {
    atk_object_set_name(gtk_widget_get_accessible(close), gtk_label_get_text(GTK_LABEL(label)));
  }
  atk_object_set_name(gtk_widget_get_accessible(dialog), title_text.c_str());
  signals_.push_back(handles::connect_signal(dialog, "size-request", handle_size_request, this, handles::Order::After));
  signals_.push_back(handles::connect_signal(dialog, "map-event", handle_mapped, this));
  signals_.push_back(handles::connect_signal(dialog, "configure-event", handle_configure, this));
}

void Dialog::add(GtkWidget* part) {
  // A part that scrolls takes what the dialog lacks to fit its screen; the others keep their size.
  gboolean const scrolls = GTK_IS_SCROLLED_WINDOW(part) ? TRUE : FALSE;
  gtk_box_pack_start(GTK_BOX(content_), part, scrolls, scrolls, 0);
}

void Dialog::set_description(std::string_view description) {
  atk_object_set_description(gtk_widget_get_accessible(dialog_.get()), std::string(description).c_str());
}

void Dialog::run() {
  if (!dialog_) return;
  place();
  form_.run_modal(std::move(dialog_));
}

void Dialog::place() {
  GtkWidget* dialog = dialog_.get();
  GdkRectangle over;
  gdk_window_get_frame_extents(gtk_widget_get_window(GTK_WIDGET(form_.window())), &over);
  GdkPoint const centre{over.x + over.width / 2, over.y + over.height / 2};
  GdkScreen* screen = gtk_widget_get_screen(dialog);
  // The size is the one the dialog shows with: its parts shown.
  gtk_widget_show_all(GTK_DIALOG(dialog)->vbox);
  gtk_widget_realize(dialog);
  GdkWindow* own = gtk_widget_get_window(dialog);
  if (frame_extents_told_in_advance(screen)) {
    // A window manager leaves the resize handle off the frame of a window whose size is fixed,
    // and tells the frame as it will be once it knows that.
    GtkRequisition natural{};
    gtk_widget_size_request(dialog, &natural);
    GdkGeometry fixed_size{};
    fixed_size.min_width = fixed_size.max_width = natural.width;
    fixed_size.min_height = fixed_size.max_height = natural.height;
    gdk_window_set_geometry_hints(own, &fixed_size, static_cast<GdkWindowHints>(GDK_HINT_MIN_SIZE | GDK_HINT_MAX_SIZE));
    request_frame_extents(own);
    // A window manager answers at once; one that does not within a second will not.
    frame_ = awaited_frame_extents(own, std::chrono::seconds(1)).value_or(FrameExtents{});
  }
  // From here on within the work area.
  work_area_ = WorkArea(screen).at(centre);
  gtk_widget_queue_resize(dialog);
  GtkRequisition size{};
  gtk_widget_size_request(dialog, &size);
  int const width = size.width + frame_.width();
  int const height = size.height + frame_.height();
  GdkPoint const corner = fitted_position({centre.x - width / 2, centre.y - height / 2, width, height}, *work_area_);
  gtk_window_move(GTK_WINDOW(dialog), corner.x, corner.y);
}

int Dialog::scroll_bar_width() const {
  int widest = 0;
  GListPtr const parts(gtk_container_get_children(GTK_CONTAINER(content_)));
  for (GList* part = parts.get(); part != nullptr; part = part->next) {
    if (!GTK_IS_SCROLLED_WINDOW(part->data)) continue;
    GtkRequisition bar{};
    gtk_widget_size_request(gtk_scrolled_window_get_vscrollbar(GTK_SCROLLED_WINDOW(part->data)), &bar);
    gint spacing = 0;
    gtk_widget_style_get(GTK_WIDGET(part->data), "scrollbar-spacing", &spacing, nullptr);
    widest = std::max(widest, bar.width + spacing);
  }
  return widest;
}

// The dialog asks for no more than the work area holds, frame included; its box gives the parts
// that scroll less room by as much.
void Dialog::handle_size_request(GtkWidget* /*dialog*/, GtkRequisition* requisition, gpointer self) noexcept {
  auto const& box = *static_cast<Dialog*>(self);
  if (!box.work_area_) return;
  int const width = std::max(1, box.work_area_->width - box.frame_.width());
  int const height = std::max(1, box.work_area_->height - box.frame_.height());
  // With less height the parts that scroll show a vertical scroll bar: where there is room, the
  // dialog is wider by as much, so that they need no horizontal one for it.
  if (requisition->height > height) requisition->width += box.scroll_bar_width();
  requisition->width = std::min(requisition->width, width);
  requisition->height = std::min(requisition->height, height);
}

void Dialog::keep_inside(GtkWidget* dialog) const {
  GdkRectangle frame;
  gdk_window_get_frame_extents(gtk_widget_get_window(dialog), &frame);
  GdkPoint const corner = fitted_position(frame, *work_area_);
  if (corner.x != frame.x || corner.y != frame.y) gtk_window_move(GTK_WINDOW(dialog), corner.x, corner.y);
}

// The X server reports the dialog mapped once a window manager has framed and placed it: its
// frame is known from then on.
gboolean Dialog::handle_mapped(GtkWidget* dialog, GdkEvent* /*event*/, gpointer self) noexcept {
  auto& box = *static_cast<Dialog*>(self);
  if (!box.work_area_) return FALSE;
  box.mapped_size_ = GdkPoint{gdk_window_get_width(gtk_widget_get_window(dialog)),
                              gdk_window_get_height(gtk_widget_get_window(dialog))};
  box.keep_inside(dialog);
  return FALSE;
}

// A dialog that grows as its texts change moves back into the work area by the least distance.
// Only a change of size counts: while a window manager frames the dialog, where it lies passes
// through places that are none.
gboolean Dialog::handle_configure(GtkWidget* dialog, GdkEventConfigure* event, gpointer self) noexcept {
  auto& box = *static_cast<Dialog*>(self);
  if (!box.work_area_ || !box.mapped_size_) return FALSE;
  if (event->width == box.mapped_size_->x && event->height == box.mapped_size_->y) return FALSE;
  box.mapped_size_ = GdkPoint{event->width, event->height};
  box.keep_inside(dialog);
  return FALSE;
}

}  // namespace widgets
