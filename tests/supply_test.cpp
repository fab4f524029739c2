#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "supply/DateTime.h"
#include "supply/DoseText.h"
#include "supply/Evaluation.h"
#include "supply/InputCheck.h"
#include "supply/Lamp.h"
#include "supply/NewPack.h"
#include "supply/RowFigures.h"
#include "supply/StockSum.h"
#include "supply/StockValue.h"

namespace {

using namespace supply;
using std::chrono::year;

// Builds midnight of a calendar day as a DateTime, a count of days in which 31.12.1899 is 1.0. The
// tests add a fraction for the time of day, so + 0.5 is noon and + 10.0 / 24.0 is ten in the
// morning.
DateTime date(int y, unsigned m, unsigned d) {
  return to_date_time(year{y} / std::chrono::month{m} / std::chrono::day{d});
}

// The match is exact: a blank before or after, or a capital letter, already gives 0. "wählen"
// gives 0 as well, so the index alone can't tell the unchosen entry from a text that is not in the
// list.
TEST(DoseIndex, gives_list_position_and_zero_for_any_other_text) {
  struct Case {
    std::string dose;
    int index;
  };
  std::vector<Case> const cases = {
      {"wählen", 0}, {"¼ tgl.", 1}, {"½ tgl.", 2},  {"1 tgl.", 3}, {"2 tgl.", 4},
      {"3 tgl.", 5}, {"", 0},       {"1 tgl. ", 0}, {"1 TGL.", 0}, {" 2 tgl.", 0},
  };
  for (auto const& [dose, index] : cases) EXPECT_EQ(DoseIndex(dose), index) << dose;
}

TEST(StockValue, reads_decimal_and_prefixed_numbers_into_the_lowest_32_bits_else_zero) {
  struct Case {
    std::string text;
    std::int32_t value;
  };
  // Blanks and tabs may lead but nothing may follow the digits. A sign comes before a prefix, as
  // in "-$10" for -16. "$", "x" and "0x" introduce hexadecimal, "%" binary and "&" octal, and a
  // digit outside the base spoils the whole text, so "%102" and "&8" give 0. The 64-bit limit
  // differs by notation: sixteen hexadecimal F digits fill all 64 bits and read as -1, while a
  // decimal number must fit the signed range. Texts of up to 255 characters are read.
  std::vector<Case> const cases = {
      {"12", 12},
      {"  12", 12},
      {"\t\t12", 12},
      {"+7", 7},
      {"-5", -5},
      {"007", 7},
      {"0", 0},
      {"", 0},
      {"   ", 0},
      {"-", 0},
      {"+", 0},
      {"abc", 0},
      {"12 ", 0},
      {"12 Stück", 0},
      {"1,5", 0},
      {"1.5", 0},
      {"+-5", 0},
      {"$1F", 31},
      {"x1f", 31},
      {"X10", 16},
      {"0x10", 16},
      {"0X1a", 26},
      {"-$10", -16},
      {"%101", 5},
      {"&17", 15},
      {"%102", 0},
      {"&8", 0},
      {"$", 0},
      {"0x", 0},
      {"$G", 0},
      {"4294967297", 1},   // 2^32 + 1: the lowest 32 bits
      {"4294967295", -1},  // 2^32 - 1 read as signed
      {"2147483648", std::numeric_limits<std::int32_t>::min()},
      {"9223372036854775807", -1},  // int64 max: lowest 32 bits are all ones
      {"-9223372036854775808", 0},  // int64 min: lowest 32 bits are zero
      {"9223372036854775808", 0},   // beyond the signed 64-bit range
      {"-9223372036854775809", 0},
      {"99999999999999999999999", 0},
      {"$FFFFFFFFFFFFFFFF", -1},
      {"$10000000000000000", 0},  // beyond 64 bits
      {std::string(254, '0') + "7", 7},
      {std::string(255, '0') + "7", 0},  // 256 characters
  };
  for (auto const& [text, value] : cases) EXPECT_EQ(StockValue(text), value) << '"' << text << '"';
}

// A stock is a number only within the signed 32-bit range; there it is the number itself.
TEST(StockNumber, is_the_number_within_32_bits_and_nothing_beyond) {
  std::vector<std::pair<std::string, std::optional<std::int32_t>>> const cases = {
      {"30", 30},
      {" \t-7", -7},
      {"$1F", 31},
      {"0", 0},
      {"2147483647", std::numeric_limits<std::int32_t>::max()},
      {"-2147483648", std::numeric_limits<std::int32_t>::min()},
      {"2147483648", std::nullopt},
      {"-2147483649", std::nullopt},
      {"4294967297", std::nullopt},
      {"abc", std::nullopt},
      {"12+50", std::nullopt},
      {"", std::nullopt},
  };
  for (auto const& [text, value] : cases) EXPECT_EQ(stock_number(text), value) << '"' << text << '"';
}

// The figures carry the stock they show as a number beside its text, so nothing reads it again.
TEST(RowFigures, carry_the_stock_as_a_number_beside_its_text) {
  DateTime const today = to_date_time(year{2026} / std::chrono::December / std::chrono::day{14});
  struct Case {
    char const* dose;
    char const* stock;
    std::int32_t days_passed;
    std::optional<std::int32_t> number;
  };
  for (Case const& c : {Case{"1 tgl.", "30", 4, 26}, Case{"wählen", "30", 4, 30}, Case{"1 tgl.", "3x", 4, std::nullopt},
                        Case{"1 tgl.", "2147483648", 0, std::nullopt}, Case{"2 tgl.", "$10", 1, 14}}) {
    RowFigures const figures = row_figures("A", c.dose, c.stock, c.days_passed, today);
    EXPECT_EQ(figures.stock, c.number) << c.stock;
    EXPECT_EQ(stock_number(figures.stock_text), figures.stock) << c.stock;
  }
  EXPECT_EQ(input_figures("A", "1 tgl.", "30", today).stock, std::optional<std::int32_t>(30));
}

// StockAfterDays takes off what was used and rounds up to whole tablets: 10 tablets at "½ tgl."
// for 3 days are 20 - 3 = 17 halves, or 8.5, shown as 9. DaysOfSupply is given that rounded stock
// and the same days, and subtracts the part of the started tablet already used: 9 * 2 - 3 % 2 =
// 17.
TEST(StockFunctions, follow_the_dose_arithmetic) {
  struct Case {
    bool after_days;  // StockAfterDays, else DaysOfSupply
    std::string stock;
    std::string dose;
    std::int32_t days;
    std::int32_t result;
  };
  // For the whole doses, DaysOfSupply ignores the days and divides the stock by the dose, with
  // ties going to the even number: 5 / 2 = 2.5 gives 2, 7 / 2 = 3.5 gives 4, and -3 / 2 = -1.5
  // gives -2. A stock that can't be read counts as 0, so three days at "1 tgl." leave -3. A dose
  // that is not in the list makes both functions return 0, whatever the stock.
  std::vector<Case> const cases = {
      {true, "30", "1 tgl.", 0, 30},   {true, "30", "2 tgl.", 20, -10},
      {true, "10", "½ tgl.", 1, 10},   {false, "10", "½ tgl.", 1, 19},
      {true, "10", "½ tgl.", 3, 9},    {false, "9", "½ tgl.", 3, 17},
      {true, "10", "¼ tgl.", 3, 10},   {false, "10", "¼ tgl.", 3, 37},
      {true, "10", "¼ tgl.", 5, 9},    {false, "9", "¼ tgl.", 5, 35},
      {false, "12", "1 tgl.", 5, 12},  {true, "10", "3 tgl.", 2, 4},
      {false, "1", "2 tgl.", 0, 0},    {false, "3", "2 tgl.", 0, 2},
      {false, "5", "2 tgl.", 0, 2},    {false, "7", "2 tgl.", 0, 4},
      {false, "8", "2 tgl.", 0, 4},    {false, "-5", "2 tgl.", 0, -2},
      {false, "-3", "2 tgl.", 0, -2},  {false, "1", "3 tgl.", 0, 0},
      {false, "2", "3 tgl.", 0, 1},    {false, "4", "3 tgl.", 0, 1},
      {false, "5", "3 tgl.", 0, 2},    {false, "9", "3 tgl.", 0, 3},
      {false, "-5", "3 tgl.", 0, -2},  {true, "abc", "1 tgl.", 3, -3},
      {true, "", "1 tgl.", 3, -3},     {true, "12 Stück", "1 tgl.", 3, -3},
      {true, " 12", "1 tgl.", 3, 9},   {true, "+12", "1 tgl.", 3, 9},
      {true, "-12", "1 tgl.", 3, -15}, {true, "50", "wählen", 3, 0},
      {false, "50", "wählen", 3, 0},   {true, "50", "", 0, 0},
      {false, "50", "", 0, 0},         {true, "50", "1 tgl. ", 0, 0},
      {false, "50", "5 tgl.", 0, 0},
  };
  for (auto const& c : cases) {
    std::int32_t const result =
        c.after_days ? StockAfterDays(c.stock, c.dose, c.days) : DaysOfSupply(c.stock, c.dose, c.days);
    EXPECT_EQ(result, c.result) << (c.after_days ? "StockAfterDays(" : "DaysOfSupply(") << c.stock << ", " << c.dose
                                << ", " << c.days << ")";
  }
}

// Feeds the rounded result of one function into the other and expects no portion to be lost or
// gained. This only works when both get the same number of days, because the rounded stock no
// longer shows how much of the started tablet is gone.
TEST(StockFunctions, half_and_quarter_doses_count_every_portion_left) {
  // Running to 39 takes the halves below zero, where rounding is still upwards: after 25 days -5
  // halves are -2.5 tablets, shown as -2, and -2 * 2 - 25 % 2 gives -5 days again, equal to 20 -
  // 25.
  for (std::int32_t days = 0; days < 40; ++days) {
    std::string const half = std::to_string(StockAfterDays("10", "½ tgl.", days));
    EXPECT_EQ(DaysOfSupply(half, "½ tgl.", days), 20 - days) << days;
    std::string const quarter = std::to_string(StockAfterDays("10", "¼ tgl.", days));
    EXPECT_EQ(DaysOfSupply(quarter, "¼ tgl.", days), 40 - days) << days;
  }
}

// Results beyond the signed 32-bit range are clamped to its ends instead of wrapping.
TEST(StockFunctions, results_beyond_32_bits_are_clamped) {
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  // 536870912 * 4 is 2147483648, exactly one more than the largest value, so this is the smallest
  // stock that is clamped at a quarter a day.
  EXPECT_EQ(DaysOfSupply("536870912", "¼ tgl.", 0), kMax);
  EXPECT_EQ(DaysOfSupply("2147483647", "½ tgl.", 0), kMax);
  EXPECT_EQ(DaysOfSupply("-2147483648", "¼ tgl.", 1), kMin);
  EXPECT_EQ(StockAfterDays("-2147483648", "3 tgl.", kMax), kMin);
  EXPECT_EQ(StockAfterDays("-2147483648", "1 tgl.", 1), kMin);
  // Division brings these two back into range, so the extreme stocks give ordinary results:
  // -2147483648 / 2 is exact, and 2147483647 / 3 = 715827882.33 rounds down.
  EXPECT_EQ(DaysOfSupply("-2147483648", "2 tgl.", 0), -1073741824);
  EXPECT_EQ(DaysOfSupply("2147483647", "3 tgl.", 0), 715827882);
}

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

// Adding the extreme day counts leads millions of years away, so formatting has to clamp before it
// converts to a calendar date. A NaN has no nearest end and shows as the zero date instead.
TEST(DateTime, dates_outside_years_1_to_9999_show_the_nearest_end) {
  EXPECT_EQ(format_date(add_days(date(2025, 12, 13), std::numeric_limits<std::int32_t>::max())), "31.12.9999");
  EXPECT_EQ(format_date(add_days(date(2025, 12, 13), std::numeric_limits<std::int32_t>::min())), "01.01.0001");
  EXPECT_EQ(format_date(std::numeric_limits<double>::quiet_NaN()), "30.12.1899");
}

// The result is the distance without a sign, cut to whole days, so the order of the two dates does
// not matter. Within half a millisecond below a whole day it still counts as that day, which
// absorbs rounding errors in the fractional part.
TEST(DateTime, days_between_counts_whole_days_with_half_a_millisecond) {
  constexpr double kMillisecond = 1.0 / 86400000.0;
  DateTime const today = date(2025, 12, 15) + 10.0 / 24.0;
  EXPECT_EQ(days_between(today, date(2025, 12, 13)), 2);
  EXPECT_EQ(days_between(today, date(2025, 12, 15)), 0);
  // From ten in the morning of the 15th to midnight of the 17th is 1.58 days, which is cut to 1.
  EXPECT_EQ(days_between(today, date(2025, 12, 17)), 1);               // saved date two days ahead
  EXPECT_EQ(days_between(date(2025, 12, 15), date(2025, 12, 17)), 2);  // only at midnight
  // 0.4 ms past midnight leaves the distance 0.4 ms short of two days, inside the tolerance; 0.6
  // ms falls outside it and loses a day.
  EXPECT_EQ(days_between(date(2025, 12, 15) + 0.4 * kMillisecond, date(2025, 12, 17)), 2);
  EXPECT_EQ(days_between(date(2025, 12, 15) + 0.6 * kMillisecond, date(2025, 12, 17)), 1);
  EXPECT_EQ(days_between(1e300, 0.0), std::numeric_limits<std::int32_t>::max());
}

TEST(DateTime, local_now_is_today_in_local_time) {
  // The clock is read before local_now is called. If midnight passes in between, the measured
  // value only grows, so the lower bound still holds and only the upper one needs slack.
  std::time_t const now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  DateTime const expected =
      date(local.tm_year + 1900, static_cast<unsigned>(local.tm_mon + 1), static_cast<unsigned>(local.tm_mday));
  DateTime const measured = local_now();
  EXPECT_GE(measured, expected);
  EXPECT_LT(measured, expected + 1.0 + 1.0 / 86400.0);  // a second's grace at midnight
}

TEST(RowFigures, carry_forward_gives_stock_days_date_and_lamp) {
  struct Case {
    std::string dose;
    std::string stock;
    std::int32_t days_passed;
    std::string new_stock, days, date;
    Lamp lamp;
    bool dose_chosen = true;
  };
  std::vector<Case> const cases = {
      {"1 tgl.", "30", 0, "30", "30", "12.01.2026", Lamp::Yellow},
      {"1 tgl.", "31", 0, "31", "31", "13.01.2026", Lamp::Green},
      {"1 tgl.", "8", 0, "8", "8", "21.12.2025", Lamp::Yellow},
      {"1 tgl.", "7", 0, "7", "7", "20.12.2025", Lamp::Red},
      {"1 tgl.", "10", 5, "5", "5", "18.12.2025", Lamp::Red},
      {"1 tgl.", "3", 5, "-2", "-2", "11.12.2025", Lamp::Red},
      {"½ tgl.", "10", 1, "10", "19", "01.01.2026", Lamp::Yellow},
      {"¼ tgl.", "10", 3, "10", "37", "19.01.2026", Lamp::Green},
      {"2 tgl.", "5", 0, "5", "2", "15.12.2025", Lamp::Red},
      {"1 tgl.", "007", 0, "7", "7", "20.12.2025", Lamp::Red},
      // A stock that is no number in the signed 32-bit range stays as it is, with no figures.
      {"1 tgl.", "abc", 3, "abc", "???", "???", Lamp::Red},
      {"1 tgl.", "1.000", 3, "1.000", "???", "???", Lamp::Red},
      {"1 tgl.", "12+50", 0, "12+50", "???", "???", Lamp::Red},
      {"1 tgl.", "", 3, "", "???", "???", Lamp::Red},
      {"1 tgl.", "4294967396", 3, "4294967396", "???", "???", Lamp::Red},
      {"1 tgl.", "-2147483649", 0, "-2147483649", "???", "???", Lamp::Red},
      {"1 tgl.", "$FFFFFFFFF", 0, "$FFFFFFFFF", "???", "???", Lamp::Red},
      {"1 tgl.", "2147483647", 0, "2147483647", "2147483647", "31.12.9999", Lamp::Green},
      // Without a dose the program can read, nothing is taken off: the stock text stays as it is.
      {"wählen", "20", 0, "20", "0", "13.12.2025", Lamp::Red, false},
      {"", "20", 0, "20", "0", "13.12.2025", Lamp::Red, false},
      {"wählen", "20", 5, "20", "0", "13.12.2025", Lamp::Red, false},
      {"", "007", 5, "007", "0", "13.12.2025", Lamp::Red, false},
      {"5 tgl.", "030", 5, "030", "0", "13.12.2025", Lamp::Red, false},
      {"1 tgl.x", " 12", 40, " 12", "0", "13.12.2025", Lamp::Red, false},
      {"5 tgl.", "abc", 3, "abc", "???", "???", Lamp::Red, false},
  };
  DateTime const today = date(2025, 12, 13) + 0.75;
  for (auto const& c : cases) {
    RowFigures const figures = row_figures("set", c.dose, c.stock, c.days_passed, today);
    EXPECT_TRUE(figures.has_medication);
    EXPECT_EQ(figures.stock_text, c.new_stock) << c.dose << ' ' << c.stock;
    EXPECT_EQ(figures.days_text, c.days) << c.dose << ' ' << c.stock;
    EXPECT_EQ(figures.date_text, c.date) << c.dose << ' ' << c.stock;
    EXPECT_EQ(figures.lamp, c.lamp) << c.dose << ' ' << c.stock;
    EXPECT_EQ(figures.dose_chosen, c.dose_chosen) << c.dose << ' ' << c.stock;
    EXPECT_EQ(figures.stock_is_number, c.date != "???") << c.dose << ' ' << c.stock;
  }
}

// Only a name of length zero counts as no medication. Two blanks are a name, so that row is
// calculated as usual: 30 - 4 = 26.
TEST(RowFigures, empty_name_gives_only_the_lamp_that_is_off_and_blanks_are_a_name) {
  RowFigures const empty = row_figures("", "1 tgl.", "30", 4, date(2025, 12, 13));
  EXPECT_FALSE(empty.has_medication);
  EXPECT_EQ(empty.lamp, Lamp::Off);
  EXPECT_TRUE(empty.stock_text.empty());

  RowFigures const blanks = row_figures("  ", "1 tgl.", "30", 4, date(2025, 12, 13));
  EXPECT_TRUE(blanks.has_medication);
  EXPECT_EQ(blanks.stock_text, "26");
}

TEST(RowFigures, input_figures_are_what_a_save_of_the_input_shows_and_none_where_it_has_none) {
  struct Case {
    std::string name, dose, stock;
    std::string days, date;
    Lamp lamp;
    std::string description;
  };
  std::vector<Case> const cases = {
      {"A", "1 tgl.", "90", "90", "13.03.2026", Lamp::Green, "grün: Vorrat reicht mehr als 30 Tage"},
      {"A", "½ tgl.", "40", "80", "03.03.2026", Lamp::Green, "grün: Vorrat reicht mehr als 30 Tage"},
      {"A", "1 tgl.", "40+50", "???", "???", Lamp::Off, "Vorrat ist keine Zahl"},
      {"A", "1 tgl.", "vierzig", "???", "???", Lamp::Off, "Vorrat ist keine Zahl"},
      {"A", "wählen", "40", "???", "???", Lamp::Off, "keine Einnahme gewählt"},
      {"A", "", "40", "???", "???", Lamp::Off, "keine Einnahme gewählt"},
      {"", "1 tgl.", "40", "", "", Lamp::Off, "leere Zeile"},
  };
  DateTime const today = date(2025, 12, 13) + 0.5;
  for (auto const& c : cases) {
    RowFigures const figures = input_figures(c.name, c.dose, c.stock, today);
    EXPECT_EQ(figures.days_text, c.days) << c.name << ' ' << c.dose << ' ' << c.stock;
    EXPECT_EQ(figures.date_text, c.date) << c.name << ' ' << c.dose << ' ' << c.stock;
    EXPECT_EQ(figures.lamp, c.lamp) << c.name << ' ' << c.dose << ' ' << c.stock;
    EXPECT_EQ(row_lamp_description(figures), c.description) << c.name << ' ' << c.dose << ' ' << c.stock;
    // Where there are figures, they are those of the carry-forward after a save.
    if (c.lamp != Lamp::Off) {
      RowFigures const saved = row_figures(c.name, c.dose, c.stock, 0, today);
      EXPECT_EQ(figures.days_text, saved.days_text);
      EXPECT_EQ(figures.lamp, saved.lamp);
    }
  }
}

// The lamp is green on days when the portions taken since the save add up to whole tablets: every
// day for whole doses, every second day with a half dose in the list, every fourth with a quarter.
// Otherwise the advice counts the days to the next such day. With "¼ tgl." and 5 days passed the
// next is day 8, so it says in 3 Tagen; with 7 passed it would be tomorrow. Entries without a
// chosen dose don't affect this.
TEST(Evaluation, counts_days_and_advises_on_the_save_day) {
  struct Case {
    std::vector<std::string> doses;
    std::int32_t days_passed;
    Lamp lamp;
    std::string advice;
  };
  std::vector<std::string> const whole = {"1 tgl.", "2 tgl.", "3 tgl.", "wählen", ""};
  std::vector<std::string> const half = {"1 tgl.", "½ tgl."};
  std::vector<std::string> const quarter = {"¼ tgl."};
  // A quarter in the list sets the rhythm alone, since every fourth day also completes the halves.
  // That is why day 6 is red here although it would be green for halves only.
  std::vector<std::string> const both = {"½ tgl.", "¼ tgl."};
  std::vector<Case> const cases = {
      {whole, 0, Lamp::Green, "(optimaler Zeitpunkt: heute)"},
      {whole, 7, Lamp::Green, "(optimaler Zeitpunkt: heute)"},
      {half, 0, Lamp::Green, "(optimaler Zeitpunkt: heute)"},
      {half, 3, Lamp::Red, "(optimaler Zeitpunkt: morgen)"},
      {half, 4, Lamp::Green, "(optimaler Zeitpunkt: heute)"},
      {quarter, 5, Lamp::Red, "(optimaler Zeitpunkt: in 3 Tagen)"},
      {quarter, 6, Lamp::Red, "(optimaler Zeitpunkt: in 2 Tagen)"},
      {both, 5, Lamp::Red, "(optimaler Zeitpunkt: in 3 Tagen)"},
      {both, 6, Lamp::Red, "(optimaler Zeitpunkt: in 2 Tagen)"},
      {both, 7, Lamp::Red, "(optimaler Zeitpunkt: morgen)"},
      {both, 8, Lamp::Green, "(optimaler Zeitpunkt: heute)"},
  };
  DateTime const saved = date(2025, 12, 1);
  for (auto const& c : cases) {
    Evaluation const result = evaluate("01.12.2025", kZeroDate, saved + c.days_passed + 0.5, c.doses);
    EXPECT_EQ(result.saved_date, saved);
    EXPECT_EQ(result.days_passed, c.days_passed);
    EXPECT_EQ(result.lamp, c.lamp) << c.days_passed;
    EXPECT_EQ(result.advice, c.advice) << c.days_passed;
  }
}

TEST(Evaluation, an_empty_saved_date_counts_from_the_previous_date_and_an_invalid_one_from_day_zero) {
  std::vector<std::string> const doses(10, "1 tgl.");
  DateTime const today = date(2025, 12, 15) + 10.0 / 24.0;
  DateTime const previous = date(2025, 12, 10);

  // The saved date is valid, so the previous date has no influence: two days are counted from the
  // 13th, not five from the 10th.
  Evaluation const ok = evaluate("13.12.2025", previous, today, doses);
  EXPECT_EQ(ok.days_passed, 2);

  Evaluation const empty = evaluate("", previous, today, doses);
  EXPECT_EQ(empty.saved_date, previous);
  EXPECT_EQ(empty.days_passed, 5);

  // An unreadable text falls back to day zero, not to the previous date. 13.12.2025 is day 46004,
  // so the 15th gives 46006 days; saved_date_fault exists to keep such a count from being taken
  // off the stocks.
  for (std::string const text : {"31.11.2025", "Montag"}) {
    Evaluation const bad = evaluate(text, previous, today, doses);
    EXPECT_EQ(bad.saved_date, kZeroDate) << text;
    EXPECT_EQ(bad.days_passed, 46006) << text;
  }

  // The date lies ahead, yet one day is counted, because the distance has no sign. This is the
  // count that SavedDateFault::AfterToday suppresses.
  Evaluation const ahead = evaluate("17.12.2025", previous, today, doses);
  EXPECT_EQ(ahead.days_passed, 1);
}

// A saved date that cannot be counted from takes no days off, but only where stocks are at stake.
TEST(Evaluation, an_unusable_saved_date_is_faulted_and_takes_no_days_off) {
  DateTime const today = date(2025, 12, 15) + 10.0 / 24.0;
  struct Case {
    std::optional<std::string_view> date_in_file;
    bool names_medication;
    SavedDateFault fault;
  };
  // An absent entry and an empty one are both Missing, while a text that is no date, "00.00.0000"
  // included, is NoCalendarDay. A date equal to today is not ahead, although today carries a time
  // of day. Without a named medication even a bad date gives None.
  std::vector<Case> const cases = {
      {"15.12.2025", true, SavedDateFault::None},          {"14.12.2025", true, SavedDateFault::None},
      {"16.12.2025", true, SavedDateFault::AfterToday},    {"01.01.2030", true, SavedDateFault::AfterToday},
      {"31.11.2025", true, SavedDateFault::NoCalendarDay}, {"00.00.0000", true, SavedDateFault::NoCalendarDay},
      {"Montag", true, SavedDateFault::NoCalendarDay},     {"", true, SavedDateFault::Missing},
      {std::nullopt, true, SavedDateFault::Missing},       {std::nullopt, false, SavedDateFault::None},
      {"31.11.2025", false, SavedDateFault::None},         {"16.12.2025", false, SavedDateFault::None},
  };
  // Half doses make the lamp sensitive to the day count, so a green lamp for a faulty date
  // confirms that the advice also works from 0 days and not from the real distance.
  std::vector<std::string> const doses(10, "½ tgl.");
  for (auto const& [date_in_file, names_medication, fault] : cases) {
    SCOPED_TRACE(std::string(date_in_file.value_or("(none)")) + (names_medication ? " named" : " unnamed"));
    EXPECT_EQ(saved_date_fault(date_in_file, names_medication, today), fault);
    Evaluation const result = evaluate(date_in_file.value_or(""), date(2025, 12, 1), today, doses, fault);
    if (fault != SavedDateFault::None) {
      EXPECT_EQ(result.days_passed, 0);
      EXPECT_EQ(result.lamp, Lamp::Green);
    }
  }
  // Without a fault the warning is empty, whatever date text is passed along.
  EXPECT_EQ(saved_date_warning(SavedDateFault::None, "01.01.2026"), "");
  EXPECT_EQ(saved_date_warning(SavedDateFault::AfterToday, "16.12.2025"),
            "Das Speicherdatum „16.12.2025“ in Tabletten.ini liegt nach dem heutigen Datum.\n"
            "Es wurden keine Tage vom Vorrat abgezogen. Bitte die Vorräte prüfen und speichern.");
}

TEST(InputCheck, reports_every_named_row_without_dose_or_stock) {
  struct Case {
    std::vector<RowInput> rows;
    bool passed;
    std::string report;
  };
  // A row can add two lines, dose first and then stock, as E does. The name is inserted as typed,
  // which is why two blanks appear as four in a row in the expected text. Rows without a name,
  // dose or stock are skipped, a stock of "0" is valid, and an empty dose is accepted where
  // "wählen" is not. Each line ends in \r\n.
  std::vector<Case> const cases = {
      {{{"", "wählen", ""}, {"", "", ""}, {"", "wählen", " "}}, true, ""},
      {{{"A", "wählen", "0"}}, false, "Keine Dosis für A gewählt\r\n"},
      {{{"  ", "1 tgl.", ""}}, false, "Kein gültiger Vorrat für    gewählt\r\n"},
      {{{"A", "1 tgl.", "5"}, {"B", "wählen", "5"}, {"", "wählen", ""}, {"C", "1 tgl.", "5"}, {"D", "2 tgl.", "x"}},
       false,
       "Keine Dosis für B gewählt\r\nKein gültiger Vorrat für D gewählt\r\n"},
      {{{"A", "", "12"}}, true, ""},
      // A stock must be the number typed: beyond the signed 32-bit range it would wrap.
      {{{"A", "1 tgl.", "2147483647"}, {"B", "1 tgl.", "-2147483648"}, {"C", "1 tgl.", "$7FFFFFFF"}}, true, ""},
      {{{"A", "1 tgl.", "2147483648"},
        {"B", "1 tgl.", "-2147483649"},
        {"C", "1 tgl.", "4294967306"},
        {"D", "1 tgl.", "$80000000"},
        {"E", "wählen", "9223372036854775807"}},
       false,
       "Kein gültiger Vorrat für A gewählt\r\nKein gültiger Vorrat für B gewählt\r\n"
       "Kein gültiger Vorrat für C gewählt\r\nKein gültiger Vorrat für D gewählt\r\n"
       "Keine Dosis für E gewählt\r\nKein gültiger Vorrat für E gewählt\r\n"},
  };
  for (auto const& [rows, passed, report] : cases) {
    InputCheck const result = check_input(rows);
    EXPECT_EQ(result.passed, passed) << report;
    EXPECT_EQ(result.report, report);
  }
}

// A missing name is the only thing reported for such a row: its unreadable stock or unchosen dose
// adds no further line. A stock of blanks and tabs counts as empty.
TEST(InputCheck, a_row_without_a_name_that_holds_a_dose_or_a_stock_is_refused_in_row_order) {
  struct Case {
    RowInput unnamed;
    std::string report;  // with a named row before it and one after it that lacks a dose
  };
  std::vector<Case> const cases = {
      {{"", "1 tgl.", ""}, "Kein Name in Zeile 2 eingetragen\r\n"},
      {{"", "wählen", "50"}, "Kein Name in Zeile 2 eingetragen\r\n"},
      {{"", "", "abc"}, "Kein Name in Zeile 2 eingetragen\r\n"},
      {{"", "½ tgl.", "50"}, "Kein Name in Zeile 2 eingetragen\r\n"},
      {{"", "wählen", ""}, ""},
      {{"", "", ""}, ""},
      {{"", "wählen", " \t"}, ""},
  };
  for (auto const& [unnamed, report] : cases) {
    // The outer rows stay the same, so the check always fails because of C. What varies is whether
    // the middle row puts a line in front of C's.
    std::vector<RowInput> const rows = {{"A", "1 tgl.", "5"}, unnamed, {"C", "wählen", "5"}};
    InputCheck const result = check_input(rows);
    EXPECT_FALSE(result.passed);
    EXPECT_EQ(result.report, report + "Keine Dosis für C gewählt\r\n") << unnamed.dose << ' ' << unnamed.stock;
    ASSERT_TRUE(result.first_problem.has_value());
    // Rows are numbered from 1, as in the report text. With an empty expected report the middle
    // row is fine, and the first problem moves on to the missing dose in row 3.
    EXPECT_EQ(result.first_problem->row, report.empty() ? 3U : 2U);
    EXPECT_EQ(result.first_problem->part, report.empty() ? RowPart::Dose : RowPart::Name);
  }
}

TEST(InputCheck, names_the_row_and_part_of_its_first_line) {
  // The stock of B comes before the missing dose of C, so row order decides first. Within one row
  // the dose comes before the stock, as the next case shows with both wrong.
  std::vector<RowInput> const stock_first = {{"A", "1 tgl.", "5"}, {"B", "1 tgl.", "1.000"}, {"C", "wählen", "5"}};
  InputCheck const stock = check_input(stock_first);
  ASSERT_TRUE(stock.first_problem.has_value());
  EXPECT_EQ(stock.first_problem->row, 2U);
  EXPECT_EQ(stock.first_problem->part, RowPart::Stock);

  std::vector<RowInput> const dose_first = {{"A", "wählen", "x"}};
  ASSERT_TRUE(check_input(dose_first).first_problem.has_value());
  EXPECT_EQ(check_input(dose_first).first_problem->part, RowPart::Dose);

  std::vector<RowInput> const fine = {{"A", "1 tgl.", "5"}};
  EXPECT_FALSE(check_input(fine).first_problem.has_value());
}

TEST(InputCheck, stock_passes_when_it_is_a_number_zero_included) {
  // StockValue gives 0 for a text that is no number; the check tells the two apart.
  for (std::string const stock : {"", "abc", "null", "zwölf", "12 ", "1,5", "1.5", "-", "12+50"}) {
    RowInput const row{"A", "1 tgl.", stock};
    // Hands over a single row by pointer and count, without building a vector.
    EXPECT_FALSE(check_input({&row, 1}).passed) << '"' << stock << '"';
  }
  for (std::string const stock : {"0", "00", "-0", "12", "  12", "+7", "-5", "007"}) {
    RowInput const row{"A", "1 tgl.", stock};
    EXPECT_TRUE(check_input({&row, 1}).passed) << '"' << stock << '"';
  }
}

// This question is wider than the input check: 2147483648 is a number here because it fits into 64
// bits, though check_input refuses it as a stock. One beyond the signed 64-bit maximum is no
// longer a number at all.
TEST(StockValue, a_number_is_told_from_a_text_that_is_none_whatever_its_value) {
  struct Case {
    std::string text;
    bool number;
  };
  std::vector<Case> const cases = {
      {"0", true},    {"00", true},     {"-0", true},
      {"+0", true},   {"12", true},     {"$0", true},
      {"0x0", true},  {" \t7", true},   {"2147483648", true},
      {"", false},    {"abc", false},   {"null", false},
      {"-", false},   {"12 ", false},   {"1,5", false},
      {"0.0", false}, {"12+50", false}, {"9223372036854775808", false},
  };
  for (auto const& [text, number] : cases) EXPECT_EQ(is_stock_number(text), number) << '"' << text << '"';
}

// Only the first number may carry a sign, and only a minus directly before its digits. Blanks and
// tabs may stand before the text and around a plus, but not at the end. Summands are decimal, so
// the "$" that a plain stock number may have is refused in a sum.
TEST(TypedSum, a_sum_of_whole_numbers_gives_its_value_and_any_other_text_stays_as_typed) {
  struct Case {
    std::string text;
    bool is_sum;
    std::optional<std::int32_t> value;  // of the sum, or of the text as a stock field's number
    std::string settled;
  };
  std::vector<Case> const cases = {
      {"12+50", true, 62, "62"},
      {"12 + 50 + 20", true, 82, "82"},
      {"-3+5", true, 2, "2"},
      {" \t12\t+ 50", true, 62, "62"},
      {"0+0", true, 0, "0"},
      {"007+3", true, 10, "10"},
      {"2147483647+0", true, 2147483647, "2147483647"},
      {"-2147483648+0", true, std::numeric_limits<std::int32_t>::min(), "-2147483648"},
      // Beyond the signed 32-bit range, or beyond 64 bits on the way: left as typed.
      {"2147483647+1", true, std::nullopt, "2147483647+1"},
      {"-2147483649+0", true, std::nullopt, "-2147483649+0"},
      {"99999999999999999999+1", true, std::nullopt, "99999999999999999999+1"},
      {"9223372036854775807+1", true, std::nullopt, "9223372036854775807+1"},
      // A plain number is no sum; "+50" is the number 50.
      {"+50", false, 50, "+50"},
      {"50", false, 50, "50"},
      {"-0", false, 0, "-0"},
      // No sum and no number.
      {"12+", false, std::nullopt, "12+"},
      {"12++5", false, std::nullopt, "12++5"},
      {"12+x", false, std::nullopt, "12+x"},
      {"+12+5", false, std::nullopt, "+12+5"},
      {"12+-5", false, std::nullopt, "12+-5"},
      {"- 3+5", false, std::nullopt, "- 3+5"},
      {"12+50 ", false, std::nullopt, "12+50 "},
      {"$10+1", false, std::nullopt, "$10+1"},
      {"1,5+1", false, std::nullopt, "1,5+1"},
      {"12-5", false, std::nullopt, "12-5"},
      {"", false, std::nullopt, ""},
      {"+", false, std::nullopt, "+"},
  };
  for (auto const& [text, is_sum, value, settled] : cases) {
    SCOPED_TRACE('"' + text + '"');
    TypedSum const sum = typed_sum(text);
    EXPECT_EQ(sum.is_sum, is_sum);
    // For a plain number such as "50" the sum holds no value, even though stock_field_number still
    // finds 50. The value column therefore applies to the sum only when is_sum is set.
    EXPECT_EQ(sum.value, is_sum ? value : std::nullopt);
    EXPECT_EQ(settled_stock_text(text), settled);
    EXPECT_EQ(stock_field_number(text), value);
  }
}

// The field's number is read with sums and prefixes resolved: "12+50" with 20 more gives 82, and
// "$10" with 4 gives 20, written in decimal. A text without a number in the 32-bit range counts as
// nothing, so the amount replaces it. The amounts 1 and 9999 are accepted, 0 and 10000 are not.
TEST(NewPack, adds_the_amount_to_the_fields_number_or_takes_the_place_of_a_text_that_is_none) {
  struct Case {
    std::string stock;
    std::optional<std::int32_t> amount;
    std::string result;  // the field's text after the amount is added
    std::string preview;
  };
  std::string const no_number = "Im Feld Vorrat steht keine Zahl, die Anzahl tritt an ihre Stelle.\n";
  std::vector<Case> const cases = {
      {"12", 50, "62", "Vorrat: 12 → 62"},
      {"0", 1, "1", "Vorrat: 0 → 1"},
      {"-3", 9999, "9996", "Vorrat: -3 → 9996"},
      {"12+50", 20, "82", "Vorrat: 62 → 82"},
      {"$10", 4, "20", "Vorrat: 16 → 20"},
      {"", 50, "50", no_number + "Vorrat: ? → 50"},
      {"viele", 30, "30", no_number + "Vorrat: ? → 30"},
      {"12+", 5, "5", no_number + "Vorrat: ? → 5"},
      {"2147483648", 7, "7", no_number + "Vorrat: ? → 7"},
      // Past the 32-bit range the result stands, for the input check to refuse.
      {"2147483647", 1, "2147483648", "Vorrat: 2147483647 → 2147483648"},
      // Until an amount in range is typed, the preview shows the stock alone.
      {"12", std::nullopt, "", "Vorrat: 12"},
      {"12", 0, "", "Vorrat: 12"},
      {"12", 10000, "", "Vorrat: 12"},
      {"", std::nullopt, "", no_number + "Vorrat: ?"},
  };
  for (auto const& [stock, amount, result, preview] : cases) {
    SCOPED_TRACE('"' + stock + "\" + " + ::testing::PrintToString(amount));
    // An empty result marks the cases without a usable amount. Skipping them also keeps *amount
    // from being read when the optional is empty.
    if (!result.empty()) {
      EXPECT_EQ(stock_with_pack(stock, *amount), result);
    }
    EXPECT_EQ(pack_preview(stock, amount), preview);
  }
}

// Each case: the bytes, whether they are well-formed UTF-8, and the text shown for them.

// A dose written into the supply file by hand means the entry it differs from only by blanks or
// tabs around it, by letter case or by a missing final dot; "1/2" and "1/4" spell "½" and "¼".
TEST(DoseEntryForFileText, finds_the_entry_a_hand_written_dose_means_and_nothing_for_other_texts) {
  struct Case {
    std::string text;
    std::optional<std::string_view> entry;
  };
  std::vector<Case> const cases = {
      {"1 tgl.", "1 tgl."},     {"wählen", "wählen"},      {"1 Tgl ", "1 tgl."},       {"\t2 TGL.\t ", "2 tgl."},
      {"3 tgl", "3 tgl."},      {"  ½ tgl", "½ tgl."},     {"¼ TGL.", "¼ tgl."},       {"WÄHLEN", "wählen"},
      {" Wählen\t", "wählen"},  {"1/2 tgl.", "½ tgl."},    {"1/4 Tgl", "¼ tgl."},      {" 1/2 TGL. ", "½ tgl."},
      {"5 tgl.", std::nullopt}, {"1 tgl.x", std::nullopt}, {"1 tgl..", std::nullopt},  {"1  tgl.", std::nullopt},
      {"1tgl.", std::nullopt},  {"wählen.", std::nullopt}, {"1/3 tgl.", std::nullopt}, {"1 tgl.\n", std::nullopt},
      {"", std::nullopt},       {" \t ", std::nullopt},    {".", std::nullopt},
  };
  for (auto const& [text, entry] : cases) {
    EXPECT_EQ(dose_entry_for_file_text(text), entry) << ::testing::PrintToString(text);
  }
  // Everywhere else a dose is a list entry only as it is written.
  EXPECT_EQ(DoseIndex("1 Tgl "), 0);
  EXPECT_EQ(DoseIndex("1/2 tgl."), 0);
}

}  // namespace
