// Dates as the supply file writes them, and the days between two of them.
#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "CalendarDay.h"
#include "supply/DateTime.h"

namespace {

using namespace supply;
using supply_testing::date;

TEST(DateTime, formats_and_reads_dates) {
  EXPECT_EQ(format_date(date(2026, 1, 5)), "05.01.2026");
  EXPECT_EQ(format_date(date(2026, 1, 5) + 0.999), "05.01.2026");
  EXPECT_EQ(format_date(kZeroDate), "30.12.1899");
  EXPECT_EQ(format_date_time(date(2026, 12, 14) + 10.0 / 24.0), "14.12.2026 10:00:00");
  EXPECT_EQ(format_date_time(date(2026, 12, 14) + (3600.0 + 62.0) / 86400.0), "14.12.2026 01:01:02");
  EXPECT_EQ(format_date_time(date(2026, 12, 14) + 0.99999999), "14.12.2026 23:59:59");
  EXPECT_EQ(date(1899, 12, 31), 1.0);
  EXPECT_EQ(date(2025, 12, 13), 46004.0);

  struct Case {
    std::string text;
    std::optional<DateTime> value;
  };
  std::vector<Case> const cases = {
      {"13.12.2025", date(2025, 12, 13)},
      {"13.12.2025  \t\r\n", date(2025, 12, 13)},
      {"5.3.2026", date(2026, 3, 5)},  // one-digit day and month are accepted
      {"29.02.2024", date(2024, 2, 29)},
      {"01.01.0001", date(1, 1, 1)},
      {"31.11.2025", std::nullopt},
      {"29.02.2025", std::nullopt},
      {"01.13.2025", std::nullopt},
      {"00.01.2025", std::nullopt},
      {"01.01.0000", std::nullopt},
      {"13.12.25", std::nullopt},
      {"13.12", std::nullopt},
      {"13.12.20255", std::nullopt},
      {" 13.12.2025", std::nullopt},
      {"13.12.2025x", std::nullopt},
      {"13-12-2025", std::nullopt},
      {"123.12.2025", std::nullopt},
      {"abc", std::nullopt},
      {"", std::nullopt},
  };
  for (auto const& [text, value] : cases) EXPECT_EQ(parse_date(text), value) << '"' << text << '"';
}

TEST(DateTime, dates_outside_years_1_to_9999_show_the_nearest_end) {
  EXPECT_EQ(format_date(add_days(date(2025, 12, 13), std::numeric_limits<std::int32_t>::max())), "31.12.9999");
  EXPECT_EQ(format_date(add_days(date(2025, 12, 13), std::numeric_limits<std::int32_t>::min())), "01.01.0001");
  EXPECT_EQ(format_date(std::numeric_limits<double>::quiet_NaN()), "30.12.1899");
}

TEST(DateTime, days_between_counts_whole_days_with_half_a_millisecond) {
  constexpr double kMillisecond = 1.0 / 86400000.0;
  DateTime const today = date(2025, 12, 15) + 10.0 / 24.0;
  EXPECT_EQ(days_between(today, date(2025, 12, 13)), 2);
  EXPECT_EQ(days_between(today, date(2025, 12, 15)), 0);
  EXPECT_EQ(days_between(today, date(2025, 12, 17)), 1);               // saved date two days ahead
  EXPECT_EQ(days_between(date(2025, 12, 15), date(2025, 12, 17)), 2);  // only at midnight
  EXPECT_EQ(days_between(date(2025, 12, 15) + 0.4 * kMillisecond, date(2025, 12, 17)), 2);
  EXPECT_EQ(days_between(date(2025, 12, 15) + 0.6 * kMillisecond, date(2025, 12, 17)), 1);
  EXPECT_EQ(days_between(1e300, 0.0), std::numeric_limits<std::int32_t>::max());
}

TEST(DateTime, local_now_is_today_in_local_time) {
  std::time_t const now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  DateTime const expected =
      date(local.tm_year + 1900, static_cast<unsigned>(local.tm_mon + 1), static_cast<unsigned>(local.tm_mday));
  DateTime const measured = local_now();
  EXPECT_GE(measured, expected);
  EXPECT_LT(measured, expected + 1.0 + 1.0 / 86400.0);  // a second's grace at midnight
}

}  // namespace
