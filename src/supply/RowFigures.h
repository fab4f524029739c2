#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "supply/DateTime.h"
#include "supply/Lamp.h"

namespace supply {

// What a row shows in place of days and a date it has none for.
inline constexpr std::string_view kNoFigure = "???";

// What one row shows after its stock was carried forward to today.
struct RowFigures {
  bool has_medication = false;  // false: only `lamp` (Off) applies, the rest stays as shown
  bool dose_chosen = false;     // false: the dose is no list entry or "wählen"; nothing is taken off
  // false: the stock text is no number in the signed 32-bit range; it is kept as it stands, and
  // days and date are kNoFigure
  bool stock_is_number = true;
  std::string stock_text;  // the lowered stock, also the new saved stock text
  // The number `stock_text` stands for, read once with it; nothing when it is no number.
  std::optional<std::int32_t> stock;
  // the quarters already taken of the begun tablet the stock counts whole: 0..kMostBegunQuarters,
  // also the new saved begun part
  std::int32_t begun_quarters = 0;
  std::int32_t days_of_supply = 0;
  std::string days_text;         // days of supply
  DateTime run_out = kZeroDate;  // today and the days of supply: the last day the stock lasts
  std::string date_text;         // run_out, "dd.mm.yyyy"; kNoFigure where the row has no date
  Lamp lamp = Lamp::Off;
};

// The lamp for a number of days of supply: green above kYellowLampMostDays, yellow above
// kRedLampMostDays, red otherwise.
Lamp lamp_for_days(std::int32_t days_of_supply);

// What a row's lamp means, for screen readers.
std::string row_lamp_description(Lamp lamp);
// The same for a row's figures, which also tell why a named row has none.
std::string row_lamp_description(RowFigures const& figures);

// Carries one row's stock, with `begun` quarters of a tablet taken, forward by `days_passed`
// days and works out its figures for `today`.
// A row whose name is empty (a name of blanks is not empty) has no medication. A row whose stock
// is no number in the signed 32-bit range keeps its stock text as it is, has no days and no
// date, and a red lamp. A row without a chosen dose keeps its stock text as it is, and lasts 0
// days.
RowFigures row_figures(std::string_view name, std::string_view dose, std::string_view stock, std::int32_t days_passed,
                       DateTime today, std::int32_t begun = 0);

// What a save of a row's input would show for `today`: its figures with no days passed, the
// begun part the row has kept through its edits (a pack added leaves the tablet begun). Input
// that has no figure (no dose chosen, or a stock that is no number, a sum not yet worked out
// included) has kNoFigure for days and date and the lamp Off.
RowFigures input_figures(std::string_view name, std::string_view dose, std::string_view stock, DateTime today,
                         std::int32_t begun = 0);

}  // namespace supply
