// A save's record in words, what was taken since the previous save, and which record a take-back
// restores.
#include "program/SaveRecord.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "program/OpenedSupply.h"
#include "supply/DateTime.h"
#include "support/Sandbox.h"

namespace {

using storage::HistoryRecord;
using storage::RowField;
using testing_support::Sandbox;

supply::DateTime const today =
    supply::to_date_time(std::chrono::year{2026} / std::chrono::December / std::chrono::day{14});

constexpr char const* kOpened =
    "LetztesDatum=14.12.2026\n"
    "Medikament1=Ramipril 5 mg\nEinnahme1=1 tgl.\nVorrat1=33\nVorlauf1=7\n"
    "Medikament2=ASS 100\nEinnahme2=½ tgl.\nVorrat2=20\nVorlauf2=7\n"
    "Medikament3=Metformin\nEinnahme3=2 tgl.\nVorrat3=60\nVorlauf3=10\n";

program::OpenedSupply open_file(Sandbox const& box, std::string const& text, supply::DateTime day) {
  box.write("Tabletten.ini", text);
  return program::open_supply(box.path("Tabletten.ini"), day);
}

struct Edit {
  char const* name;
  void (*apply)(storage::SavedValues& values);
  std::vector<std::string> words;
};

void move_row(storage::SavedValues& values, int from, int to) {
  for (std::size_t field = 0; field < storage::kRowFieldCount; ++field) {
    auto const f = static_cast<RowField>(field);
    std::swap(values.at(from, f), values.at(to, f));
  }
}

TEST(SaveRecord, EachChangeHasItsWords) {
  std::vector<Edit> const edits{
      {"nothing", [](storage::SavedValues&) {}, {}},
      {"a pack added",
       [](storage::SavedValues& v) { v.at(1, RowField::Vorrat) = "83"; },
       {"Ramipril 5 mg: Vorrat 33 → 83 (+50)"}},
      {"a correction",
       [](storage::SavedValues& v) { v.at(2, RowField::Vorrat) = "5"; },
       {"ASS 100: Vorrat 20 → 5 (-15)"}},
      {"a dose change",
       [](storage::SavedValues& v) { v.at(1, RowField::Einnahme) = "½ tgl."; },
       {"Ramipril 5 mg: Einnahme 1 tgl. → ½ tgl."}},
      {"a lead-time change",
       [](storage::SavedValues& v) { v.at(3, RowField::Vorlauf) = "14"; },
       {"Metformin: Vorlaufzeit 10 → 14 Tage"}},
      {"a row added",
       [](storage::SavedValues& v) {
         v.at(4, RowField::Medikament) = "Bisoprolol";
         v.at(4, RowField::Einnahme) = "1 tgl.";
         v.at(4, RowField::Vorrat) = "30";
       },
       {"Bisoprolol: neu"}},
      {"a row removed",
       [](storage::SavedValues& v) {
         for (std::size_t field = 0; field < storage::kRowFieldCount; ++field)
           v.at(2, static_cast<RowField>(field)) = "";
       },
       {"ASS 100: entfernt"}},
      {"a row moved", [](storage::SavedValues& v) { move_row(v, 1, 3); }, {"Reihenfolge der Zeilen geändert"}},
      {"a row moved down into an empty row",
       [](storage::SavedValues& v) { move_row(v, 1, 9); },
       {"Reihenfolge der Zeilen geändert"}},
      {"a stock and a dose at once",
       [](storage::SavedValues& v) {
         v.at(3, RowField::Vorrat) = "70";
         v.at(3, RowField::Einnahme) = "3 tgl.";
       },
       {"Metformin: Vorrat 60 → 70 (+10)", "Metformin: Einnahme 2 tgl. → 3 tgl."}},
  };
  Sandbox box;
  program::OpenedSupply const opened = open_file(box, kOpened, today);
  ASSERT_EQ(opened.rows.size(), 3U);
  for (Edit const& edit : edits) {
    SCOPED_TRACE(edit.name);
    storage::SavedValues saved = opened.values;
    edit.apply(saved);
    EXPECT_EQ(program::changes_in_words(
                  opened, program::saved_supply(saved, today, opened.evaluation.saved_date, opened.fault)),
              edit.words);
  }
}

TEST(SaveRecord, AFirstSaveNamesEveryMedicationNew) {
  Sandbox box;
  program::OpenedSupply const opened = program::open_supply(box.path("Tabletten.ini"), today);
  storage::SavedValues saved;
  saved.at(2, RowField::Medikament) = "A";
  saved.at(5, RowField::Medikament) = "B";
  EXPECT_EQ(program::changes_in_words(opened, program::saved_supply(saved, today, supply::kZeroDate, opened.fault)),
            (std::vector<std::string>{"A: neu", "B: neu"}));
}

TEST(SaveRecord, TakenSinceThePreviousSaveComesFromTheCarryForward) {
  Sandbox box;
  supply::DateTime const two_weeks_later = supply::add_days(today, 14);
  program::OpenedSupply const opened = open_file(box, kOpened, two_weeks_later);
  EXPECT_EQ(program::taken_in_words(opened),
            (std::vector<std::string>{"Ramipril 5 mg: 14 Tage, 14 Tabletten", "ASS 100: 14 Tage, 7 Tabletten",
                                      "Metformin: 14 Tage, 28 Tabletten"}));
  EXPECT_EQ(opened.rows[0].stock_in_file, "33");
  EXPECT_EQ(opened.rows[0].figures.stock_text, "19");

  program::OpenedSupply const same_day = open_file(box, kOpened, today);
  EXPECT_TRUE(program::taken_in_words(same_day).empty());
  program::OpenedSupply const next_day = open_file(box, kOpened, supply::add_days(today, 1));
  EXPECT_EQ(program::taken_in_words(next_day).front(), "Ramipril 5 mg: 1 Tag, 1 Tablette");
}

HistoryRecord save(std::size_t number, std::vector<std::pair<std::string, int>> packs = {}) {
  HistoryRecord record;
  record.number = number;
  record.packs = std::move(packs);
  return record;
}

HistoryRecord take_back(std::size_t number, std::size_t of) {
  HistoryRecord record;
  record.kind = HistoryRecord::Kind::TakenBack;
  record.number = number;
  record.takes_back = of;
  return record;
}

std::size_t number_of(HistoryRecord const* record) { return record == nullptr ? 0 : record->number; }

TEST(SaveRecord, TakingBackWalksOneSaveFurtherBackEachTime) {
  struct Case {
    char const* name;
    std::vector<HistoryRecord> records;
    std::size_t to_take_back;  // 0: nothing left
    std::size_t to_redo;       // 0: nothing to redo
  };
  std::vector<Case> const cases{
      {"no history", {}, 0, 0},
      {"one save", {save(1)}, 1, 0},
      {"three saves", {save(1), save(2), save(3)}, 3, 0},
      {"the newest taken back", {save(1), save(2), save(3), take_back(4, 3)}, 2, 4},
      {"taken back twice", {save(1), save(2), save(3), take_back(4, 3), take_back(5, 2)}, 1, 5},
      {"everything taken back", {save(1), take_back(2, 1)}, 0, 2},
      {"a take-back redone", {save(1), save(2), take_back(3, 2), take_back(4, 3)}, 2, 0},
      {"a save after a take-back", {save(1), save(2), take_back(3, 2), save(4)}, 4, 0},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    storage::History history;
    history.records = c.records;
    EXPECT_EQ(number_of(program::record_to_take_back(history)), c.to_take_back);
    EXPECT_EQ(number_of(program::take_back_to_redo(history)), c.to_redo);
  }
}

TEST(SaveRecord, ThePackAmountIsTheNewestAddedForThatName) {
  storage::History history;
  history.records = {save(1, {{"A", 50}, {"B", 20}}), save(2, {{"A", 100}}), save(3)};
  EXPECT_EQ(program::last_pack_amount(history, "A"), 100);
  EXPECT_EQ(program::last_pack_amount(history, "B"), 20);
  EXPECT_EQ(program::last_pack_amount(history, "C"), 0);
}

}  // namespace
