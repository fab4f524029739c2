#pragma once

#include <gtk/gtk.h>

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "handles/SignalConnection.h"
#include "widgets/Parts.h"

namespace widgets {

// A calendar day as GTK's calendar shows it: month 1..12.
struct CalendarDay {
  int year = 1;
  int month = 1;
  int day = 1;
};

// How a date field writes a day and reads a typed text: the caller's format.
struct DateFormat {
  std::function<std::string(CalendarDay)> write;
  std::function<std::optional<CalendarDay>(std::string_view text)> read;
  // The locale whose month and day names, and first day of the week, the calendar shows, so it
  // speaks the program's language whatever the user's time locale; empty for the user's.
  std::string calendar_locale = {};
};

// A date in a dialog: a mnemonic label, a field to type it into and GTK's calendar beside it.
// A day chosen in the calendar is written into the field; a text typed that is a day moves the
// calendar there. The field and the calendar carry the widget names "<name>_text" and
// "<name>_calendar", and the label's text as their names for a screen reader.
class DateField final {
 public:
  DateField(Parts& parent, std::string_view name, std::string_view label_with_mnemonic, DateFormat format,
            std::string_view text);
  DateField(DateField const&) = delete;
  DateField& operator=(DateField const&) = delete;
  ~DateField() = default;

  [[nodiscard]] std::string text() const;
  // Runs with the field's new text at every change, typed or chosen in the calendar.
  void on_change(std::function<void(std::string const& text)> handler) { change_handler_ = std::move(handler); }

 private:
  static void handle_changed(GtkEditable* editable, gpointer self) noexcept;
  static void handle_day_selected(GtkCalendar* calendar, gpointer self) noexcept;
  void show_in_calendar(std::string_view text);

  DateFormat format_;
  GtkWidget* entry_;     // the parent owns it
  GtkWidget* calendar_;  // the parent owns it
  bool writing_ = false;
  std::function<void(std::string const&)> change_handler_;
  std::array<handles::SignalConnection, 2> signals_;
};

}  // namespace widgets
