#include "widgets/DateField.h"

#include <clocale>
#include <utility>

namespace widgets {
namespace {

// GTK's calendar takes its names and its first day of the week from the time locale as it is
// made; the locale is the program's for that moment only.
GtkWidget* calendar_in(std::string const& locale) {
  std::string const time_locale = std::setlocale(LC_TIME, nullptr);
  bool const switched = !locale.empty() && std::setlocale(LC_TIME, locale.c_str()) != nullptr;
  GtkWidget* calendar = gtk_calendar_new();
  if (switched) std::setlocale(LC_TIME, time_locale.c_str());
  return calendar;
}

}  // namespace

DateField::DateField(Parts& parent, std::string_view name, std::string_view label_with_mnemonic, DateFormat format,
                     std::string_view text)
    : format_(std::move(format)), entry_(gtk_entry_new()), calendar_(calendar_in(format_.calendar_locale)) {
  std::string const base(name);
  GtkWidget* label = gtk_label_new_with_mnemonic(std::string(label_with_mnemonic).c_str());
  gtk_misc_set_alignment(GTK_MISC(label), 0.0F, 0.5F);
  gtk_label_set_mnemonic_widget(GTK_LABEL(label), entry_);
  gtk_widget_set_name(entry_, (base + "_text").c_str());
  gtk_widget_set_name(calendar_, (base + "_calendar").c_str());
  gtk_entry_set_width_chars(GTK_ENTRY(entry_), 11);
  gtk_entry_set_activates_default(GTK_ENTRY(entry_), TRUE);
  std::string const reader_name = gtk_label_get_text(GTK_LABEL(label));
  atk_object_set_name(gtk_widget_get_accessible(entry_), reader_name.c_str());
  atk_object_set_name(gtk_widget_get_accessible(calendar_), (reader_name + " (Kalender)").c_str());

  GtkWidget* typed = gtk_vbox_new(FALSE, 4);
  gtk_box_pack_start(GTK_BOX(typed), label, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(typed), entry_, FALSE, FALSE, 0);
  GtkWidget* row = gtk_hbox_new(FALSE, 12);
  gtk_box_pack_start(GTK_BOX(row), typed, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(row), calendar_, FALSE, FALSE, 0);
  parent.add(row);

  gtk_entry_set_text(GTK_ENTRY(entry_), std::string(text).c_str());
  show_in_calendar(text);
  signals_[0] = handles::connect_signal(entry_, "changed", handle_changed, this);
  signals_[1] = handles::connect_signal(calendar_, "day-selected", handle_day_selected, this);
}

std::string DateField::text() const { return gtk_entry_get_text(GTK_ENTRY(entry_)); }

void DateField::show_in_calendar(std::string_view text) {
  std::optional<CalendarDay> const day = format_.read ? format_.read(text) : std::nullopt;
  if (!day) return;
  writing_ = true;
  gtk_calendar_select_month(GTK_CALENDAR(calendar_), static_cast<guint>(day->month - 1), static_cast<guint>(day->year));
  gtk_calendar_select_day(GTK_CALENDAR(calendar_), static_cast<guint>(day->day));
  writing_ = false;
}

void DateField::handle_changed(GtkEditable* editable, gpointer self) noexcept {
  auto& field = *static_cast<DateField*>(self);
  std::string const text = gtk_entry_get_text(GTK_ENTRY(editable));
  if (!field.writing_) field.show_in_calendar(text);
  if (field.change_handler_) field.change_handler_(text);
}

// Moving to another month also selects a day: the field follows whatever the calendar shows.
void DateField::handle_day_selected(GtkCalendar* calendar, gpointer self) noexcept {
  auto& field = *static_cast<DateField*>(self);
  if (field.writing_ || !field.format_.write) return;
  guint year = 0;
  guint month = 0;
  guint day = 0;
  gtk_calendar_get_date(calendar, &year, &month, &day);
  if (day == 0) return;
  std::string const text =
      field.format_.write({static_cast<int>(year), static_cast<int>(month) + 1, static_cast<int>(day)});
  field.writing_ = true;
  gtk_entry_set_text(GTK_ENTRY(field.entry_), text.c_str());
  field.writing_ = false;
}

}  // namespace widgets
