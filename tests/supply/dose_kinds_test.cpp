// Doses beyond the daily quarters: 1½ and 4 a day, one tablet on intake days every second,
// third or seventh day, a pause, and as needed with days estimated from the stocks saves kept.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "supply/CalendarDay.h"
#include "supply/DateTime.h"
#include "supply/DoseText.h"
#include "supply/Evaluation.h"
#include "supply/InputCheck.h"
#include "supply/IntakeDays.h"
#include "supply/Planning.h"
#include "supply/RowFigures.h"
#include "supply/UseEstimate.h"

namespace {

using namespace supply;

using supply_testing::date;

// A Monday, opened in the morning; every day this file names is counted from it.
DateTime const monday = date(2027, 1, 4);
DateTime const today = monday + 9.5 / 24.0;

struct FiguresCase {
  std::string dose;
  std::string stock;
  std::int32_t begun;
  std::int32_t days_passed;
  std::optional<DateTime> next_intake;
  // what the row shows
  std::string stock_after;
  std::string days;
  std::string date;
  Lamp lamp;
  std::optional<DateTime> next_intake_after;
};

void expect_figures(FiguresCase const& c, RowFigures const& figures) {
  SCOPED_TRACE(c.dose + ", stock " + c.stock + ", " + std::to_string(c.days_passed) + " days passed");
  EXPECT_EQ(figures.stock_text, c.stock_after);
  EXPECT_EQ(figures.days_text, c.days);
  EXPECT_EQ(figures.date_text, c.date);
  EXPECT_EQ(figures.lamp, c.lamp);
  EXPECT_EQ(figures.next_intake, c.next_intake_after);
}

// Each case's figures differ from those any other dose's arithmetic gives for the same stock.
TEST(DoseKinds, each_new_dose_lowers_and_counts_a_stock_by_its_own_arithmetic) {
  std::optional<DateTime> const none;
  std::vector<FiguresCase> const cases = {
      // three halves a day, counted in halves: 7 tablets last 4 whole days, not 4⅔
      {"1½ tgl.", "7", 0, 0, none, "7", "4", "08.01.2027", Lamp::Red, none},
      {"1½ tgl.", "30", 0, 0, none, "30", "20", "24.01.2027", Lamp::Yellow, none},
      // 3 days take 9 halves: 4 tablets and half of a fifth, which stays begun
      {"1½ tgl.", "10", 0, 3, none, "6", "3", "07.01.2027", Lamp::Red, none},
      // four a day: 7.5 days round to 8, 5.5 to 6
      {"4 tgl.", "30", 0, 0, none, "30", "8", "12.01.2027", Lamp::Yellow, none},
      {"4 tgl.", "30", 0, 2, none, "22", "6", "10.01.2027", Lamp::Red, none},
      {"4 tgl.", "0", 0, 0, none, "0", "0", "04.01.2027", Lamp::Red, none},
      // one tablet every second day, the next today: 5 tablets last 10 days
      {"1 alle 2 Tage", "5", 0, 0, monday, "5", "10", "14.01.2027", Lamp::Yellow, monday},
      // intake days on 01.01. and 03.01. are past: two tablets gone, the next on 05.01.
      {"1 alle 2 Tage", "5", 0, 3, date(2027, 1, 1), "3", "7", "11.01.2027", Lamp::Red, date(2027, 1, 5)},
      {"1 alle 3 Tage", "1", 0, 0, monday, "1", "3", "07.01.2027", Lamp::Red, monday},
      {"1 alle 3 Tage", "0", 0, 5, monday, "0", "0", "04.01.2027", Lamp::Red, monday},
      {"1 wöchentl.", "12", 0, 0, monday, "12", "84", "29.03.2027", Lamp::Green, monday},
      // yesterday's tablet is taken and the next intake moves a week on
      {"1 wöchentl.", "12", 0, 1, date(2027, 1, 3), "11", "83", "28.03.2027", Lamp::Green, date(2027, 1, 10)},
      // the next intake in a week: two tablets reach three weeks
      {"1 wöchentl.", "2", 0, 0, date(2027, 1, 11), "2", "21", "25.01.2027", Lamp::Yellow, date(2027, 1, 11)},
      {"1 wöchentl.", "-1", 0, 0, monday, "-1", "-7", "28.12.2026", Lamp::Red, monday},
      // no days passed (as when the saved date cannot be counted from): no intake day is taken
      {"1 wöchentl.", "12", 0, 0, date(2027, 1, 3), "12", "83", "28.03.2027", Lamp::Green, date(2027, 1, 3)},
      // a begun tablet stays as it is: intake days take whole tablets
      {"1 alle 2 Tage", "4", 2, 2, monday, "4", "8", "12.01.2027", Lamp::Yellow, monday},
      // without a next intake day there is nothing to count from
      {"1 alle 2 Tage", "5", 0, 3, none, "5", "???", "???", Lamp::Red, none},
      // a pause and a dose taken as needed keep the stock however many days passed
      {"pausiert", "20", 0, 10, none, "20", "pausiert", "pausiert", Lamp::Off, none},
      {"pausiert", "20", 1, 10, monday, "20", "pausiert", "pausiert", Lamp::Off, none},
      {"bei Bedarf", "20", 0, 10, none, "20", "bei Bedarf", "bei Bedarf", Lamp::Off, none},
      {"bei Bedarf", "abc", 0, 10, none, "abc", "???", "???", Lamp::Red, none},
  };
  for (FiguresCase const& c : cases) {
    expect_figures(c, row_figures("Tablette", c.dose, c.stock, c.days_passed, today, c.begun, c.next_intake));
  }
}

TEST(DoseKinds, a_begun_tablet_at_one_and_a_half_a_day_is_kept_as_at_a_half) {
  // 10 tablets, half of one taken: 3 days take 9 halves more, 5 tablets whole; none stays begun.
  RowFigures const figures = row_figures("Tablette", "1½ tgl.", "10", 3, today, 2);
  EXPECT_EQ(figures.stock_text, "5");
  EXPECT_EQ(figures.begun_quarters, 0);
  EXPECT_EQ(figures.days_text, "3");
  // The same tablets over the same 4 days, saved each day, end in the same figures.
  std::string stock = "10";
  std::int32_t begun = 0;
  for (int day = 1; day <= 4; ++day) {
    RowFigures const step = row_figures("Tablette", "1½ tgl.", stock, 1, add_days(today, day), begun);
    stock = step.stock_text;
    begun = step.begun_quarters;
  }
  RowFigures const at_once = row_figures("Tablette", "1½ tgl.", "10", 4, add_days(today, 4), 0);
  EXPECT_EQ(stock, at_once.stock_text);
  EXPECT_EQ(begun, at_once.begun_quarters);
}

TEST(DoseKinds, a_weekly_dose_keeps_its_run_out_date_through_a_save_on_each_of_twenty_days) {
  RowFigures figures = row_figures("Vitamin D", "1 wöchentl.", "12", 0, today, 0, monday);
  ASSERT_EQ(figures.date_text, "29.03.2027");
  for (int day = 1; day <= 20; ++day) {
    DateTime const opened = add_days(today, day);
    // each day's save wrote the stock and the next intake day the opening before carried
    figures = row_figures("Vitamin D", "1 wöchentl.", figures.stock_text, 1, opened, 0, figures.next_intake);
    EXPECT_EQ(figures.date_text, "29.03.2027") << "day " << day;
  }
  EXPECT_EQ(figures.stock_text, "9");  // the intakes on 04.01., 11.01. and 18.01. are past
  EXPECT_EQ(figures.next_intake, date(2027, 1, 25));
}

TEST(DoseKinds, the_intake_days_up_to_yesterday_are_counted_at_every_cycle_and_boundary) {
  struct Case {
    int next_in;  // days from today
    std::int32_t cycle;
    std::int32_t taken;
    int next_after;
  };
  for (Case const c : std::vector<Case>{{0, 2, 0, 0},
                                        {1, 2, 0, 1},
                                        {-1, 2, 1, 1},
                                        {-2, 2, 1, 0},
                                        {-3, 3, 1, 0},
                                        {-4, 3, 2, 2},
                                        {-7, 7, 1, 0},
                                        {-8, 7, 2, 6},
                                        {-70, 7, 10, 0}}) {
    IntakeCarry const carry = carry_intake_days(add_days(monday, c.next_in), c.cycle, today);
    EXPECT_EQ(carry.tablets_taken, c.taken) << c.next_in << " every " << c.cycle;
    EXPECT_EQ(carry.next_intake, add_days(monday, c.next_after)) << c.next_in << " every " << c.cycle;
  }
}

TEST(DoseKinds, hand_written_forms_of_the_new_doses_are_read_as_their_entries) {
  struct Case {
    std::string text;
    std::optional<std::string_view> entry;
  };
  std::vector<Case> const cases = {
      {"1½ tgl.", "1½ tgl."},
      {"1 1/2 tgl", "1½ tgl."},
      {" 1 1/2 TGL. ", "1½ tgl."},
      {"4 tgl", "4 tgl."},
      {"1 Alle 2 Tage", "1 alle 2 Tage"},
      {"1 alle 3 tage", "1 alle 3 Tage"},
      {"1 wöchentl", "1 wöchentl."},
      {"1 WÖCHENTL.", "1 wöchentl."},
      {"1 wöchentlich", "1 wöchentl."},
      {"wöchentlich", "1 wöchentl."},
      {"woechentl.", "1 wöchentl."},
      {"1 woechentl", "1 wöchentl."},
      {"Pausiert", "pausiert"},
      {"bei bedarf", "bei Bedarf"},
      {"5 tgl.", std::nullopt},
      {"1 alle 4 Tage", std::nullopt},
      {"11/2 tgl.", std::nullopt},
  };
  for (Case const& c : cases) EXPECT_EQ(dose_entry_for_file_text(c.text), c.entry) << c.text;
}

TEST(DoseKinds, the_new_entries_follow_the_old_in_every_dose_list) {
  std::vector<std::string_view> texts;
  texts.reserve(kDoses.size());
  for (Dose const& dose : kDoses) texts.push_back(dose.text);
  EXPECT_EQ(texts, (std::vector<std::string_view>{"wählen", "¼ tgl.", "½ tgl.", "1 tgl.", "2 tgl.", "3 tgl.", "1½ tgl.",
                                                  "4 tgl.", "1 alle 2 Tage", "1 alle 3 Tage", "1 wöchentl.", "pausiert",
                                                  "bei Bedarf"}));
}

TEST(DoseKinds, only_one_and_a_half_a_day_joins_the_dose_cycle_of_the_save_advice) {
  struct Case {
    std::vector<std::string> doses;
    Lamp lamp;
    std::string advice;
  };
  // Three days since the save on 01.01.
  std::vector<Case> const cases = {
      {{"1½ tgl."}, Lamp::Red, "(optimaler Zeitpunkt: morgen)"},
      {{"4 tgl.", "1 alle 2 Tage", "1 alle 3 Tage", "1 wöchentl.", "pausiert", "bei Bedarf"},
       Lamp::Green,
       "(optimaler Zeitpunkt: heute)"},
      {{"1½ tgl.", "¼ tgl."}, Lamp::Red, "(optimaler Zeitpunkt: morgen)"},
  };
  for (Case const& c : cases) {
    Evaluation const evaluation = evaluate("01.01.2027", kZeroDate, today, c.doses);
    EXPECT_EQ(evaluation.lamp, c.lamp) << c.doses.front();
    EXPECT_EQ(evaluation.advice, c.advice) << c.doses.front();
  }
}

std::vector<StockSeen> seen(std::vector<std::pair<DateTime, std::int32_t>> const& points) {
  std::vector<StockSeen> stocks;
  stocks.reserve(points.size());
  for (auto const& [when, stock] : points) stocks.push_back({when + 0.4, stock});
  return stocks;
}

TEST(UseEstimate, the_use_between_stocks_saved_far_enough_apart_tells_the_days) {
  // 20 → 8 over 30 days: 0,4 tablets a day, so 8 tablets last 20 days.
  std::optional<UseEstimate> const use = estimate_use(seen({{date(2026, 12, 4), 20}, {date(2027, 1, 3), 8}}), today);
  ASSERT_TRUE(use);
  EXPECT_EQ(use->tablets_used, 12);
  EXPECT_EQ(use->span_days, 30);
  EXPECT_EQ(estimate_description(*use), "geschätzt aus dem Verbrauch vom 04.12. bis 03.01.2027 (0,4 Tabletten am Tag)");
  // Opened on the day of the last save, 8 tablets last 20 days.
  DateTime const saved_day = date(2027, 1, 3) + 0.5;
  RowFigures const figures = with_estimate(row_figures("Ibuprofen", "bei Bedarf", "8", 0, saved_day), *use, saved_day);
  EXPECT_EQ(figures.days_text, "≈20");
  EXPECT_EQ(figures.date_text, "23.01.2027");
  EXPECT_EQ(figures.lamp, Lamp::Yellow);
  // A day later the same run-out date is a day nearer: the use goes on whether saved or not.
  RowFigures const next_day = with_estimate(row_figures("Ibuprofen", "bei Bedarf", "8", 1, today), *use, today);
  EXPECT_EQ(next_day.days_text, "≈19");
  EXPECT_EQ(next_day.date_text, "23.01.2027");
  EXPECT_EQ(
      row_lamp_description(figures),
      "gelb: Vorrat reicht 8 bis 30 Tage; geschätzt aus dem Verbrauch vom 04.12. bis 03.01.2027 (0,4 Tabletten am "
      "Tag)");
  // Only a dose taken as needed is estimated.
  RowFigures const daily = with_estimate(row_figures("Ibuprofen", "1 tgl.", "8", 0, today), *use, today);
  EXPECT_EQ(daily.days_text, "8");
}

TEST(UseEstimate, a_pack_added_between_saves_is_no_use) {
  // 20 → 10, a pack of 30 added (40), → 30: 20 tablets used over 40 days.
  std::optional<UseEstimate> const use = estimate_use(
      seen({{date(2026, 11, 24), 20}, {date(2026, 12, 14), 10}, {date(2026, 12, 20), 40}, {date(2027, 1, 3), 30}}),
      today);
  ASSERT_TRUE(use);
  EXPECT_EQ(use->tablets_used, 20);
  EXPECT_EQ(use->span_days, 40);
  EXPECT_EQ(estimated_days_of_supply(30, *use), 60);
  EXPECT_EQ(estimate_description(*use), "geschätzt aus dem Verbrauch vom 24.11. bis 03.01.2027 (0,5 Tabletten am Tag)");
}

TEST(UseEstimate, too_few_too_close_too_old_or_unused_stocks_tell_nothing) {
  struct Case {
    std::string what;
    std::vector<std::pair<DateTime, std::int32_t>> points;
  };
  std::vector<Case> const cases = {
      {"no stock", {}},
      {"one stock", {{date(2026, 12, 4), 20}}},
      {"13 days apart", {{date(2026, 12, 21), 20}, {date(2027, 1, 3), 8}}},
      {"the older one beyond 180 days", {{date(2026, 7, 7), 20}, {date(2027, 1, 3), 8}}},
      {"no decrease", {{date(2026, 12, 4), 8}, {date(2027, 1, 3), 8}}},
      {"only a pack added", {{date(2026, 12, 4), 8}, {date(2027, 1, 3), 38}}},
  };
  for (Case const& c : cases) EXPECT_FALSE(estimate_use(seen(c.points), today)) << c.what;
  // 14 days apart and 180 days back are enough, in any order.
  EXPECT_TRUE(estimate_use(seen({{date(2027, 1, 3), 8}, {date(2026, 12, 20), 20}}), today));
  EXPECT_TRUE(estimate_use(seen({{date(2026, 7, 8), 20}, {date(2027, 1, 3), 8}}), today));
  // A small use is told in hundredths.
  std::optional<UseEstimate> const small = estimate_use(seen({{date(2026, 7, 8), 20}, {date(2027, 1, 3), 16}}), today);
  ASSERT_TRUE(small);
  EXPECT_EQ(estimate_description(*small),
            "geschätzt aus dem Verbrauch vom 08.07. bis 03.01.2027 (0,02 Tabletten am Tag)");
}

TEST(DoseKinds, coverage_counts_intake_days_and_estimated_use_and_never_a_pause) {
  DateTime const in_three_weeks = add_days(monday, 21);
  struct Case {
    std::string what;
    RowFigures figures;
    DateTime until;
    bool covered;
    std::int64_t missing;
  };
  std::optional<UseEstimate> const use = estimate_use(seen({{date(2026, 12, 4), 20}, {date(2027, 1, 3), 8}}), today);
  ASSERT_TRUE(use);
  std::vector<Case> const cases = {
      // intake days on 04.01., 11.01. and 18.01. before 25.01.: one tablet short
      {"weekly, 2 tablets", row_figures("D", "1 wöchentl.", "2", 0, today, 0, monday), in_three_weeks, false, 1},
      {"weekly, 2 tablets, two weeks", row_figures("D", "1 wöchentl.", "2", 0, today, 0, monday), add_days(monday, 14),
       true, 0},
      {"every third day, next tomorrow", row_figures("D", "1 alle 3 Tage", "0", 0, today, 0, add_days(monday, 1)),
       add_days(monday, 8), false, 3},
      {"1½ a day, 7 tablets", row_figures("D", "1½ tgl.", "7", 0, today), add_days(monday, 5), false, 1},
      // 38 tablets last 9.5 days, which round to 10
      {"4 a day", row_figures("D", "4 tgl.", "30", 0, today), add_days(monday, 10), false, 8},
      {"as needed, estimated", with_estimate(row_figures("D", "bei Bedarf", "8", 0, today), *use, today),
       add_days(monday, 30), false, 5},
      {"as needed, no estimate", row_figures("D", "bei Bedarf", "8", 0, today), in_three_weeks, false, 0},
      {"paused", row_figures("D", "pausiert", "0", 0, today), in_three_weeks, false, 0},
  };
  for (Case const& c : cases) {
    Coverage const found = coverage(c.figures, today, c.until);
    EXPECT_EQ(found.covered, c.covered) << c.what;
    EXPECT_EQ(found.missing_tablets, c.missing) << c.what;
    // What the missing tablets add makes the row last: never one more than needed.
    if (c.missing > 0 && c.figures.has_days) {
      std::string const more = std::to_string(*c.figures.stock + c.missing);
      std::string const fewer = std::to_string(*c.figures.stock + c.missing - 1);
      RowFigures enough =
          row_figures("D", c.figures.dose.text, more, 0, today, c.figures.begun_quarters, c.figures.next_intake);
      RowFigures short_one =
          row_figures("D", c.figures.dose.text, fewer, 0, today, c.figures.begun_quarters, c.figures.next_intake);
      if (c.figures.estimate) {
        enough = with_estimate(enough, *use, today);
        short_one = with_estimate(short_one, *use, today);
      }
      EXPECT_TRUE(coverage(enough, today, c.until).covered) << c.what;
      EXPECT_FALSE(coverage(short_one, today, c.until).covered) << c.what;
    }
  }
  EXPECT_FALSE(row_plan(row_figures("D", "pausiert", "10", 0, today), 7).planned);
  EXPECT_FALSE(row_plan(row_figures("D", "bei Bedarf", "10", 0, today), 7).planned);
  RowPlan const weekly = row_plan(row_figures("D", "1 wöchentl.", "12", 0, today, 0, monday), 7);
  EXPECT_TRUE(weekly.planned);
  EXPECT_EQ(format_date(weekly.run_out), "29.03.2027");
  ASSERT_TRUE(weekly.order_by);
  EXPECT_EQ(format_date(*weekly.order_by), "22.03.2027");
}

TEST(DoseKinds, the_input_check_takes_a_pause_and_as_needed_and_asks_for_an_intake_day) {
  std::vector<RowInput> const rows = {
      {"Aspirin", "pausiert", "10"},
      {"Ibuprofen", "bei Bedarf", "20"},
      {"Vitamin D", "1 wöchentl.", "12", kDefaultLeadDays, monday},
      {"Methotrexat", "1 wöchentl.", "4"},
  };
  InputCheck const check = check_input(rows);
  EXPECT_FALSE(check.passed);
  EXPECT_EQ(check.report, "Kein gültiger nächster Einnahmetag für Methotrexat gewählt\r\n");
  ASSERT_TRUE(check.first_problem);
  EXPECT_EQ(check.first_problem->row, 4U);
  EXPECT_EQ(check.first_problem->part, RowPart::NextIntake);
}

TEST(DoseKinds, a_pause_or_as_needed_row_says_so_to_a_screen_reader) {
  EXPECT_EQ(row_lamp_description(row_figures("A", "pausiert", "10", 3, today)),
            "pausiert: der Vorrat bleibt, wie er ist");
  EXPECT_EQ(row_lamp_description(row_figures("A", "bei Bedarf", "10", 3, today)),
            "bei Bedarf: noch keine Schätzung aus dem Verlauf");
  EXPECT_EQ(row_lamp_description(row_figures("A", "1 wöchentl.", "10", 3, today)),
            "kein gültiger nächster Einnahmetag");
  // What a save of the input shows keeps the dose's own figure text.
  RowFigures const input = input_figures("A", "pausiert", "10", today);
  EXPECT_EQ(input.days_text, "pausiert");
  EXPECT_EQ(input.lamp, Lamp::Off);
  EXPECT_EQ(input_figures("A", "1 wöchentl.", "10", today).days_text, "???");
}

}  // namespace
