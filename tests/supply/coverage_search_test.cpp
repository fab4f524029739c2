// The tablets missing for "Reicht es bis …?" against a search: for every daily dose, small stocks of
// both signs, every begun part and every day of the next two months, the count is the fewest
// tablets that make the stock last until the day, neither one more nor one fewer.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "supply/DateTime.h"
#include "supply/DoseText.h"
#include "supply/Planning.h"

namespace {

using namespace supply;

DateTime const today = to_date_time(std::chrono::year{2026} / 12 / 14) + 10.0 / 24.0;

// The fewest tablets added to `stock` whose days of supply reach `days`, by trying each count.
std::int64_t searched_missing(std::int32_t stock, Dose const& dose, std::int32_t begun, std::int32_t days) {
  std::int64_t added = 0;
  while (DaysOfSupply(static_cast<std::int32_t>(stock + added), dose, 0, begun) < days) ++added;
  return added;
}

TEST(Coverage, the_missing_tablets_are_the_fewest_a_search_finds) {
  int compared = 0;
  for (Dose const& dose : kDoses) {
    if (dose.kind != DoseKind::Daily) continue;
    for (std::int32_t begun = 0; begun <= kMostBegunQuarters; ++begun) {
      for (std::int32_t stock = -12; stock <= 40; ++stock) {
        for (std::int32_t days = 0; days <= 62; ++days) {
          DateTime const until = add_days(to_date_time(std::chrono::year{2026} / 12 / 14), days);
          std::int64_t const missing = searched_missing(stock, dose, begun, days);
          Coverage const found = coverage(stock, dose, begun, today, until);
          ASSERT_EQ(found.missing_tablets, missing)
              << dose.text << ", " << stock << " tablets, " << begun << " quarters begun, " << days << " days";
          ASSERT_EQ(found.covered, missing == 0)
              << dose.text << ", " << stock << " tablets, " << begun << " quarters begun, " << days << " days";
          ++compared;
        }
      }
    }
  }
  EXPECT_EQ(compared, 7 * 4 * 53 * 63);
}

}  // namespace
