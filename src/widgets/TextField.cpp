#include "widgets/TextField.h"

#include <utility>

namespace widgets {

TextField::TextField(Parts& parent, std::string_view name, std::string_view label_with_mnemonic, std::string_view text,
                     int width_chars)
    : entry_(gtk_entry_new()) {
  GtkWidget* label = gtk_label_new_with_mnemonic(std::string(label_with_mnemonic).c_str());
  gtk_label_set_mnemonic_widget(GTK_LABEL(label), entry_);
  gtk_widget_set_name(entry_, std::string(name).c_str());
  atk_object_set_name(gtk_widget_get_accessible(entry_), gtk_label_get_text(GTK_LABEL(label)));
  gtk_entry_set_width_chars(GTK_ENTRY(entry_), width_chars);
  gtk_entry_set_activates_default(GTK_ENTRY(entry_), TRUE);
  gtk_entry_set_text(GTK_ENTRY(entry_), std::string(text).c_str());
  GtkWidget* row = gtk_hbox_new(FALSE, 6);
  gtk_box_pack_start(GTK_BOX(row), label, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(row), entry_, FALSE, FALSE, 0);
  parent.add(row);
  signals_[0] = handles::connect_signal(entry_, "changed", handle_changed, this);
}

std::string TextField::text() const { return gtk_entry_get_text(GTK_ENTRY(entry_)); }

void TextField::handle_changed(GtkEditable* editable, gpointer self) noexcept {
  auto& field = *static_cast<TextField*>(self);
  if (field.change_handler_) field.change_handler_(gtk_entry_get_text(GTK_ENTRY(editable)));
}

}  // namespace widgets
