#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace supply {

// How a dose takes tablets from the stock.
enum class DoseKind : std::uint8_t {
  None,      // no dose chosen: nothing is known to take off
  Daily,     // quarters_per_day quarter tablets every day
  Interval,  // one whole tablet on every intake day, cycle_days apart
  Paused,    // not taken for now: the stock stays as it is
  AsNeeded,  // taken as needed: the stock goes down only as the user enters it
};

// One entry of the dose lists and what it means.
struct Dose {
  std::string_view text;
  DoseKind kind = DoseKind::None;
  std::int32_t quarters_per_day = 0;  // Daily: quarter tablets taken a day; 0 for any other kind
  std::int32_t cycle_days = 0;        // Interval: days from one intake day to the next; 0 otherwise
};

// The entries of every dose list, in list order. Position 0 means no dose chosen. Entries keep
// their positions: new ones join at the end.
inline constexpr std::array<Dose, 13> kDoses = {{
    {"wählen", DoseKind::None},
    {"¼ tgl.", DoseKind::Daily, 1},
    {"½ tgl.", DoseKind::Daily, 2},
    {"1 tgl.", DoseKind::Daily, 4},
    {"2 tgl.", DoseKind::Daily, 8},
    {"3 tgl.", DoseKind::Daily, 12},
    {"1½ tgl.", DoseKind::Daily, 6},
    {"4 tgl.", DoseKind::Daily, 16},
    {"1 alle 2 Tage", DoseKind::Interval, 0, 2},
    {"1 alle 3 Tage", DoseKind::Interval, 0, 3},
    {"1 wöchentl.", DoseKind::Interval, 0, 7},
    {"pausiert", DoseKind::Paused},
    {"bei Bedarf", DoseKind::AsNeeded},
}};

inline constexpr std::string_view kNoDose = kDoses[0].text;

// Position in the dose list of a dose text in the dose list; any other text, the empty one included, gives 0.
int DoseIndex(std::string_view dose);

// The dose-list entry a dose text from the supply file stands for, as someone editing the file
// by hand writes it: an entry's text that differs only by blanks or tabs around it, by letter
// case or by a missing final dot; "1/2 tgl.", "1/4 tgl." and "1 1/2 tgl." for "½ tgl.", "¼ tgl."
// and "1½ tgl.", and "wöchentlich" or "woechentl." for "wöchentl.", with the same leeway.
// Nothing for any other text, the empty one included.
std::optional<std::string_view> dose_entry_for_file_text(std::string_view text);

// The list entry of a dose text; a text that is no entry, the empty one included, gives the
// first entry, no dose.
Dose const& dose_of(std::string_view text);

// A stock is kept as whole tablets, a begun one counted whole, and the quarters already taken
// of that begun tablet: 0 to kMostBegunQuarters. A daily dose of ¼, ½ or 1½ begins tablets; a
// whole one leaves a begun part as it is, and so do the doses of other kinds.
inline constexpr std::int32_t kMostBegunQuarters = 3;

// The begun part a text of the supply file stands for: one digit from 0 to kMostBegunQuarters.
// Nothing for any other text, the empty one included.
std::optional<std::int32_t> begun_of_file_text(std::string_view text);

// How the supply file keeps a begun part: its digit, and no text at all for none.
std::string begun_file_text(std::int32_t begun);

// Whether a dose takes tablets by a count of days: a daily dose, or one on intake days.
constexpr bool is_counted(Dose const& dose) { return dose.kind == DoseKind::Daily || dose.kind == DoseKind::Interval; }

// Whether a dose breaks tablets: ¼, ½ and 1½ a day.
constexpr bool breaks_tablets(Dose const& dose) {
  return dose.kind == DoseKind::Daily && dose.quarters_per_day % 4 != 0;
}

// Whole tablets left of `stock`, with `begun` quarters of one already taken, after taking a
// daily dose for `days` days; 0 for a dose of any other kind. A tablet begun counts as whole.
std::int32_t StockAfterDays(std::int32_t stock, Dose const& dose, std::int32_t days, std::int32_t begun = 0);

// The quarters taken of the begun tablet after the same `days`: 0 when none is begun. Without a
// dose nothing is taken, so `begun` stays.
std::int32_t begun_after_days(Dose const& dose, std::int32_t days, std::int32_t begun);

// Days `stock` (as StockAfterDays left it for the same `days` and `begun`) lasts at the dose; 0
// for a dose that is not counted. A whole daily dose without a begun part rounds half a day to
// the even neighbour; a dose that breaks tablets, or one with a begun part, counts only whole
// days, so the days never exceed what is left. A dose on intake days, with its next intake day
// today, lasts a cycle per tablet.
std::int32_t DaysOfSupply(std::int32_t stock, Dose const& dose, std::int32_t days, std::int32_t begun = 0);

// The fewest whole tablets that, counted as the stock with `begun` quarters of one taken, last
// `days` days or more at a daily dose, by DaysOfSupply's rule without its clamping.
std::int64_t stock_lasting(std::int64_t days, Dose const& dose, std::int32_t begun);

// The same on the texts a row shows: the stock as StockValue reads it, the dose as a list entry.
std::int32_t StockAfterDays(std::string_view stock, std::string_view dose, std::int32_t days);
std::int32_t DaysOfSupply(std::string_view stock, std::string_view dose, std::int32_t days);

}  // namespace supply
