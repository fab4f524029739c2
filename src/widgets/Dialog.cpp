#include "widgets/Dialog.h"

#include <string>
#include <utility>

namespace widgets {

Dialog::Dialog(Form& form, std::string_view name, std::string_view title, std::string_view close_caption)
    : form_(form), dialog_(gtk_dialog_new()), content_(gtk_vbox_new(FALSE, 10)) {
  GtkWidget* dialog = dialog_.get();
  std::string const title_text(title);
  gtk_widget_set_name(dialog, std::string(name).c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), title_text.c_str());
  gtk_window_set_transient_for(GTK_WINDOW(dialog), form_.window());
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  gtk_window_set_resizable(GTK_WINDOW(dialog), FALSE);
  gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER_ON_PARENT);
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
}

void Dialog::add(GtkWidget* part) { gtk_box_pack_start(GTK_BOX(content_), part, FALSE, FALSE, 0); }

void Dialog::set_description(std::string_view description) {
  atk_object_set_description(gtk_widget_get_accessible(dialog_.get()), std::string(description).c_str());
}

void Dialog::run() {
  if (dialog_) form_.run_modal(std::move(dialog_));
}

}  // namespace widgets
