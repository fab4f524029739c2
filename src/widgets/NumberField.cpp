#include "widgets/NumberField.h"

#include <utility>

namespace widgets {

NumberField::NumberField(Grid& grid, int row, int column, std::string_view name, std::string_view accessible_name,
                         int minimum, int maximum, Reading read, std::string_view text)
    : read_(read), spin_(gtk_spin_button_new_with_range(minimum, maximum, 1)) {
  gtk_widget_set_name(spin_, std::string(name).c_str());
  atk_object_set_name(gtk_widget_get_accessible(spin_), std::string(accessible_name).c_str());
  gtk_spin_button_set_digits(GTK_SPIN_BUTTON(spin_), 0);
  // Letters and signs stay in the field: the caller tells what is wrong with them.
  gtk_spin_button_set_numeric(GTK_SPIN_BUTTON(spin_), FALSE);
  gtk_spin_button_set_update_policy(GTK_SPIN_BUTTON(spin_), GTK_UPDATE_IF_VALID);
  gtk_entry_set_width_chars(GTK_ENTRY(spin_), 4);
  gtk_entry_set_activates_default(GTK_ENTRY(spin_), TRUE);
  grid.put(row, column, spin_);
  std::string const shown(text);
  if (std::optional<std::int32_t> const number = read_(shown))
    gtk_spin_button_set_value(GTK_SPIN_BUTTON(spin_), *number);
  gtk_entry_set_text(GTK_ENTRY(spin_), shown.c_str());
  signals_[0] = handles::connect_signal(spin_, "input", handle_input, this);
  signals_[1] = handles::connect_signal(spin_, "output", handle_output, this);
  signals_[2] = handles::connect_signal(spin_, "changed", handle_changed, this);
}

std::string NumberField::text() const { return gtk_entry_get_text(GTK_ENTRY(spin_)); }

// GTK reads the text into the number as the field loses the focus or steps; a text that is no
// number in the range is an error, which makes GTK write the last number back unless the output
// below keeps the text.
gint NumberField::handle_input(GtkSpinButton* spin, gdouble* value, gpointer self) noexcept {
  auto& field = *static_cast<NumberField*>(self);
  if (std::optional<std::int32_t> const number = field.read_(gtk_entry_get_text(GTK_ENTRY(spin)))) {
    *value = *number;
    return TRUE;
  }
  field.keep_typed_ = true;
  return GTK_INPUT_ERROR;
}

gboolean NumberField::handle_output(GtkSpinButton* /*spin*/, gpointer self) noexcept {
  auto& field = *static_cast<NumberField*>(self);
  return std::exchange(field.keep_typed_, false) ? TRUE : FALSE;
}

void NumberField::handle_changed(GtkEditable* editable, gpointer self) noexcept {
  auto& field = *static_cast<NumberField*>(self);
  if (field.change_handler_) field.change_handler_(gtk_entry_get_text(GTK_ENTRY(editable)));
}

}  // namespace widgets
