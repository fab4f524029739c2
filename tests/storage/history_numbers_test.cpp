// Each record of the history has a number of its own that rises in the file's order: a number
// met again, a record whose end names another number, and a take-back of itself or of a later
// record are damage, and every record around them is read.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "storage/History.h"

namespace {

// A record as the history writes it, of a save or of a take-back of `takes_back`.
std::string record(std::size_t number, std::size_t takes_back = 0, std::size_t end_number = 0) {
  std::string const n = std::to_string(number);
  std::string const head =
      takes_back == 0 ? ": Speicherung ==" : ": Zurücknahme von Eintrag " + std::to_string(takes_back) + " ==";
  return "== Eintrag " + n + head + "\nZeit: 04.01.2027 10:00:00\nGeschrieben: keine Datei\n" +
         "Vorher: keine Datei\n== Ende Eintrag " + std::to_string(end_number == 0 ? number : end_number) + " ==\n";
}

std::string history_of(std::vector<std::size_t> const& numbers) {
  std::string text;
  for (std::size_t const n : numbers) text += record(n);
  return text;
}

std::vector<std::size_t> numbers_read(storage::History const& history) {
  std::vector<std::size_t> numbers;
  for (auto const& r : history.records) numbers.push_back(r.number);
  return numbers;
}

TEST(HistoryNumbers, a_number_met_again_is_damage_however_often) {
  struct Case {
    std::vector<std::size_t> numbers;
    std::vector<std::size_t> read;
  };
  std::vector<Case> const cases = {
      {{1, 1}, {1}},
      {{1, 2, 2, 3}, {1, 2, 3}},
      {{1, 2, 2}, {1, 2}},
      {{4, 4, 4}, {4}},
      {{1, 2, 3, 3, 4, 4, 5}, {1, 2, 3, 4, 5}},
      {{1, 2, 3}, {1, 2, 3}},
  };
  for (Case const& c : cases) {
    storage::History const history = storage::parse_history(history_of(c.numbers));
    EXPECT_EQ(numbers_read(history), c.read) << testing::PrintToString(c.numbers);
    EXPECT_EQ(history.unreadable, c.numbers.size() - c.read.size()) << testing::PrintToString(c.numbers);
  }
}

TEST(HistoryNumbers, a_record_is_one_number_from_head_to_end) {
  storage::History const history = storage::parse_history(record(1) + record(2, 0, 3) + record(3));
  EXPECT_EQ(numbers_read(history), (std::vector<std::size_t>{1, 3}));
  EXPECT_EQ(history.unreadable, 1U);
}

TEST(HistoryNumbers, a_take_back_names_an_earlier_record) {
  struct Case {
    std::size_t takes_back;
    bool read;
  };
  std::vector<Case> const cases = {{1, true}, {2, true}, {3, false}, {4, false}};
  for (Case const& c : cases) {
    storage::History const history = storage::parse_history(record(1) + record(2) + record(3, c.takes_back));
    ASSERT_EQ(history.records.size(), c.read ? 3U : 2U) << "Eintrag 3 takes back " << c.takes_back;
    if (c.read) {
      EXPECT_EQ(history.records.back().kind, storage::HistoryRecord::Kind::TakenBack);
      EXPECT_EQ(history.records.back().takes_back, c.takes_back);
    }
    EXPECT_EQ(history.unreadable, c.read ? 0U : 1U) << "Eintrag 3 takes back " << c.takes_back;
  }
}

}  // namespace
