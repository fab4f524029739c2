#include "widgets/TextCell.h"

namespace widgets {

TextCell::TextCell(Grid& grid, int row, int column, std::string_view name, std::string_view accessible_name,
                   std::string_view text, int width_chars)
    : entry_(gtk_entry_new()) {
  gtk_widget_set_name(entry_, std::string(name).c_str());
  atk_object_set_name(gtk_widget_get_accessible(entry_), std::string(accessible_name).c_str());
  gtk_entry_set_width_chars(GTK_ENTRY(entry_), width_chars);
  gtk_entry_set_activates_default(GTK_ENTRY(entry_), TRUE);
  gtk_entry_set_text(GTK_ENTRY(entry_), std::string(text).c_str());
  grid.put(row, column, entry_);
  signals_[0] = handles::connect_signal(entry_, "changed", handle_changed, this);
}

std::string TextCell::text() const { return gtk_entry_get_text(GTK_ENTRY(entry_)); }

void TextCell::set_description(std::string_view description) {
  atk_object_set_description(gtk_widget_get_accessible(entry_), std::string(description).c_str());
}

void TextCell::handle_changed(GtkEditable* editable, gpointer self) noexcept {
  auto& cell = *static_cast<TextCell*>(self);
  if (cell.change_handler_) cell.change_handler_(gtk_entry_get_text(GTK_ENTRY(editable)));
}

}  // namespace widgets
