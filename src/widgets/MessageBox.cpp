#include "widgets/MessageBox.h"

#include <gtk/gtk.h>

#include <string>
#include <utility>

#include "widgets/GtkPtr.h"
#include "widgets/WindowIcon.h"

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

// A modal alert over `parent` with a caption and a text; the caller adds its buttons.
WindowPtr new_box(GtkWindow* parent, RgbaImage const* icon, GtkMessageType type, std::string_view caption,
                  std::string_view text) {
  WindowPtr box(
      gtk_message_dialog_new(parent, GTK_DIALOG_MODAL, type, GTK_BUTTONS_NONE, "%s", std::string(text).c_str()));
  GtkWidget* dialog = box.get();
  gtk_window_set_title(GTK_WINDOW(dialog), std::string(caption).c_str());
  gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER_ON_PARENT);
  // A task bar lists it, as it lists the window's other boxes.
  gtk_window_set_skip_taskbar_hint(GTK_WINDOW(dialog), FALSE);
  if (icon != nullptr && icon->width > 0) set_window_icon_when_realized(GTK_WINDOW(dialog), icon);
  // The text's lines are its own: an alert would break them again at a width of its choosing.
  // Nor does the text take the focus, which stays with the buttons.
  GListPtr const parts(
      gtk_container_get_children(GTK_CONTAINER(gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(dialog)))));
  for (GList* part = parts.get(); part != nullptr; part = part->next) {
    if (!GTK_IS_LABEL(part->data)) continue;
    gtk_label_set_line_wrap(GTK_LABEL(part->data), FALSE);
    gtk_label_set_selectable(GTK_LABEL(part->data), FALSE);
  }
  return box;
}

}  // namespace

void set_message_box_recorder(MessageBoxRecorder recorder) { message_box_recorder() = std::move(recorder); }

void set_question_box_recorder(QuestionBoxRecorder recorder) { question_box_recorder() = std::move(recorder); }

void message_box(Activation& over, RgbaImage const* icon, std::string_view caption, std::string_view text) {
  if (message_box_recorder()) {
    message_box_recorder()(caption, text);
    return;
  }
  WindowPtr dialog = new_box(over.window(), icon, GTK_MESSAGE_ERROR, caption, text);
  gtk_dialog_add_button(GTK_DIALOG(dialog.get()), "_OK", GTK_RESPONSE_OK);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog.get()), GTK_RESPONSE_OK);
  over.run_modal(std::move(dialog));
}

std::size_t question_box(Activation& over, RgbaImage const* icon, std::string_view caption, std::string_view text,
                         std::vector<std::string_view> const& buttons, std::size_t cancel) {
  if (question_box_recorder()) return question_box_recorder()(caption, text, buttons);
  WindowPtr dialog = new_box(over.window(), icon, GTK_MESSAGE_QUESTION, caption, text);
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
