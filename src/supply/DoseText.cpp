#include "supply/DoseText.h"

#include <algorithm>
#include <limits>

#include "supply/StockValue.h"

namespace supply {
namespace {

enum DosePosition { kPosNone = 0, kPosQuarter, kPosHalf, kPosOne, kPosTwo, kPosThree };

// Results beyond the signed 32-bit range are clamped to its nearest end.
std::int32_t clamp_to_int32(std::int64_t value) {
  constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();
  constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(std::clamp(value, kMin, kMax));
}

// Rounds stock / divisor to the nearest whole number, an exact half to the even neighbour.
std::int64_t divide_rounded_half_even(std::int64_t stock, std::int64_t divisor) {
  std::int64_t quotient = stock / divisor;
  std::int64_t const twice_remainder = 2 * (stock % divisor);
  std::int64_t const away = stock < 0 ? -1 : 1;
  if (twice_remainder * away > divisor || (twice_remainder * away == divisor && quotient % 2 != 0)) {
    quotient += away;
  }
  return quotient;
}

}  // namespace

int DoseIndex(std::string_view dose) {
  auto const found = std::find(kDoseTexts.begin(), kDoseTexts.end(), dose);
  return found == kDoseTexts.end() ? kPosNone : static_cast<int>(found - kDoseTexts.begin());
}

std::int32_t StockAfterDays(std::string_view stock, std::string_view dose, std::int32_t days) {
  std::int64_t const s = StockValue(stock);
  std::int64_t const d = days;
  switch (DoseIndex(dose)) {
    case kPosQuarter: return clamp_to_int32(s - d / 4);
    case kPosHalf: return clamp_to_int32(s - d / 2);
    case kPosOne: return clamp_to_int32(s - d);
    case kPosTwo: return clamp_to_int32(s - 2 * d);
    case kPosThree: return clamp_to_int32(s - 3 * d);
    default: return 0;
  }
}

std::int32_t DaysOfSupply(std::string_view stock, std::string_view dose, std::int32_t days) {
  std::int64_t const s = StockValue(stock);
  std::int64_t const d = days;
  switch (DoseIndex(dose)) {
    case kPosQuarter: return clamp_to_int32(4 * s - d % 4);
    case kPosHalf: return clamp_to_int32(2 * s - d % 2);
    case kPosOne: return clamp_to_int32(s);
    case kPosTwo: return clamp_to_int32(divide_rounded_half_even(s, 2));
    case kPosThree: return clamp_to_int32(divide_rounded_half_even(s, 3));
    default: return 0;
  }
}

}  // namespace supply
