#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "program/OpenedSupply.h"
#include "storage/SavedValues.h"

// Which stocks a save is about to change by more than a count or a slip of the keyboard
// explains, so that the window asks before it writes them.
namespace program {

// A fall is large from this many tablets on, and only when it takes away more than half.
inline constexpr std::int64_t kLargeFallLeastTablets = 10;
// A rise is large when it goes beyond this many days of supply at the row's dose.
inline constexpr std::int32_t kLargeRiseMostDays = 400;

// One row's stock as the opening or the last save showed it and as the save would write it.
struct StockChange {
  std::optional<std::int64_t> before;  // none: a new row, or a stock that was no number
  std::int64_t after = 0;
  // The tablets added since through the pack box or as the later terms of a typed sum: a rise
  // by them is explained.
  std::int64_t added = 0;
  std::string_view dose;  // the dose the save writes, which the days of supply are counted at
};

// Whether the change is large: the stock falls by kLargeFallLeastTablets or more and by more
// than half of what it was (any such fall from a stock of 0 or less), or it rises, the added
// tablets left out, to more than kLargeRiseMostDays days of supply, counted at the dose the save
// writes; a dose changed alone is no rise. A row without a stock before counts from 0.
bool is_large_change(StockChange const& change);

// The tablets a typed sum adds to its first number: 50 for "12+50", 0 for a text that is no sum
// within the signed 32-bit range.
std::int64_t typed_sum_addition(std::string_view text);

// A row whose stock the save would change largely, and the change in words, as the history
// words it: "ASS 100: Vorrat 42 → 542 (+500)".
struct LargeChange {
  int n = 0;  // 1..10, the row in `input`
  std::string words;
};

// The rows of `input` with a medication whose stock changes largely against `shown` (what the
// opening or the last save showed), a medication matched by its name as the history matches it;
// `added` holds by medication name the tablets added through the pack box or typed sums since.
// Rows whose stock is no number are left to the input check.
std::vector<LargeChange> large_stock_changes(OpenedSupply const& shown, storage::SavedValues const& input,
                                             std::map<std::string, std::int64_t> const& added);

}  // namespace program
