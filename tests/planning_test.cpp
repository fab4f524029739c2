// Planning ahead: lead times, order-by dates and the tablets missing for a chosen day.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "supply/DateTime.h"
#include "supply/DoseText.h"
#include "supply/InputCheck.h"
#include "supply/Planning.h"
#include "supply/RowFigures.h"

namespace {

using namespace supply;

DateTime date(int y, unsigned m, unsigned d) {
  return to_date_time(std::chrono::year{y} / std::chrono::month{m} / std::chrono::day{d});
}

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
  };
  for (Case const& c : cases) {
    std::string const& dose = c.dose;
    std::int32_t const days_passed = c.days_passed;
    DateTime const until = c.until;
    SCOPED_TRACE(dose + ", " + c.stock + " tablets, " + std::to_string(days_passed) + " days passed, until " +
                 format_date(until));
    RowFigures const figures = row_figures("Mittel", dose, c.stock, days_passed, today);
    RowPlan const plan = row_plan(figures, kDefaultLeadDays, today);
    ASSERT_TRUE(plan.planned);
    EXPECT_EQ(format_date(plan.run_out), figures.date_text);
    Coverage const found = coverage(std::stoi(figures.stock_text), dose_of(dose), days_passed, plan.run_out, until);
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
    RowPlan const plan = row_plan(row_figures("Mittel", dose, stock, 0, today), lead, today);
    ASSERT_TRUE(plan.planned);
    EXPECT_EQ(format_date(plan.run_out), run_out);
    EXPECT_EQ(format_date(plan.order_by), order_by);
  }
}

TEST(RowPlan, a_row_without_a_dose_a_number_or_a_name_has_no_plan) {
  EXPECT_FALSE(row_plan(row_figures("Mittel", "wählen", "30", 0, today), 7, today).planned);
  EXPECT_FALSE(row_plan(row_figures("Mittel", "1 tgl.", "1.000", 0, today), 7, today).planned);
  EXPECT_FALSE(row_plan(row_figures("", "1 tgl.", "30", 0, today), 7, today).planned);
  EXPECT_FALSE(row_plan(input_figures("Mittel", "1 tgl.", "12+", today), 7, today).planned);
}

TEST(InputCheck, a_named_row_needs_a_lead_time_from_0_to_365) {
  std::vector<RowInput> const rows = {
      {"A", "1 tgl.", "10", "366"}, {"B", "1 tgl.", "10", "0"}, {"C", "1 tgl.", "10"},
      {"D", "1 tgl.", "10", ""},    {"", "wählen", "", "abc"},  // an empty row's lead time is never saved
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
