#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "supply/DateTime.h"
#include "supply/DoseText.h"
#include "supply/Lamp.h"
#include "supply/UseEstimate.h"

namespace supply {

// What a row shows in place of days and a date it has none for.
inline constexpr std::string_view kNoFigure = "???";

// What a row whose dose is not counted shows for days and date: a pause, or a dose taken as
// needed while the history tells no estimate of its use.
inline constexpr std::string_view kPausedFigure = "pausiert";
inline constexpr std::string_view kAsNeededFigure = "bei Bedarf";
// What marks days of supply that are estimated from the use the history shows: "≈40".
inline constexpr std::string_view kEstimateMark = "≈";

// What one row shows after its stock was carried forward to today.
struct RowFigures {
  bool has_medication = false;  // false: only `lamp` (Off) applies, the rest stays as shown
  bool dose_chosen = false;     // false: the dose is no list entry or "wählen"; nothing is taken off
  Dose dose{};                  // the dose-list entry the row's dose is
  // true: `days_of_supply`, `date_text` and the lamp tell how long the stock lasts. A pause, a
  // dose taken as needed without an estimate, a dose on intake days without a next intake day,
  // a stock that is no number and no dose have none.
  bool has_days = false;
  // false: the stock text is no number in the signed 32-bit range; it is kept as it stands, and
  // days and date are kNoFigure
  bool stock_is_number = true;
  std::string stock_text;  // the lowered stock, also the new saved stock text
  // The number `stock_text` stands for, read once with it; nothing when it is no number.
  std::optional<std::int32_t> stock;
  // the quarters already taken of the begun tablet the stock counts whole: 0..kMostBegunQuarters,
  // also the new saved begun part
  std::int32_t begun_quarters = 0;
  // A dose on intake days: the next one, today or later once carried forward, midnight;
  // nothing while the row has none, which is no figure.
  std::optional<DateTime> next_intake;
  // A dose taken as needed: the use its days are estimated from.
  std::optional<UseEstimate> estimate;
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
// days. A dose on intake days takes a tablet on each from `next_intake` up to yesterday and
// moves it on; without a next intake day it is as a stock that is no number. No days passed
// (a saved date that cannot be counted from gives none) take no intake day either. A pause and
// a dose taken as needed keep the stock and show their dose's figure text, with the lamp Off.
RowFigures row_figures(std::string_view name, std::string_view dose, std::string_view stock, std::int32_t days_passed,
                       DateTime today, std::int32_t begun = 0, std::optional<DateTime> next_intake = std::nullopt);

// The figures of a row taken as needed once the history tells its use: days and date estimated,
// marked kEstimateMark, and a lamp by the same limits. The stock is taken as the one the use's
// last day saw, so the run-out date is that day plus the days the stock lasts at that use. Any
// other row is returned as it is.
RowFigures with_estimate(RowFigures figures, UseEstimate const& use, DateTime today);

// What a save of a row's input would show for `today`: its figures with no days passed, the
// begun part the row has kept through its edits (a pack added leaves the tablet begun). Input
// that has no figure (no dose chosen, or a stock that is no number, a sum not yet worked out
// included) has kNoFigure for days and date and the lamp Off.
RowFigures input_figures(std::string_view name, std::string_view dose, std::string_view stock, DateTime today,
                         std::int32_t begun = 0, std::optional<DateTime> next_intake = std::nullopt);

}  // namespace supply
