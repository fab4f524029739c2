#include "supply/DoseText.h"

#include <algorithm>
#include <array>
#include <limits>
#include <string>

#include "supply/StockValue.h"

namespace supply {
namespace {

constexpr std::int64_t kQuartersPerTablet = 4;

// Results beyond the signed 32-bit range are clamped to its nearest end.
std::int32_t clamp_to_int32(std::int64_t value) {
  constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();
  constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(std::clamp(value, kMin, kMax));
}

// Rounds value / divisor to the nearest whole number, an exact half to the even neighbour.
std::int64_t divide_rounded_half_even(std::int64_t value, std::int64_t divisor) {
  std::int64_t quotient = value / divisor;
  std::int64_t const twice_remainder = 2 * (value % divisor);
  std::int64_t const away = value < 0 ? -1 : 1;
  if (twice_remainder * away > divisor || (twice_remainder * away == divisor && quotient % 2 != 0)) {
    quotient += away;
  }
  return quotient;
}

// value / divisor rounded toward negative infinity; divisor > 0.
std::int64_t divide_rounded_down(std::int64_t value, std::int64_t divisor) {
  std::int64_t const quotient = value / divisor;
  return value % divisor < 0 ? quotient - 1 : quotient;
}

// Spellings of list entries a keyboard without ½ and ¼ gives.
struct DoseSpelling {
  std::string_view spelling;
  std::string_view entry;
};
constexpr std::array<DoseSpelling, 8> kPlainSpellings = {{
    {"1/2 tgl.", "½ tgl."},
    {"1/4 tgl.", "¼ tgl."},
    {"1 1/2 tgl.", "1½ tgl."},
    {"1 wöchentlich", "1 wöchentl."},
    {"1 woechentl.", "1 wöchentl."},
    {"1 woechentlich", "1 wöchentl."},
    {"wöchentlich", "1 wöchentl."},
    {"woechentl.", "1 wöchentl."},
}};

// Folds letter case: ASCII capitals, and the capitals of Latin-1 in UTF-8 ("WÄHLEN").
std::string case_folded(std::string_view text) {
  std::string folded(text);
  for (std::size_t i = 0; i < folded.size(); ++i) {
    auto const byte = static_cast<unsigned char>(folded[i]);
    if (byte >= 'A' && byte <= 'Z') {
      folded[i] = static_cast<char>(byte - 'A' + 'a');
    } else if (byte == 0xC3 && i + 1 < folded.size()) {
      // U+00C0..U+00DE but U+00D7 (×) are capitals; their small letters lie 0x20 higher.
      auto const next = static_cast<unsigned char>(folded[i + 1]);
      if (next >= 0x80 && next <= 0x9E && next != 0x97) folded[i + 1] = static_cast<char>(next + 0x20);
      ++i;
    }
  }
  return folded;
}

std::string_view without_blanks_around(std::string_view text) {
  std::size_t const first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// `folded` is a case-folded text without blanks around it.
bool spells(std::string_view folded, std::string_view spelling) {
  std::string const wanted = case_folded(spelling);
  if (folded == wanted) return true;
  return wanted.ends_with('.') && folded.size() + 1 == wanted.size() && wanted.starts_with(folded);
}

}  // namespace

std::optional<std::string_view> dose_entry_for_file_text(std::string_view text) {
  std::string const folded = case_folded(without_blanks_around(text));
  if (folded.empty()) return std::nullopt;
  for (Dose const& dose : kDoses) {
    if (spells(folded, dose.text)) return dose.text;
  }
  for (auto const& [spelling, entry] : kPlainSpellings) {
    if (spells(folded, spelling)) return entry;
  }
  return std::nullopt;
}

int DoseIndex(std::string_view dose) {
  auto const found =
      std::find_if(kDoses.begin(), kDoses.end(), [dose](Dose const& entry) { return entry.text == dose; });
  return found == kDoses.end() ? 0 : static_cast<int>(found - kDoses.begin());
}

Dose const& dose_of(std::string_view text) { return kDoses.at(static_cast<std::size_t>(DoseIndex(text))); }

std::optional<std::int32_t> begun_of_file_text(std::string_view text) {
  if (text.size() != 1 || text[0] < '0' || text[0] > '0' + kMostBegunQuarters) return std::nullopt;
  return text[0] - '0';
}

std::string begun_file_text(std::int32_t begun) { return begun == 0 ? std::string() : std::to_string(begun); }

// The quarters taken are counted off in whole tablets, truncated toward zero: a tablet begun
// stays in the stock until it is used up.
std::int32_t StockAfterDays(std::int32_t stock, Dose const& dose, std::int32_t days, std::int32_t begun) {
  if (dose.kind != DoseKind::Daily) return 0;
  std::int64_t const quarters_taken = std::int64_t{begun} + std::int64_t{dose.quarters_per_day} * days;
  return clamp_to_int32(std::int64_t{stock} - quarters_taken / kQuartersPerTablet);
}

std::int32_t begun_after_days(Dose const& dose, std::int32_t days, std::int32_t begun) {
  std::int64_t const quarters_taken = std::int64_t{begun} + std::int64_t{dose.quarters_per_day} * days;
  return static_cast<std::int32_t>(quarters_taken % kQuartersPerTablet);
}

// The stock counts a tablet begun as whole, so the quarters of it already taken are not there to
// take.
std::int32_t DaysOfSupply(std::int32_t stock, Dose const& dose, std::int32_t days, std::int32_t begun) {
  if (dose.kind == DoseKind::Interval) return clamp_to_int32(std::int64_t{dose.cycle_days} * stock);
  if (dose.kind != DoseKind::Daily) return 0;
  std::int64_t const quarters_per_day = dose.quarters_per_day;
  std::int64_t const quarters_begun = begun_after_days(dose, days, begun);
  std::int64_t const quarters_left = kQuartersPerTablet * stock - quarters_begun;
  // A begun part a dose cannot take whole (¾ of a tablet at one a day) lasts no day of its own,
  // nor does the half left over from 1½ a day.
  if (quarters_begun != 0 || breaks_tablets(dose)) {
    return clamp_to_int32(divide_rounded_down(quarters_left, quarters_per_day));
  }
  return clamp_to_int32(divide_rounded_half_even(quarters_left, quarters_per_day));
}

std::int64_t stock_lasting(std::int64_t days, Dose const& dose, std::int32_t begun) {
  std::int64_t const quarters_per_day = dose.quarters_per_day;
  // The fewest quarters left whose days of supply are `days`: with a begun part, or at a dose
  // that breaks tablets, every quarter of the days counts; without, the half of a day below
  // rounds up where it rounds to even.
  std::int64_t fewest_quarters = days * quarters_per_day;
  if (begun == 0 && !breaks_tablets(dose)) fewest_quarters += -quarters_per_day / 2 + (days % 2 == 0 ? 0 : 1);
  return -divide_rounded_down(-(fewest_quarters + begun), kQuartersPerTablet);
}

std::int32_t StockAfterDays(std::string_view stock, std::string_view dose, std::int32_t days) {
  return StockAfterDays(StockValue(stock), dose_of(dose), days);
}

std::int32_t DaysOfSupply(std::string_view stock, std::string_view dose, std::int32_t days) {
  return DaysOfSupply(StockValue(stock), dose_of(dose), days);
}

}  // namespace supply
