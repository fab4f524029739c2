#include "widgets/CheckCell.h"

#include <string>

namespace widgets {

CheckCell::CheckCell(Grid& grid, int row, int column, std::string_view name, std::string_view accessible_name,
                     bool checked)
    : button_(gtk_check_button_new()) {
  gtk_widget_set_name(button_, std::string(name).c_str());
  atk_object_set_name(gtk_widget_get_accessible(button_), std::string(accessible_name).c_str());
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(button_), checked ? TRUE : FALSE);
  grid.put(row, column, button_);
  signals_[0] = handles::connect_signal(button_, "toggled", handle_toggled, this);
}

bool CheckCell::checked() const { return gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(button_)) != FALSE; }

void CheckCell::set_description(std::string_view description) {
  atk_object_set_description(gtk_widget_get_accessible(button_), std::string(description).c_str());
}

void CheckCell::handle_toggled(GtkToggleButton* button, gpointer self) noexcept {
  auto& cell = *static_cast<CheckCell*>(self);
  if (cell.toggle_handler_) cell.toggle_handler_(gtk_toggle_button_get_active(button) != FALSE);
}

}  // namespace widgets
