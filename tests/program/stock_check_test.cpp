// Which stock changes a save asks about before it writes them.
#include "program/StockCheck.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "program/OpenedSupply.h"
#include "supply/DateTime.h"
#include "support/Sandbox.h"

namespace {

using storage::RowField;
using testing_support::Sandbox;

constexpr std::int64_t kMost32 = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t kLeast32 = std::numeric_limits<std::int32_t>::min();

TEST(StockCheck, a_change_is_large_by_its_fall_or_by_the_days_a_rise_leaves) {
  struct Case {
    char const* what;
    std::optional<std::int64_t> before;
    std::int64_t after, added;
    char const* dose;
    bool large;
  };
  std::vector<Case> const cases = {
      {"unchanged", 42, 42, 0, "1 tgl.", false},
      {"a typo: 42 → 542", 42, 542, 0, "1 tgl.", true},
      {"a typo: 542 → 5", 542, 5, 0, "1 tgl.", true},
      // the fall: by more than half and by 10 tablets or more
      {"half of 40 is no more than half", 40, 20, 0, "1 tgl.", false},
      {"one more than half", 40, 19, 0, "1 tgl.", true},
      {"more than half but 9 tablets", 15, 6, 0, "1 tgl.", false},
      {"more than half and 10 tablets", 15, 5, 0, "1 tgl.", true},
      {"all 10 taken", 10, 0, 0, "1 tgl.", true},
      {"a fall by 10 from 0", 0, -10, 0, "1 tgl.", true},
      {"a fall by 9 from 0", 0, -9, 0, "1 tgl.", false},
      {"a fall by 10 from below 0", -5, -15, 0, "1 tgl.", true},
      {"a fall into the negative", 30, -30, 0, "1 tgl.", true},
      {"a pack added explains no fall", 42, 5, 500, "1 tgl.", true},
      {"the full 32-bit fall", kMost32, kLeast32, 0, "1 tgl.", true},
      // the rise: from 400 days of supply or less to more, at the dose written
      {"400 days at 1 tgl.", 42, 400, 0, "1 tgl.", false},
      {"401 days at 1 tgl.", 42, 401, 0, "1 tgl.", true},
      {"100 tablets are 400 days at ¼ tgl.", 20, 100, 0, "¼ tgl.", false},
      {"101 tablets are 404 days at ¼ tgl.", 20, 101, 0, "¼ tgl.", true},
      {"801 tablets are 400 days at 2 tgl.", 42, 801, 0, "2 tgl.", false},
      {"803 tablets are 401 days at 2 tgl.", 42, 803, 0, "2 tgl.", true},
      {"without a dose a stock lasts no day", 42, 5000, 0, "wählen", false},
      {"a stock beyond 400 days that falls a little", 600, 590, 0, "1 tgl.", false},
      {"a stock beyond 400 days that rises", 600, 610, 0, "1 tgl.", true},
      {"a typo on a stock beyond 400 days: 420 → 5420", 420, 5420, 0, "1 tgl.", true},
      {"a stock beyond 400 days that rises by a pack", 600, 700, 100, "1 tgl.", false},
      {"a stock of 400 days that rises by one", 400, 401, 0, "1 tgl.", true},
      {"a stock of 404 days at ¼ tgl. that rises", 101, 150, 0, "¼ tgl.", true},
      {"a stock of 120 days at the old dose lasts 520 at the new one", 120, 130, 0, "¼ tgl.", true},
      {"a dose change alone is no rise", 150, 150, 0, "¼ tgl.", false},
      {"a dose changed with the stock: the new dose counts", 42, 120, 0, "¼ tgl.", true},
      {"the same stock at the old dose", 42, 120, 0, "1 tgl.", false},
      {"a pack through the box", 42, 542, 500, "1 tgl.", false},
      {"a pack through the box, then a digit more typed", 42, 5420, 500, "1 tgl.", true},
      {"a pack through the box, then corrected down a little", 42, 530, 500, "1 tgl.", false},
      {"a pack through the box, the stock typed anew", 42, 40, 50, "1 tgl.", false},
      {"two packs through the box", 300, 500, 200, "1 tgl.", false},
      {"the full 32-bit rise", kLeast32, kMost32, 0, "¼ tgl.", true},
      // a row without a stock before counts from 0
      {"a new row of 100 days", std::nullopt, 100, 0, "1 tgl.", false},
      {"a new row of 1000 days", std::nullopt, 1000, 0, "1 tgl.", true},
      {"a new row of 1000 days, a pack of 900 added", std::nullopt, 1000, 900, "1 tgl.", false},
      {"a new row below 0", std::nullopt, -10, 0, "1 tgl.", true},
      {"from a stock below 0 to 401 days", -20, 401, 0, "1 tgl.", true},
  };
  for (Case const& c : cases) {
    EXPECT_EQ(program::is_large_change({c.before, c.after, c.added, c.dose}), c.large) << c.what;
  }
}

TEST(StockCheck, a_typed_sum_adds_its_later_terms) {
  struct Case {
    char const* text;
    std::int64_t added;
  };
  std::vector<Case> const cases = {
      {"12+50", 50}, {" 12 + 50 + 20", 70}, {"-5+20", 20},    {"42", 0},  {"+50", 0},           {"abc", 0},
      {"12+", 0},    {"2147483647+1", 0},   {"\t7\t+\t3", 3}, {"0+0", 0}, {"-2147483648+1", 1}, {"100+-5", 0},
  };
  for (Case const& c : cases) EXPECT_EQ(program::typed_sum_addition(c.text), c.added) << c.text;
}

supply::DateTime const today =
    supply::to_date_time(std::chrono::year{2026} / std::chrono::December / std::chrono::day{14});

TEST(StockCheck, the_rows_a_save_would_change_largely_are_named_in_the_history_s_words) {
  Sandbox box;
  box.write("Tabletten.ini",
            "LetztesDatum=14.12.2026\n"
            "Medikament1=ASS 100\nEinnahme1=1 tgl.\nVorrat1=42\n"
            "Medikament2=Ramipril 5 mg\nEinnahme2=1 tgl.\nVorrat2=30\n"
            "Medikament3=Vitamin D\nEinnahme3=¼ tgl.\nVorrat3=abc\n"
            "Medikament4=ASS 100\nEinnahme4=½ tgl.\nVorrat4=60\n");
  program::OpenedSupply const shown = program::open_supply(box.path("Tabletten.ini"), today);
  ASSERT_EQ(shown.rows.size(), 4U);

  struct Case {
    char const* what;
    void (*edit)(storage::SavedValues& input);
    std::map<std::string, std::int64_t> added;
    std::vector<std::string> words;
    std::vector<int> rows;
  };
  std::vector<Case> const cases = {
      {"nothing changed", [](storage::SavedValues&) {}, {}, {}, {}},
      {"a typo in two rows",
       [](storage::SavedValues& v) {
         v.at(1, RowField::Vorrat) = "542";
         v.at(2, RowField::Vorrat) = "3";
       },
       {},
       {"ASS 100: Vorrat 42 → 542 (+500)", "Ramipril 5 mg: Vorrat 30 → 3 (-27)"},
       {1, 2}},
      {"the pack explains the rise",
       [](storage::SavedValues& v) { v.at(1, RowField::Vorrat) = "542"; },
       {{"ASS 100", 500}},
       {},
       {}},
      {"a row moved up keeps its stock before",
       [](storage::SavedValues& v) {
         for (RowField field : {RowField::Medikament, RowField::Einnahme, RowField::Vorrat}) {
           std::swap(v.at(1, field), v.at(2, field));
         }
         v.at(1, RowField::Vorrat) = "2";
       },
       {},
       {"Ramipril 5 mg: Vorrat 30 → 2 (-28)"},
       {1}},
      {"the second row of a name is matched with the second",
       [](storage::SavedValues& v) { v.at(4, RowField::Vorrat) = "6"; },
       {},
       {"ASS 100: Vorrat 60 → 6 (-54)"},
       {4}},
      {"a stock that was no number counts from 0",
       [](storage::SavedValues& v) { v.at(3, RowField::Vorrat) = "101"; },
       {},
       {"Vitamin D: Vorrat abc → 101"},
       {3}},
      {"a new row",
       [](storage::SavedValues& v) {
         v.at(5, RowField::Medikament) = "Metformin";
         v.at(5, RowField::Einnahme) = "1 tgl.";
         v.at(5, RowField::Vorrat) = "1000";
       },
       {},
       {"Metformin: neu, Vorrat 1000"},
       {5}},
      {"a stock that is no number is left to the input check",
       [](storage::SavedValues& v) { v.at(1, RowField::Vorrat) = "5x"; },
       {},
       {},
       {}},
      {"a renamed row is new",
       [](storage::SavedValues& v) {
         v.at(2, RowField::Medikament) = "Ramipril 10 mg";
         v.at(2, RowField::Vorrat) = "450";
       },
       {{"Ramipril 5 mg", 500}},
       {"Ramipril 10 mg: neu, Vorrat 450"},
       {2}},
  };
  for (Case const& c : cases) {
    storage::SavedValues input = shown.values;
    c.edit(input);
    std::vector<std::string> words;
    std::vector<int> rows;
    for (program::LargeChange const& change : program::large_stock_changes(shown, input, c.added)) {
      words.push_back(change.words);
      rows.push_back(change.n);
    }
    EXPECT_EQ(words, c.words) << c.what;
    EXPECT_EQ(rows, c.rows) << c.what;
  }
}

}  // namespace
