#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "supply/DateTime.h"
#include "supply/EstimateLimits.h"

// How long a stock taken as needed lasts, estimated from the stocks the saves of the past kept.
namespace supply {

// Only stocks saved within kEstimateLookBackDays before today tell today's use; the first and
// the last of them must lie at least kLeastEstimateSpanDays apart, so a few days' chance do not
// decide (supply/EstimateLimits.h).

// A stock a save kept, and when.
struct StockSeen {
  DateTime when = kZeroDate;
  std::int32_t stock = 0;
};

// The use between the first and the last stock seen: the tablets the stock went down by, from
// save to save, over the calendar days between them. A rise is a pack added, no use.
struct UseEstimate {
  DateTime first_day = kZeroDate;  // midnight
  DateTime last_day = kZeroDate;   // midnight
  std::int64_t tablets_used = 0;   // more than 0
  std::int64_t span_days = 0;      // at least kLeastEstimateSpanDays
};

// The use the stocks seen tell for `today`, in any order; nothing when fewer than two lie within
// the look-back days and far enough apart, or when they tell no use.
std::optional<UseEstimate> estimate_use(std::span<StockSeen const> seen, DateTime today);

// Whole days `stock` lasts at the estimated use, rounded down; 0 for no stock.
std::int32_t estimated_days_of_supply(std::int32_t stock, UseEstimate const& use);

// The fewest whole tablets that last `days` days at the estimated use.
std::int64_t stock_lasting_estimate(std::int64_t days, UseEstimate const& use);

// "geschätzt aus dem Verbrauch vom 01.02. bis 14.03.2027 (0,4 Tabletten am Tag)"
std::string estimate_description(UseEstimate const& use);

}  // namespace supply
