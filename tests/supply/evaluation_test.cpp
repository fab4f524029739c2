// The days since the saved date, the window's lamp and the advice on when to save.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CalendarDay.h"
#include "supply/DateTime.h"
#include "supply/Evaluation.h"
#include "supply/Lamp.h"

namespace {

using namespace supply;
using supply_testing::date;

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

  Evaluation const ok = evaluate("13.12.2025", previous, today, doses);
  EXPECT_EQ(ok.days_passed, 2);

  Evaluation const empty = evaluate("", previous, today, doses);
  EXPECT_EQ(empty.saved_date, previous);
  EXPECT_EQ(empty.days_passed, 5);

  for (std::string const text : {"31.11.2025", "Montag"}) {
    Evaluation const bad = evaluate(text, previous, today, doses);
    EXPECT_EQ(bad.saved_date, kZeroDate) << text;
    EXPECT_EQ(bad.days_passed, 46006) << text;
  }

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
  std::vector<Case> const cases = {
      {"15.12.2025", true, SavedDateFault::None},          {"14.12.2025", true, SavedDateFault::None},
      {"16.12.2025", true, SavedDateFault::AfterToday},    {"01.01.2030", true, SavedDateFault::AfterToday},
      {"31.11.2025", true, SavedDateFault::NoCalendarDay}, {"00.00.0000", true, SavedDateFault::NoCalendarDay},
      {"Montag", true, SavedDateFault::NoCalendarDay},     {"", true, SavedDateFault::Missing},
      {std::nullopt, true, SavedDateFault::Missing},       {std::nullopt, false, SavedDateFault::None},
      {"31.11.2025", false, SavedDateFault::None},         {"16.12.2025", false, SavedDateFault::None},
  };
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
  EXPECT_EQ(saved_date_warning(SavedDateFault::None, "01.01.2026"), "");
  EXPECT_EQ(saved_date_warning(SavedDateFault::AfterToday, "16.12.2025"),
            "Das Speicherdatum „16.12.2025“ in Tabletten.ini liegt nach dem heutigen Datum.\n"
            "Es wurden keine Tage vom Vorrat abgezogen. Bitte die Vorräte prüfen und speichern.");
}

}  // namespace
