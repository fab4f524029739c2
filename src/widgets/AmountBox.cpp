#include "widgets/AmountBox.h"

#include <cstddef>
#include <string_view>
#include <utility>

#include "handles/GLibPtr.h"

namespace widgets {
namespace {

bool all_digits(std::string_view text) {
  for (char const c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// Whether `inserted` can go into `entry` whole in place of its characters from `start` to `end`.
// GTK's own limit on the length would take only the digits that fit: another number than the one
// pasted.
bool fits_whole(GtkEntry* entry, std::string_view inserted, gint start, gint end) {
  if (!all_digits(inserted)) return false;
  gint const limit = gtk_entry_get_max_length(entry);
  auto const kept = static_cast<std::size_t>(gtk_entry_get_text_length(entry) - (end - start));
  return limit == 0 || kept + inserted.size() <= static_cast<std::size_t>(limit);
}

// The entry was kept alive for the clipboard's answer; a box closed meanwhile takes nothing.
void paste_received(GtkClipboard* /*clipboard*/, gchar const* text, gpointer data) noexcept {
  handles::GObjectPtr<GtkEntry> const entry(GTK_ENTRY(data));
  GtkWidget* field = GTK_WIDGET(entry.get());
  GtkEditable* editable = GTK_EDITABLE(field);
  if (text == nullptr || gtk_widget_get_parent(field) == nullptr) return;
  // The pasted text takes the selection's place; without one both bounds are the cursor.
  gint start = 0;
  gint end = 0;
  gtk_editable_get_selection_bounds(editable, &start, &end);
  if (!fits_whole(entry.get(), text, start, end)) {
    gtk_widget_error_bell(field);
    return;
  }
  if (start != end) gtk_editable_delete_text(editable, start, end);
  gtk_editable_insert_text(editable, text, -1, &start);
  gtk_editable_set_position(editable, start);
}

int digit_count(int number) {
  int count = 1;
  for (; number >= 10; number /= 10) ++count;
  return count;
}

GtkWidget* new_label(std::string const& text) {
  GtkWidget* label = gtk_label_new(text.c_str());
  gtk_misc_set_alignment(GTK_MISC(label), 0.0F, 0.5F);
  return label;
}

}  // namespace

AmountBox::AmountBox(Form& form, AmountQuestion question)
    : form_(form),
      question_(std::move(question)),
      dialog_(gtk_dialog_new()),
      field_(gtk_entry_new()),
      preview_(new_label("")) {
  GtkWidget* dialog = dialog_.get();
  gtk_widget_set_name(dialog, "AmountBox");
  gtk_window_set_title(GTK_WINDOW(dialog), question_.caption.c_str());
  gtk_window_set_transient_for(GTK_WINDOW(dialog), form_.window());
  form_.lend_icon(GTK_WINDOW(dialog));
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  gtk_window_set_resizable(GTK_WINDOW(dialog), FALSE);
  gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER_ON_PARENT);
  gtk_dialog_set_has_separator(GTK_DIALOG(dialog), FALSE);

  GtkWidget* question_label = new_label(question_.text);
  gtk_label_set_mnemonic_widget(GTK_LABEL(question_label), field_);
  gtk_widget_set_name(field_, "AmountBox_amount");
  gtk_widget_set_name(preview_, "AmountBox_preview");
  gtk_entry_set_max_length(GTK_ENTRY(field_), digit_count(question_.maximum));
  gtk_entry_set_width_chars(GTK_ENTRY(field_), digit_count(question_.maximum) + 2);
  gtk_entry_set_activates_default(GTK_ENTRY(field_), TRUE);
  if (question_.initial) gtk_entry_set_text(GTK_ENTRY(field_), std::to_string(*question_.initial).c_str());

  GtkWidget* field_row = gtk_hbox_new(FALSE, 0);
  gtk_box_pack_start(GTK_BOX(field_row), field_, FALSE, FALSE, 0);
  GtkWidget* content = gtk_vbox_new(FALSE, 8);
  gtk_container_set_border_width(GTK_CONTAINER(content), 12);
  gtk_box_pack_start(GTK_BOX(content), question_label, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(content), field_row, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(content), preview_, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(GTK_DIALOG(dialog)->vbox), content, TRUE, TRUE, 0);

  gtk_dialog_add_button(GTK_DIALOG(dialog), question_.cancel.c_str(), GTK_RESPONSE_CANCEL);
  gtk_dialog_add_button(GTK_DIALOG(dialog), question_.accept.c_str(), GTK_RESPONSE_ACCEPT);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);

  AtkObject* box_object = gtk_widget_get_accessible(dialog);
  atk_object_set_name(box_object, question_.caption.c_str());
  atk_object_set_description(box_object, question_.text.c_str());
  atk_object_set_name(gtk_widget_get_accessible(field_), question_.text.c_str());

  signals_[0] = handles::connect_signal(field_, "insert-text", handle_insert_text, this);
  signals_[1] = handles::connect_signal(field_, "paste-clipboard", handle_paste_clipboard, this);
  signals_[2] = handles::connect_signal(field_, "changed", handle_changed, this);
  show_amount();
  // Typing replaces the amount offered at start.
  gtk_widget_grab_focus(field_);
}

std::optional<int> AmountBox::run() {
  gint const response = form_.run_modal(std::move(dialog_));
  return response == GTK_RESPONSE_ACCEPT ? amount_ : std::nullopt;
}

// Connected before the entry's own handler, which cuts the text to the field's length.
void AmountBox::handle_insert_text(GtkEditable* editable, gchar* text, gint length, gint* position,
                                   gpointer /*self*/) noexcept {
  std::string_view const inserted =
      length < 0 ? std::string_view(text) : std::string_view(text, static_cast<std::size_t>(length));
  if (fits_whole(GTK_ENTRY(editable), inserted, *position, *position)) return;
  gtk_widget_error_bell(GTK_WIDGET(editable));
  g_signal_stop_emission_by_name(editable, "insert-text");
}

// The entry's own paste deletes the selection before it inserts, so a refused insertion would
// still lose the selection: the box fetches the clipboard's text itself and checks it first.
void AmountBox::handle_paste_clipboard(GtkEntry* entry, gpointer /*self*/) noexcept {
  g_signal_stop_emission_by_name(entry, "paste-clipboard");
  GtkWidget* field = GTK_WIDGET(entry);
  if (!gtk_editable_get_editable(GTK_EDITABLE(entry))) {
    gtk_widget_error_bell(field);
    return;
  }
  gtk_clipboard_request_text(gtk_widget_get_clipboard(field, GDK_SELECTION_CLIPBOARD), paste_received,
                             g_object_ref(entry));
}

void AmountBox::handle_changed(GtkEditable* /*editable*/, gpointer self) noexcept {
  static_cast<AmountBox*>(self)->show_amount();
}

void AmountBox::show_amount() {
  std::string_view const text = gtk_entry_get_text(GTK_ENTRY(field_));
  amount_.reset();
  // The length is bounded by the maximum's digits, so the number fits an int.
  if (!text.empty() && all_digits(text)) {
    int number = 0;
    for (char const c : text) number = number * 10 + (c - '0');
    if (number >= question_.minimum && number <= question_.maximum) amount_ = number;
  }
  std::string const preview = question_.preview ? question_.preview(amount_) : std::string();
  gtk_label_set_text(GTK_LABEL(preview_), preview.c_str());
  atk_object_set_description(gtk_widget_get_accessible(field_), preview.c_str());
  gtk_dialog_set_response_sensitive(GTK_DIALOG(gtk_widget_get_toplevel(field_)), GTK_RESPONSE_ACCEPT,
                                    amount_ ? TRUE : FALSE);
}

}  // namespace widgets
