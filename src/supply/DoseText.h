#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace supply {

// One entry of the dose lists and what it means.
struct Dose {
  std::string_view text;
  std::int32_t quarters_per_day;  // quarter tablets taken a day; 0 for no dose chosen
};

// The entries of every dose list, in list order. Position 0 means no dose chosen.
inline constexpr std::array<Dose, 6> kDoses = {{
    {"wählen", 0},
    {"¼ tgl.", 1},
    {"½ tgl.", 2},
    {"1 tgl.", 4},
    {"2 tgl.", 8},
    {"3 tgl.", 12},
}};

inline constexpr std::string_view kNoDose = kDoses[0].text;

// Position 0..5 of a dose text in the dose list; any other text, the empty one included, gives 0.
int DoseIndex(std::string_view dose);

// The dose-list entry a dose text from the supply file stands for, as someone editing the file
// by hand writes it: an entry's text that differs only by blanks or tabs around it, by letter
// case or by a missing final dot, and "1/2 tgl." and "1/4 tgl." for "½ tgl." and "¼ tgl." with
// the same leeway. Nothing for any other text, the empty one included.
std::optional<std::string_view> dose_entry_for_file_text(std::string_view text);

// The list entry of a dose text; a text that is no entry, the empty one included, gives the
// first entry, no dose.
Dose const& dose_of(std::string_view text);

// A stock is kept as whole tablets, a begun one counted whole, and the quarters already taken
// of that begun tablet: 0 to kMostBegunQuarters. A dose of ¼ or ½ a day begins tablets; a whole
// dose leaves a begun part as it is.
inline constexpr std::int32_t kMostBegunQuarters = 3;

// The begun part a text of the supply file stands for: one digit from 0 to kMostBegunQuarters.
// Nothing for any other text, the empty one included.
std::optional<std::int32_t> begun_of_file_text(std::string_view text);

// How the supply file keeps a begun part: its digit, and no text at all for none.
std::string begun_file_text(std::int32_t begun);

// Whole tablets left of `stock`, with `begun` quarters of one already taken, after taking the
// dose for `days` days; 0 for no dose. A tablet begun counts as whole.
std::int32_t StockAfterDays(std::int32_t stock, Dose const& dose, std::int32_t days, std::int32_t begun = 0);

// The quarters taken of the begun tablet after the same `days`: 0 when none is begun. Without a
// dose nothing is taken, so `begun` stays.
std::int32_t begun_after_days(Dose const& dose, std::int32_t days, std::int32_t begun);

// Days `stock` (as StockAfterDays left it for the same `days` and `begun`) lasts at the dose; 0
// for no dose. Without a begun part half a day rounds to the even neighbour; with one, the
// quarters a dose cannot use whole count for nothing, so the days never exceed what is left.
std::int32_t DaysOfSupply(std::int32_t stock, Dose const& dose, std::int32_t days, std::int32_t begun = 0);

// The fewest whole tablets that, counted as the stock with `begun` quarters of one taken, last
// `days` days or more at the dose (which is one), by DaysOfSupply's rule without its clamping.
std::int64_t stock_lasting(std::int64_t days, Dose const& dose, std::int32_t begun);

// The same on the texts a row shows: the stock as StockValue reads it, the dose as a list entry.
std::int32_t StockAfterDays(std::string_view stock, std::string_view dose, std::int32_t days);
std::int32_t DaysOfSupply(std::string_view stock, std::string_view dose, std::int32_t days);

}  // namespace supply
