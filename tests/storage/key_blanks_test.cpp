// Blanks and tabs around a key and its value are one kind of layout: a line reads the same
// whichever of the two an editor put in any place.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "SupplyFileSamples.h"
#include "storage/SupplyKeys.h"

namespace {

using storage::RowField;
using storage_samples::parse;

struct Key {
  std::string word;  // the key without its "="
  std::size_t index;
  std::string value;
  bool number;  // a number loses the blanks at its end too
};

// Every layout of `word = value` with runs of blanks and tabs before the key, between it and the
// "=", after the "=" and at the line's end, against the rule the reader states: blanks before the
// key or before its "=" make those after the "=" layout too; a number loses those at its end.
TEST(SupplyFileParser, a_tab_is_layout_wherever_a_blank_is) {
  std::vector<Key> const keys = {
      {"LetztesDatum", storage::kDateKey, "14.12.2026", false},
      {"Medikament3", storage::key_index(3, RowField::Medikament), "Ramipril 5 mg", false},
      {"Vorrat3", storage::key_index(3, RowField::Vorrat), "42", true},
      {"Vorlauf3", storage::key_index(3, RowField::Vorlauf), "14", true},
      {"Anbruch3", storage::key_index(3, RowField::Anbruch), "2", true},
  };
  std::vector<std::string> const runs = {"", " ", "\t", "\t\t", " \t", "\t "};
  for (Key const& key : keys) {
    for (std::string const& before_key : runs) {
      for (std::string const& before_equals : runs) {
        for (std::string const& after_equals : runs) {
          for (std::string const& at_end : runs) {
            std::string const line = before_key + key.word + before_equals + "=" + after_equals + key.value + at_end;
            bool const key_has_layout = !before_key.empty() || !before_equals.empty();
            std::string const expected =
                key.number ? key.value : (key_has_layout ? "" : after_equals) + key.value + at_end;
            EXPECT_EQ(parse(line + "\n")[key.index], expected) << '"' << line << '"';
          }
        }
      }
    }
  }
}

// A tab between a word and "=" is no part of the word, and a word that only begins a key is
// none, with tabs as with blanks.
TEST(SupplyFileParser, a_tab_joins_no_word_to_a_key) {
  struct Case {
    std::string line;
    std::string value;  // of Medikament1
  };
  std::vector<Case> const cases = {
      {"Medikament1\t=A", "A"}, {"\tMedikament1\t=\tA", "A"}, {"Medikament1\t\t= A\t", "A\t"}, {"Medikament1\tx=A", ""},
      {"Medikament10\t=A", ""}, {"\tMedikament 1=A", ""},     {"Medikament1\t\n=A", ""},       {"Medi\tkament1=A", ""},
  };
  for (Case const& c : cases) {
    EXPECT_EQ(parse(c.line + "\n").at(1, RowField::Medikament), c.value) << '"' << c.line << '"';
  }
}

}  // namespace
