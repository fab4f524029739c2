#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace supply {

// The entries of every dose list, in list order. Position 0 means no dose chosen.
inline constexpr std::array<std::string_view, 6> kDoseTexts = {
    "wählen", "¼ tgl.", "½ tgl.", "1 tgl.", "2 tgl.", "3 tgl.",
};

inline constexpr std::string_view kNoDose = kDoseTexts[0];
inline constexpr std::string_view kQuarterDose = kDoseTexts[1];
inline constexpr std::string_view kHalfDose = kDoseTexts[2];

// Position 0..5 of a dose text in the dose list; any other text, the empty one included, gives 0.
int DoseIndex(std::string_view dose);

// Whole tablets left of the stock text after taking the dose for `days` days; 0 for no dose.
std::int32_t StockAfterDays(std::string_view stock, std::string_view dose, std::int32_t days);

// Days the stock text (as StockAfterDays left it for the same `days`) lasts at the dose.
std::int32_t DaysOfSupply(std::string_view stock, std::string_view dose, std::int32_t days);

}  // namespace supply
