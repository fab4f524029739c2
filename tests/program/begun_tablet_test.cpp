// A save keeps the part of a tablet already taken: saving on any day, and opening on any later
// day, shows the run-out dates that not saving would have shown.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "program/OpenedSupply.h"
#include "program/SaveRecord.h"
#include "storage/SupplyFileFormat.h"
#include "supply/DateTime.h"
#include "supply/DoseText.h"
#include "support/Sandbox.h"

namespace {

using storage::RowField;
using testing_support::Sandbox;

// Day 0 of every span, at the time of day a window opens.
supply::DateTime const day0 =
    supply::to_date_time(std::chrono::year{2027} / std::chrono::January / std::chrono::day{4}) + 10.0 / 24.0;

supply::DateTime day(int n) { return supply::add_days(day0, n); }

// ¼ and ½ rows out of step (a begun part from before day 0), whole doses beside them.
constexpr std::string_view kSpanFile =
    "LetztesDatum=04.01.2027\n"
    "Medikament1=Vitamin D\nEinnahme1=¼ tgl.\nVorrat1=20\nVorlauf1=7\n"
    "Medikament2=Magnesium\nEinnahme2=¼ tgl.\nVorrat2=7\nAnbruch2=3\nVorlauf2=7\n"
    "Medikament3=Ramipril 5 mg\nEinnahme3=½ tgl.\nVorrat3=15\nVorlauf3=7\n"
    "Medikament4=Eisen\nEinnahme4=½ tgl.\nVorrat4=9\nAnbruch4=2\nVorlauf4=7\n"
    "Medikament5=ASS 100\nEinnahme5=1 tgl.\nVorrat5=42\nVorlauf5=7\n"
    "Medikament6=Schmerzmittel\nEinnahme6=2 tgl.\nVorrat6=7\nVorlauf6=7\n";

program::OpenedSupply open_on(Sandbox const& box, supply::DateTime today) {
  return program::open_supply(box.path("Tabletten.ini"), today);
}

// What a save writes on `today` of what the window showed after `opened`, with `edit` applied
// to it as input.
void save_on(Sandbox const& box, program::OpenedSupply const& opened, supply::DateTime today,
             std::function<void(storage::SavedValues&)> const& edit = {}) {
  storage::SavedValues values = opened.values;
  if (edit) edit(values);
  std::optional<std::string> const text = storage::supply_file_text(supply::format_date(today), values);
  ASSERT_TRUE(text.has_value());
  box.write("Tabletten.ini", *text);
}

std::vector<std::string> run_out_dates(program::OpenedSupply const& opened) {
  std::vector<std::string> dates;
  for (program::OpenedSupply::Row const& row : opened.rows) dates.push_back(row.name + " " + row.figures.date_text);
  return dates;
}

// The run-out dates on each day 1..12 of the file as written on day 0, never saved again.
std::vector<std::vector<std::string>> unsaved_dates(std::string_view file) {
  Sandbox box;
  box.write("Tabletten.ini", file);
  std::vector<std::vector<std::string>> dates;
  for (int n = 1; n <= 12; ++n) dates.push_back(run_out_dates(open_on(box, day(n))));
  return dates;
}

// Every choice of the days 1..12 to save on, red days included, shows the dates of no save.
TEST(BegunTablet, saving_on_any_days_of_twelve_moves_no_run_out_date) {
  std::vector<std::vector<std::string>> const expected = unsaved_dates(kSpanFile);
  ASSERT_EQ(expected[0].size(), 6U);
  for (unsigned saves = 0; saves < (1U << 12U); ++saves) {
    Sandbox box;
    box.write("Tabletten.ini", kSpanFile);
    for (int n = 1; n <= 12; ++n) {
      program::OpenedSupply const opened = open_on(box, day(n));
      ASSERT_EQ(run_out_dates(opened), expected[static_cast<std::size_t>(n - 1)])
          << "day " << n << ", saved on the days of mask " << saves;
      if ((saves >> static_cast<unsigned>(n - 1) & 1U) != 0) save_on(box, opened, day(n));
    }
  }
}

// The five medications, saved on each of 12 days in a row, show on day 12 the dates of a file
// saved only on day 0.
TEST(BegunTablet, five_medications_saved_on_each_of_twelve_days_keep_their_run_out_dates) {
  constexpr std::string_view kFive =
      "LetztesDatum=04.01.2027\n"
      "Medikament1=Vitamin D\nEinnahme1=¼ tgl.\nVorrat1=20\n"
      "Medikament2=Ramipril 5 mg\nEinnahme2=½ tgl.\nVorrat2=15\n"
      "Medikament3=ASS 100\nEinnahme3=1 tgl.\nVorrat3=42\n"
      "Medikament4=Magnesium\nEinnahme4=¼ tgl.\nVorrat4=7\n"
      "Medikament5=Metformin\nEinnahme5=2 tgl.\nVorrat5=60\n";
  Sandbox box;
  box.write("Tabletten.ini", kFive);
  std::vector<std::string> const saved_once = run_out_dates(open_on(box, day(12)));
  for (int n = 1; n <= 12; ++n) save_on(box, open_on(box, day(n)), day(n));
  EXPECT_EQ(run_out_dates(open_on(box, day(12))), saved_once);
  EXPECT_EQ(saved_once,
            (std::vector<std::string>{"Vitamin D 25.03.2027", "Ramipril 5 mg 03.02.2027", "ASS 100 15.02.2027",
                                      "Magnesium 01.02.2027", "Metformin 03.02.2027"}));
}

// 20 tablets at ¼, saved again 54 days later.
TEST(BegunTablet, a_save_writes_the_whole_stock_and_the_quarters_taken_of_the_begun_tablet) {
  Sandbox box;
  box.write("Tabletten.ini", "LetztesDatum=04.01.2027\nMedikament1=Vitamin D\nEinnahme1=¼ tgl.\nVorrat1=20\n");
  EXPECT_EQ(open_on(box, day0).rows[0].figures.date_text, "25.03.2027");

  program::OpenedSupply const later = open_on(box, day(54));
  program::OpenedSupply::Row const& row = later.rows[0];
  EXPECT_EQ(row.figures.stock_text, "7");
  EXPECT_EQ(row.figures.begun_quarters, 2);
  EXPECT_EQ(row.figures.days_text, "26");
  EXPECT_EQ(row.figures.date_text, "25.03.2027");
  EXPECT_EQ(program::taken_in_words(later), (std::vector<std::string>{"Vitamin D: 54 Tage, 13½ Tabletten"}));

  save_on(box, later, day(54));
  // A reader of the stock alone finds whole tablets, the begun one counted whole.
  EXPECT_EQ(box.read("Tabletten.ini"),
            "LetztesDatum=27.02.2027\nMedikament1=Vitamin D\nEinnahme1=¼ tgl.\nVorrat1=7\nAnbruch1=2\nVorlauf1=7\n");
  program::OpenedSupply const reopened = open_on(box, day(54));
  EXPECT_EQ(reopened.rows[0].figures.days_text, "26");
  EXPECT_EQ(reopened.rows[0].figures.date_text, "25.03.2027");
  EXPECT_EQ(program::taken_in_words(open_on(box, day(55))), (std::vector<std::string>{"Vitamin D: 1 Tag, ¼ Tablette"}));
  EXPECT_EQ(program::taken_in_words(open_on(box, day(60))),
            (std::vector<std::string>{"Vitamin D: 6 Tage, 1½ Tabletten"}));
}

// A pack added on a red day adds its tablets' days and no more, saved again or not.
TEST(BegunTablet, a_pack_added_on_a_red_day_adds_exactly_its_days) {
  std::vector<std::vector<std::string>> const without_pack = unsaved_dates(kSpanFile);
  for (int const pack_day : {1, 3, 5}) {
    for (bool const saved_after : {false, true}) {
      SCOPED_TRACE("pack on day " + std::to_string(pack_day) + (saved_after ? ", saved every day after" : ""));
      Sandbox box;
      box.write("Tabletten.ini", kSpanFile);
      save_on(box, open_on(box, day(pack_day)), day(pack_day), [](storage::SavedValues& values) {
        // 10 tablets at ¼ and at ½ a day: 40 and 20 days more.
        values.at(2, RowField::Vorrat) = std::to_string(std::stoi(values.at(2, RowField::Vorrat)) + 10);
        values.at(4, RowField::Vorrat) = std::to_string(std::stoi(values.at(4, RowField::Vorrat)) + 10);
      });
      for (int n = pack_day + 1; n <= 12; ++n) {
        program::OpenedSupply const opened = open_on(box, day(n));
        std::vector<std::string> const& before = without_pack[static_cast<std::size_t>(n - 1)];
        std::vector<std::string> expected = before;
        for (auto const& [row, days] : {std::pair<std::size_t, int>{1, 40}, {3, 20}}) {
          std::string const& name = opened.rows[row].name;
          supply::DateTime const was = *supply::parse_date(before[row].substr(name.size() + 1));
          expected[row] = name + " " + supply::format_date(supply::add_days(was, days));
        }
        EXPECT_EQ(run_out_dates(opened), expected) << "day " << n;
        if (saved_after) save_on(box, opened, day(n));
      }
    }
  }
}

// The quarters left on a day after a dose change, counted by hand, and the whole doses they
// give at the new dose: a begun part a dose cannot take whole counts for nothing, so the figure
// falls short of the quarters left, never beyond them, saved again or not.
TEST(BegunTablet, a_changed_dose_counts_whole_doses_of_what_is_left) {
  struct Case {
    std::string from;
    std::int32_t stock;
    std::int32_t begun;
    std::string to;
  };
  std::vector<Case> const cases = {
      {"¼ tgl.", 20, 0, "½ tgl."}, {"¼ tgl.", 20, 1, "½ tgl."}, {"¼ tgl.", 20, 2, "½ tgl."},
      {"½ tgl.", 15, 0, "¼ tgl."}, {"½ tgl.", 15, 2, "¼ tgl."}, {"¼ tgl.", 20, 1, "1 tgl."},
      {"½ tgl.", 15, 0, "1 tgl."}, {"¼ tgl.", 20, 3, "2 tgl."}, {"¼ tgl.", 40, 3, "3 tgl."},
      {"1 tgl.", 30, 0, "¼ tgl."}, {"1 tgl.", 30, 0, "½ tgl."}, {"½ tgl.", 15, 2, "wählen"},
  };
  for (Case const& c : cases) {
    for (int change_day = 1; change_day <= 4; ++change_day) {
      SCOPED_TRACE(c.from + " → " + c.to + ", begun " + std::to_string(c.begun) + ", changed on day " +
                   std::to_string(change_day));
      Sandbox box;
      box.write("Tabletten.ini", "LetztesDatum=04.01.2027\nMedikament1=A\nEinnahme1=" + c.from + "\nVorrat1=" +
                                     std::to_string(c.stock) + "\nAnbruch1=" + std::to_string(c.begun) + "\n");
      save_on(box, open_on(box, day(change_day)), day(change_day),
              [&c](storage::SavedValues& values) { values.at(1, RowField::Einnahme) = c.to; });
      std::int64_t const quarters_at_change =
          4 * std::int64_t{c.stock} - c.begun - std::int64_t{supply::dose_of(c.from).quarters_per_day} * change_day;
      std::int64_t const new_dose = supply::dose_of(c.to).quarters_per_day;
      std::vector<std::string> unsaved;
      for (int n = change_day; n <= change_day + 8; ++n) {
        program::OpenedSupply const opened = open_on(box, day(n));
        std::int64_t const left = quarters_at_change - new_dose * (n - change_day);
        ASSERT_GE(left, 0);
        std::int64_t const whole_doses = new_dose == 0 ? 0 : left / new_dose;
        if (left % 4 == 0 && new_dose > 4) {
          // No tablet begun: the figure of a file that holds the whole tablets left and no begun part.
          Sandbox plain;
          plain.write("Tabletten.ini", "LetztesDatum=" + supply::format_date(day(n)) + "\nMedikament1=A\nEinnahme1=" +
                                           c.to + "\nVorrat1=" + std::to_string(left / 4) + "\n");
          EXPECT_EQ(opened.rows[0].figures.days_of_supply, open_on(plain, day(n)).rows[0].figures.days_of_supply);
        } else {
          EXPECT_EQ(opened.rows[0].figures.days_of_supply, whole_doses) << "day " << n;
        }
        // Nothing of a row without a dose is taken: its stock and begun part stay.
        if (new_dose == 0) {
          EXPECT_EQ(opened.values.at(1, RowField::Anbruch),
                    supply::begun_file_text(static_cast<std::int32_t>((4 - quarters_at_change % 4) % 4)));
        }
        unsaved.push_back(opened.rows[0].figures.date_text);
      }
      for (int n = change_day; n <= change_day + 8; ++n) {
        program::OpenedSupply const opened = open_on(box, day(n));
        EXPECT_EQ(opened.rows[0].figures.date_text, unsaved[static_cast<std::size_t>(n - change_day)]) << "day " << n;
        save_on(box, opened, day(n));
      }
    }
  }
}

// A file without the key reads as before; one whose value is no begun part counts as the most
// taken, so no figure rests on quarters that may be gone, and the opening names the medication.
TEST(BegunTablet, a_missing_key_is_no_begun_part_and_a_bad_one_counts_as_the_most_taken) {
  struct Case {
    std::string line;  // the row's begun-part line, if any
    std::int32_t begun;
    bool named;  // whether the warning names the medication
  };
  std::vector<Case> const cases = {
      {"", 0, false},
      {"Anbruch1=0\n", 0, false},
      {"Anbruch1= 2 \n", 2, false},
      {"Anbruch1=3\n", 3, false},
      {"Anbruch1=4\n", 3, true},
      {"Anbruch1=-1\n", 3, true},
      {"Anbruch1=½\n", 3, true},
      {"Anbruch1=\n", 3, true},
      {"Anbruch1=1.5\n", 3, true},
      {"Anbruch1=01\n", 3, true},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.line);
    Sandbox box;
    box.write("Tabletten.ini",
              "LetztesDatum=04.01.2027\nMedikament1=Vitamin D\nEinnahme1=¼ tgl.\nVorrat1=20\n" + c.line);
    program::OpenedSupply const opened = open_on(box, day0);
    ASSERT_EQ(opened.rows.size(), 1U);
    EXPECT_EQ(opened.rows[0].figures.days_of_supply, 80 - c.begun);
    EXPECT_EQ(opened.rows[0].figures.begun_quarters, c.begun);
    EXPECT_EQ(
        program::unusable_begun_part_warning(opened),
        c.named ? "Kein gültiger Anbruch in Tabletten.ini für Vitamin D: es gilt ¾ Tablette als schon genommen." : "");
    // A save writes what the row counted with.
    save_on(box, opened, day0);
    EXPECT_EQ(box.read("Tabletten.ini").find("Anbruch1=" + std::to_string(c.begun) + "\n") != std::string::npos,
              c.begun != 0)
        << box.read("Tabletten.ini");
  }
}

// A row without a name keeps no begun part, in memory or in the file.
TEST(BegunTablet, a_row_without_a_name_drops_its_begun_part) {
  Sandbox box;
  box.write("Tabletten.ini",
            "LetztesDatum=04.01.2027\nMedikament1=A\nEinnahme1=¼ tgl.\nVorrat1=20\nAnbruch1=1\n"
            "Einnahme2=¼ tgl.\nVorrat2=5\nAnbruch2=x\n");
  program::OpenedSupply const opened = open_on(box, day0);
  EXPECT_EQ(opened.values.at(1, RowField::Anbruch), "1");
  EXPECT_EQ(opened.values.at(2, RowField::Anbruch), "");
  EXPECT_TRUE(opened.unusable_begun_parts.empty());
  save_on(box, opened, day0, [](storage::SavedValues& values) {
    values.at(1, RowField::Medikament).clear();
    values.at(3, RowField::Anbruch) = "2";
  });
  EXPECT_EQ(box.read("Tabletten.ini"), "LetztesDatum=04.01.2027\n");
}

}  // namespace
