// A row's figures: the stock carried forward, its days, its run-out date and its lamp.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "CalendarDay.h"
#include "supply/DateTime.h"
#include "supply/Lamp.h"
#include "supply/RowFigures.h"
#include "supply/StockValue.h"

namespace {

using namespace supply;
using std::chrono::year;
using supply_testing::date;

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

}  // namespace
