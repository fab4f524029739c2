#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "Colors.h"
#include "DateTime.h"

namespace supply {

// The days passed since the last save and the advice on when saving is best.
struct Evaluation {
  DateTime saved_date = kZeroDate;  // the saved date, midnight
  std::int32_t days_passed = 0;     // whole days from saved_date to today, never negative
  Color lamp = clGreen;             // green: today is a good day to save
  std::string advice;               // "(optimaler Zeitpunkt: ...)"
};

// Advice text for the days until the next good day to save (0 = today).
std::string save_advice(std::int32_t days_to_optimal_save);

// What the save-time lamp's colour means, for screen readers.
std::string save_lamp_description(Color lamp);

// Evaluates the saved date text against `today` and the doses the ten rows show. An empty
// date text keeps `previous_saved_date`; any other text that is no date gives the zero date.
Evaluation evaluate(std::string_view saved_date_text, DateTime previous_saved_date, DateTime today,
                    std::span<std::string const> shown_doses);

}  // namespace supply
