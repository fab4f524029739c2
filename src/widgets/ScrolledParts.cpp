#include "widgets/ScrolledParts.h"

#include <string>

namespace widgets {

ScrolledParts::ScrolledParts(Parts& parent, std::string_view name)
    : scrolled_(gtk_scrolled_window_new(nullptr, nullptr)), box_(gtk_vbox_new(FALSE, 0)) {
  gtk_widget_set_name(scrolled_, std::string(name).c_str());
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scrolled_), GTK_POLICY_AUTOMATIC, GTK_POLICY_AUTOMATIC);
  gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(scrolled_), GTK_SHADOW_NONE);
  gtk_scrolled_window_add_with_viewport(GTK_SCROLLED_WINDOW(scrolled_), box_);
  GtkWidget* viewport = gtk_bin_get_child(GTK_BIN(scrolled_));
  gtk_viewport_set_shadow_type(GTK_VIEWPORT(viewport), GTK_SHADOW_NONE);
  // Tab into a part out of view scrolls it into view.
  GtkScrolledWindow* scrolled = GTK_SCROLLED_WINDOW(scrolled_);
  gtk_container_set_focus_hadjustment(GTK_CONTAINER(box_), gtk_scrolled_window_get_hadjustment(scrolled));
  gtk_container_set_focus_vadjustment(GTK_CONTAINER(box_), gtk_scrolled_window_get_vadjustment(scrolled));
  size_request_ = handles::connect_signal(scrolled_, "size-request", handle_size_request, this, handles::Order::After);
  parent.add(scrolled_);
}

void ScrolledParts::add(GtkWidget* part) { gtk_box_pack_start(GTK_BOX(box_), part, FALSE, FALSE, 0); }

// A scrolled window asks only for room for its scroll bars; this one asks for its parts' size
// (the viewport's, with its own border), so that it scrolls only where it is given less.
void ScrolledParts::handle_size_request(GtkWidget* scrolled, GtkRequisition* requisition, gpointer /*self*/) noexcept {
  GtkRequisition parts{};
  gtk_widget_get_child_requisition(gtk_bin_get_child(GTK_BIN(scrolled)), &parts);
  auto const border = static_cast<gint>(2 * gtk_container_get_border_width(GTK_CONTAINER(scrolled)));
  requisition->width = parts.width + border;
  requisition->height = parts.height + border;
}

}  // namespace widgets
