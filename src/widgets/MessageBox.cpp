#include "widgets/MessageBox.h"

#include <gtk/gtk.h>

#include <string>
#include <utility>

#include "widgets/GtkPtr.h"

namespace widgets {
namespace {

MessageBoxRecorder& message_box_recorder() {
  static MessageBoxRecorder recorder;
  return recorder;
}

QuestionBoxRecorder& question_box_recorder() {
  static QuestionBoxRecorder recorder;
  return recorder;
}

// A modal box over `parent` with a caption and a text; the caller adds its buttons.
WindowPtr new_box(GtkWindow* parent, std::string_view caption, std::string_view text) {
  WindowPtr box(gtk_dialog_new());
  GtkWidget* dialog = box.get();
  gtk_window_set_title(GTK_WINDOW(dialog), std::string(caption).c_str());
  gtk_window_set_transient_for(GTK_WINDOW(dialog), parent);
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  gtk_window_set_resizable(GTK_WINDOW(dialog), FALSE);
  gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER_ON_PARENT);
  gtk_dialog_set_has_separator(GTK_DIALOG(dialog), FALSE);
  GtkWidget* label = gtk_label_new(std::string(text).c_str());
  gtk_misc_set_padding(GTK_MISC(label), 16, 12);
  gtk_box_pack_start(GTK_BOX(GTK_DIALOG(dialog)->vbox), label, TRUE, TRUE, 0);
  return box;
}

}  // namespace

void set_message_box_recorder(MessageBoxRecorder recorder) { message_box_recorder() = std::move(recorder); }

void set_question_box_recorder(QuestionBoxRecorder recorder) { question_box_recorder() = std::move(recorder); }

void message_box(Activation& over, std::string_view caption, std::string_view text) {
  if (message_box_recorder()) {
    message_box_recorder()(caption, text);
    return;
  }
  WindowPtr dialog = new_box(over.window(), caption, text);
  gtk_dialog_add_button(GTK_DIALOG(dialog.get()), "_OK", GTK_RESPONSE_OK);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog.get()), GTK_RESPONSE_OK);
  over.run_modal(std::move(dialog));
}

std::size_t question_box(Activation& over, std::string_view caption, std::string_view text,
                         std::vector<std::string_view> const& buttons, std::size_t cancel) {
  if (question_box_recorder()) return question_box_recorder()(caption, text, buttons);
  WindowPtr dialog = new_box(over.window(), caption, text);
  // Response ids are the button indices; GTK's own responses (Escape, closing) are negative.
  for (std::size_t index = 0; index < buttons.size(); ++index) {
    GtkWidget* button =
        gtk_dialog_add_button(GTK_DIALOG(dialog.get()), std::string(buttons[index]).c_str(), static_cast<gint>(index));
    // Enter must not be able to discard anything: the focus starts on the harmless choice.
    if (index == cancel) gtk_widget_grab_focus(button);
  }
  gtk_dialog_set_default_response(GTK_DIALOG(dialog.get()), static_cast<gint>(cancel));
  gint const response = over.run_modal(std::move(dialog));
  return response >= 0 && static_cast<std::size_t>(response) < buttons.size() ? static_cast<std::size_t>(response)
                                                                              : cancel;
}

}  // namespace widgets
