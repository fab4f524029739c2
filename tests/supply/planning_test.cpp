// Planning ahead: lead times, order-by dates and the tablets missing for a chosen day.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "CalendarDay.h"
#include "supply/DateTime.h"
#include "supply/DoseText.h"
#include "supply/InputCheck.h"
#include "supply/Planning.h"
#include "supply/RowFigures.h"

namespace {

using namespace supply;
using supply_testing::date;

// The window opens at some time of the day; a day chosen for planning is midnight.
DateTime const today = date(2026, 12, 14) + 10.0 / 24.0;

TEST(LeadDays, a_whole_number_from_0_to_365_in_digits_is_a_lead_time) {
  struct Case {
    std::string text;
    std::optional<std::int32_t> days;
  };
  std::vector<Case> const cases = {
      {"0", 0},
      {"7", 7},
      {"365", 365},
      {"007", 7},
      {"0000000000000000021", 21},
      {"-1", {}},
      {"366", {}},
      {"abc", {}},
      {"", {}},
      {" 7", {}},
      {"7 ", {}},
      {"+7", {}},
      {"7.5", {}},
      {"99999999999", {}},
      {"1e2", {}},
  };
  for (auto const& [text, days] : cases) EXPECT_EQ(lead_days(text), days) << "„" << text << "“";
  EXPECT_EQ(kDefaultLeadDays, 7);
  EXPECT_EQ(lead_days(lead_text(kMostLeadDays)), kMostLeadDays);
}

// The figures a row has after `days_passed` days from a file's stock, and the missing tablets
// for `until`; checked against the figures of the stock with that many tablets more, and one fewer.
TEST(Coverage, the_fewest_missing_tablets_make_the_day_covered_and_one_fewer_does_not) {
  struct Case {
    std::string dose;
    std::string stock;
    std::int32_t days_passed;
    DateTime until;
    bool covered;
    std::int64_t missing;
  };
  std::vector<Case> const cases = {
      // 1 a day, 10 tablets: the last day is 24.12.
      {"1 tgl.", "10", 0, date(2026, 12, 24), true, 0},
      {"1 tgl.", "10", 0, date(2026, 12, 25), false, 1},
      {"1 tgl.", "10", 0, date(2026, 12, 13), true, 0},
      {"1 tgl.", "10", 0, date(2027, 1, 14), false, 21},
      // ½ a day, 5 tablets: 10 days; a tablet more gives two.
      {"½ tgl.", "5", 0, date(2026, 12, 24), true, 0},
      {"½ tgl.", "5", 0, date(2026, 12, 25), false, 1},
      {"½ tgl.", "5", 0, date(2026, 12, 26), false, 1},
      {"½ tgl.", "5", 0, date(2026, 12, 27), false, 2},
      // ¼ a day, 2 tablets: 8 days; a tablet more gives four.
      {"¼ tgl.", "2", 0, date(2026, 12, 22), true, 0},
      {"¼ tgl.", "2", 0, date(2026, 12, 23), false, 1},
      {"¼ tgl.", "2", 0, date(2026, 12, 27), false, 2},
      // 2 a day, 10 tablets: 5 days; the days of supply round half a day to even.
      {"2 tgl.", "10", 0, date(2026, 12, 19), true, 0},
      {"2 tgl.", "10", 0, date(2026, 12, 20), false, 1},
      {"2 tgl.", "10", 0, date(2026, 12, 21), false, 4},
      // 3 a day, 9 tablets: 3 days.
      {"3 tgl.", "9", 0, date(2026, 12, 17), true, 0},
      {"3 tgl.", "9", 0, date(2026, 12, 18), false, 2},
      {"3 tgl.", "9", 0, date(2027, 12, 17), false, 1094},
      // A stock below zero must first be made up.
      {"1 tgl.", "-5", 0, date(2026, 12, 14), false, 5},
      {"1 tgl.", "-5", 0, date(2026, 12, 15), false, 6},
      {"½ tgl.", "-3", 0, date(2026, 12, 14), false, 3},
      // A tablet begun counts whole in the stock, but the part of it taken is gone: after days
      // passed, the days of supply count only the quarters left of it.
      {"½ tgl.", "10", 3, date(2026, 12, 31), true, 0},
      {"½ tgl.", "10", 3, date(2027, 1, 1), false, 1},
      {"¼ tgl.", "10", 5, date(2027, 1, 18), true, 0},
      {"¼ tgl.", "10", 5, date(2027, 1, 19), false, 1},
      // The far end of the calendar.
      {"1 tgl.", "0", 0, date(9999, 12, 31), false, 2912095},
      // The ends of the stock's range, whose days of supply are clamped: the count is not.
      {"¼ tgl.", "-2147483648", 0, date(2026, 12, 15), false, 2147483649},
      {"¼ tgl.", "-2147483648", 0, date(2026, 12, 28), false, 2147483652},
      {"¼ tgl.", "-2147483648", 1, date(2026, 12, 28), false, 2147483652},
      {"½ tgl.", "-2147483648", 3, date(2027, 1, 1), false, 2147483658},
      {"3 tgl.", "-2147483648", 0, date(9999, 12, 31), false, 2147483648 + 8736284},
      {"¼ tgl.", "2147483647", 0, date(9999, 12, 31), true, 0},
      {"3 tgl.", "2147483647", 0, date(9999, 12, 31), true, 0},
      {"2 tgl.", "-2147483647", 0, date(2026, 12, 14), false, 2147483646},
  };
  for (Case const& c : cases) {
    std::string const& dose = c.dose;
    std::int32_t const days_passed = c.days_passed;
    DateTime const until = c.until;
    SCOPED_TRACE(dose + ", " + c.stock + " tablets, " + std::to_string(days_passed) + " days passed, until " +
                 format_date(until));
    RowFigures const figures = row_figures("Mittel", dose, c.stock, days_passed, today);
    RowPlan const plan = row_plan(figures, kDefaultLeadDays);
    ASSERT_TRUE(plan.planned);
    EXPECT_EQ(format_date(plan.run_out), figures.date_text);
    Coverage const found = coverage(std::stoi(figures.stock_text), dose_of(dose), figures.begun_quarters, today, until);
    EXPECT_EQ(found.covered, c.covered);
    EXPECT_EQ(found.missing_tablets, c.missing);
    // The run-out date of the stock with the missing tablets added, as the row would show it.
    auto const run_out_with = [&](std::int64_t added) {
      std::int32_t const total = static_cast<std::int32_t>(std::stoll(figures.stock_text) + added);
      return add_days(today, DaysOfSupply(total, dose_of(dose), days_passed));
    };
    EXPECT_GE(calendar_day(run_out_with(found.missing_tablets)), calendar_day(until));
    if (found.missing_tablets > 0) {
      EXPECT_LT(calendar_day(run_out_with(found.missing_tablets - 1)), calendar_day(until));
    }
  }
}

// The quarters already taken of a begun tablet are gone: the missing tablets make up for them.
TEST(Coverage, a_begun_part_from_the_file_counts_as_taken) {
  struct Case {
    std::string dose;
    std::string stock;
    std::int32_t begun;
    std::int32_t days_passed;
    DateTime until;
    std::int64_t missing;
  };
  std::vector<Case> const cases = {
      // ¼ a day, 2 tablets with ¾ of one taken: 5 days, to 19.12.
      {"¼ tgl.", "2", 3, 0, date(2026, 12, 19), 0},
      {"¼ tgl.", "2", 3, 0, date(2026, 12, 20), 1},
      {"¼ tgl.", "2", 3, 0, date(2026, 12, 23), 1},
      {"¼ tgl.", "2", 3, 0, date(2026, 12, 24), 2},
      // Two days later: 3 quarters left, to 17.12.
      {"¼ tgl.", "2", 3, 2, date(2026, 12, 17), 0},
      {"¼ tgl.", "2", 3, 2, date(2026, 12, 18), 1},
      // ½ a day, 5 tablets with half of one taken: 9 days.
      {"½ tgl.", "5", 2, 0, date(2026, 12, 23), 0},
      {"½ tgl.", "5", 2, 0, date(2026, 12, 24), 1},
      // A whole dose takes no begun part: 1 a day, 5 tablets with ¼ taken, lasts 4 days.
      {"1 tgl.", "5", 1, 0, date(2026, 12, 18), 0},
      {"1 tgl.", "5", 1, 0, date(2026, 12, 19), 1},
      {"2 tgl.", "5", 1, 0, date(2026, 12, 16), 0},
      {"2 tgl.", "5", 1, 0, date(2026, 12, 17), 2},
      {"¼ tgl.", "-2147483648", 3, 0, date(2026, 12, 15), 2147483649},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.dose + ", " + c.stock + " tablets, " + std::to_string(c.begun) + " quarters begun, " +
                 std::to_string(c.days_passed) + " days passed, until " + format_date(c.until));
    RowFigures const figures = row_figures("Mittel", c.dose, c.stock, c.days_passed, today, c.begun);
    Coverage const found =
        coverage(std::stoi(figures.stock_text), dose_of(c.dose), figures.begun_quarters, today, c.until);
    EXPECT_EQ(found.covered, c.missing == 0);
    EXPECT_EQ(found.missing_tablets, c.missing);
    auto const run_out_with = [&](std::int64_t added) {
      std::int32_t const total = static_cast<std::int32_t>(std::stoll(figures.stock_text) + added);
      return calendar_day(add_days(today, DaysOfSupply(total, dose_of(c.dose), 0, figures.begun_quarters)));
    };
    EXPECT_GE(run_out_with(found.missing_tablets), calendar_day(c.until));
    if (found.missing_tablets > 0) {
      EXPECT_LT(run_out_with(found.missing_tablets - 1), calendar_day(c.until));
    }
  }
}

// The count is worked out, not searched: ten rows of the lowest stock take no time.
TEST(Coverage, ten_rows_of_the_lowest_stock_are_planned_at_once) {
  RowFigures const figures = row_figures("Mittel", "¼ tgl.", "-2147483648", 0, today);
  auto const start = std::chrono::steady_clock::now();
  std::int64_t missing = 0;
  for (int row = 0; row < 10; ++row) {
    missing += coverage(std::stoi(figures.stock_text), dose_of("¼ tgl."), 0, today, date(2026, 12, 15)).missing_tablets;
  }
  auto const took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(missing, 10 * std::int64_t{2147483649});
  EXPECT_LT(took, std::chrono::milliseconds(1));
}

TEST(RowPlan, the_order_by_date_is_the_run_out_date_less_the_lead_time) {
  struct Case {
    std::string dose;
    std::string stock;
    std::int32_t lead;
    std::string run_out;
    std::string order_by;
  };
  std::vector<Case> const cases = {
      {"1 tgl.", "30", 0, "13.01.2027", "13.01.2027"},   {"1 tgl.", "30", 7, "13.01.2027", "06.01.2027"},
      {"1 tgl.", "30", 365, "13.01.2027", "13.01.2026"}, {"½ tgl.", "3", 7, "20.12.2026", "13.12.2026"},
      {"1 tgl.", "0", 7, "14.12.2026", "07.12.2026"},    {"3 tgl.", "-3", 0, "13.12.2026", "13.12.2026"},
  };
  for (auto const& [dose, stock, lead, run_out, order_by] : cases) {
    SCOPED_TRACE(dose + ", " + stock + ", lead " + std::to_string(lead));
    RowPlan const plan = row_plan(row_figures("Mittel", dose, stock, 0, today), lead);
    ASSERT_TRUE(plan.planned);
    EXPECT_EQ(format_date(plan.run_out), run_out);
    ASSERT_TRUE(plan.order_by.has_value());
    EXPECT_EQ(format_date(*plan.order_by), order_by);
  }
}

// A lead time entered that is none leaves the run-out date and gives no order-by date.
TEST(RowPlan, a_row_whose_lead_time_is_none_has_its_run_out_date_and_no_order_by_date) {
  RowPlan const plan = row_plan(row_figures("Mittel", "1 tgl.", "30", 0, today), lead_days("400"));
  ASSERT_TRUE(plan.planned);
  EXPECT_EQ(format_date(plan.run_out), "13.01.2027");
  EXPECT_FALSE(plan.order_by.has_value());
}

TEST(RowPlan, a_row_without_a_dose_a_number_or_a_name_has_no_plan) {
  EXPECT_FALSE(row_plan(row_figures("Mittel", "wählen", "30", 0, today), 7).planned);
  EXPECT_FALSE(row_plan(row_figures("Mittel", "1 tgl.", "1.000", 0, today), 7).planned);
  EXPECT_FALSE(row_plan(row_figures("", "1 tgl.", "30", 0, today), 7).planned);
  EXPECT_FALSE(row_plan(input_figures("Mittel", "1 tgl.", "12+", today), 7).planned);
}

TEST(InputCheck, a_named_row_needs_a_lead_time_from_0_to_365) {
  std::vector<RowInput> const rows = {
      {"A", "1 tgl.", "10", lead_days("366")}, {"B", "1 tgl.", "10", lead_days("0")}, {"C", "1 tgl.", "10"},
      {"D", "1 tgl.", "10", lead_days("")},    {"", "wählen", "", lead_days("abc")},  // an empty row's lead time is
                                                                                      // never saved
  };
  InputCheck const result = check_input(rows);
  EXPECT_FALSE(result.passed);
  EXPECT_EQ(result.report,
            "Keine gültige Vorlaufzeit für A gewählt: erlaubt sind 0 bis 365 Tage\r\n"
            "Keine gültige Vorlaufzeit für D gewählt: erlaubt sind 0 bis 365 Tage\r\n");
  ASSERT_TRUE(result.first_problem.has_value());
  EXPECT_EQ(result.first_problem->row, 1U);
  EXPECT_EQ(result.first_problem->part, RowPart::LeadTime);
}

}  // namespace
