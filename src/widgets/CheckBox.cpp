#include "widgets/CheckBox.h"

#include <string>

namespace widgets {

CheckBox::CheckBox(Parts& parent, std::string_view name, std::string_view caption_with_mnemonic, bool checked)
    : button_(gtk_check_button_new_with_mnemonic(std::string(caption_with_mnemonic).c_str())) {
  gtk_widget_set_name(button_, std::string(name).c_str());
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(button_), checked ? TRUE : FALSE);
  GtkWidget* label = gtk_bin_get_child(GTK_BIN(button_));
  atk_object_set_name(gtk_widget_get_accessible(button_), gtk_label_get_text(GTK_LABEL(label)));
  parent.add(button_);
  toggled_ = handles::connect_signal(button_, "toggled", handle_toggled, this);
}

bool CheckBox::checked() const { return gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(button_)) != FALSE; }

void CheckBox::set_checked(bool checked) {
  setting_ = true;
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(button_), checked ? TRUE : FALSE);
  setting_ = false;
}

void CheckBox::set_description(std::string_view description) {
  atk_object_set_description(gtk_widget_get_accessible(button_), std::string(description).c_str());
}

void CheckBox::handle_toggled(GtkToggleButton* button, gpointer self) noexcept {
  auto& box = *static_cast<CheckBox*>(self);
  if (box.setting_ || !box.toggle_handler_) return;
  box.toggle_handler_(gtk_toggle_button_get_active(button) != FALSE);
}

}  // namespace widgets
