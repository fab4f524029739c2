#include "widgets/PushButton.h"

#include <string>

namespace widgets {

PushButton::PushButton(Parts& parent, std::string_view name, std::string_view caption_with_mnemonic)
    : button_(gtk_button_new_with_mnemonic(std::string(caption_with_mnemonic).c_str())) {
  gtk_widget_set_name(button_, std::string(name).c_str());
  GtkWidget* label = gtk_bin_get_child(GTK_BIN(button_));
  atk_object_set_name(gtk_widget_get_accessible(button_), gtk_label_get_text(GTK_LABEL(label)));
  parent.add(button_);
  clicked_ = handles::connect_signal(button_, "clicked", handle_clicked, this);
}

void PushButton::set_tooltip(std::string_view text) { gtk_widget_set_tooltip_text(button_, std::string(text).c_str()); }

void PushButton::set_enabled(bool enabled) { gtk_widget_set_sensitive(button_, enabled ? TRUE : FALSE); }

void PushButton::set_visible(bool visible) {
  gtk_widget_set_no_show_all(button_, visible ? FALSE : TRUE);
  if (visible) {
    gtk_widget_show(button_);
  } else {
    gtk_widget_hide(button_);
  }
}

void PushButton::handle_clicked(GtkButton* /*button*/, gpointer self) noexcept {
  auto& button = *static_cast<PushButton*>(self);
  if (button.click_handler_) button.click_handler_();
}

}  // namespace widgets
