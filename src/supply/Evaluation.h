#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "supply/DateTime.h"
#include "supply/Lamp.h"

namespace supply {

// The days passed since the last save and the advice on when saving is best.
struct Evaluation {
  DateTime saved_date = kZeroDate;  // the saved date, midnight
  std::int32_t days_passed = 0;     // whole days from saved_date to today, never negative
  Lamp lamp = Lamp::Green;          // green: today is a good day to save; red otherwise
  std::string advice;               // "(optimaler Zeitpunkt: ...)"
};

// Advice text for the days until the next good day to save (0 = today).
std::string save_advice(std::int32_t days_to_optimal_save);

// A save on any day keeps the part of a tablet already taken, so no day of supply is gained or
// lost; on the optimal day only whole tablets were used since the last save.
inline constexpr std::string_view kSaveKeepsBegunTablet =
    "eine Speicherung behält an jedem Tag die angebrochene Tablette";
inline constexpr std::string_view kSaveAdviceTip =
    "Speichern ist an jedem Tag richtig: eine angebrochene Tablette wird mit ihrem Rest gespeichert. Am optimalen "
    "Zeitpunkt sind seit der letzten Speicherung nur ganze Tabletten verbraucht.";

// What the save-time lamp means, for screen readers, with kSaveKeepsBegunTablet.
std::string save_lamp_description(Lamp lamp);

// Why the saved date cannot be counted from. Counting from it anyway would take decades, or a
// wrong number of days, off every stock, so no days are taken off then.
enum class SavedDateFault {
  None,
  Missing,        // the file names a medication but holds no date
  NoCalendarDay,  // the text is no date, or names no calendar day
  AfterToday,     // saved on a day that has not come yet: the clock was wrong once
};

// Judges the date of the file just read (nullopt when the file holds no date line). A file
// without any medication is never faulted, since no stock can be lost.
SavedDateFault saved_date_fault(std::optional<std::string_view> date_in_file, bool names_medication, DateTime today);

// The warning for a fault, naming the date text; empty for None.
std::string saved_date_warning(SavedDateFault fault, std::string_view date_text);

// Evaluates the saved date text against `today` and the doses the ten rows show. An empty
// date text keeps `previous_saved_date`; any other text that is no date gives the zero date.
// With a fault the days passed are 0.
Evaluation evaluate(std::string_view saved_date_text, DateTime previous_saved_date, DateTime today,
                    std::span<std::string const> shown_doses, SavedDateFault fault = SavedDateFault::None);

}  // namespace supply
