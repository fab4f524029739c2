// The supply file's keys and how its text is read into values.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "SupplyFileSamples.h"
#include "storage/SupplyFileFormat.h"
#include "storage/SupplyKeys.h"

namespace {

using namespace storage;
using storage_samples::fixture;
using storage_samples::parse;

// The keys are a table fixed at compile time, so they are checked there.
constexpr bool no_key_begins_another() {
  for (std::string_view const a : kSupplyKeys) {
    for (std::string_view const b : kSupplyKeys) {
      if (a != b && a.starts_with(b)) return false;
    }
  }
  return true;
}
static_assert(kSupplyKeys.size() == 92);
static_assert(kSupplyKeys[key_index(10, RowField::Packung)] == "Packung10=");
static_assert(kSupplyKeys[key_index(10, RowField::Notiz)] == "Notiz10=");
static_assert(kSupplyKeys[kOrderForKey] == "BestellungFuer=");
static_assert(kSupplyKeys[key_index(10, RowField::Einnahmetag)] == "Einnahmetag10=");
static_assert(kSupplyKeys[key_index(10, RowField::Bestellt)] == "Bestellt10=");
static_assert(kSupplyKeys[key_index(10, RowField::Vorrat)] == "Vorrat10=");
static_assert(kSupplyKeys[key_index(4, RowField::Einnahme)] == "Einnahme4=");
static_assert(no_key_begins_another());

TEST(SupplyFileParser, reads_exact_keys_to_the_line_end_and_the_last_occurrence_wins) {
  SavedValues const values = parse(fixture("hand_edited.ini"));
  EXPECT_EQ(values.LetztesDatum(), "05.03.2026");
  EXPECT_EQ(values.at(1, RowField::Medikament), "Blutdruck 5 mg");
  EXPECT_EQ(values.at(1, RowField::Vorrat), "42");  // the last occurrence; blanks around the key are layout
  EXPECT_EQ(values.at(10, RowField::Medikament), "Vitamin D");
  EXPECT_EQ(values.at(10, RowField::Einnahme), "½ tgl.");
  EXPECT_EQ(values.at(10, RowField::Vorrat), "15");  // a stock's blanks are no part of it, nor the CR
  EXPECT_EQ(values.at(3, RowField::Medikament), "a=b=c");
  EXPECT_EQ(values.at(3, RowField::Einnahme), "2 tgl.");  // last line without line end
  EXPECT_EQ(values.at(2, RowField::Vorrat), "");
  EXPECT_EQ(values.at(1, RowField::Einnahme), "1 tgl.");
  EXPECT_EQ(values.at(2, RowField::Medikament), "");  // Medikament10 does not set Medikament1.. row 2
}

TEST(SupplyFileParser, blanks_around_a_key_are_layout_and_a_name_keeps_its_own) {
  struct Case {
    std::string line;
    RowField field;
    std::string value;
  };
  std::vector<Case> const cases = {
      {"Medikament2 = B", RowField::Medikament, "B"}, {"\tMedikament2=B C  ", RowField::Medikament, "B C  "},
      {"Medikament2= B", RowField::Medikament, " B"}, {"Medikament2=B  ", RowField::Medikament, "B  "},
      {"Medikament2 =", RowField::Medikament, ""},    {"Einnahme2 = 1 tgl.", RowField::Einnahme, "1 tgl."},
      {"Vorrat2 = 100", RowField::Vorrat, "100"},     {"Vorrat2=\t100 \t", RowField::Vorrat, "100"},
      {"Vorrat2= 1 000 ", RowField::Vorrat, "1 000"}, {"Medikament2 x= B", RowField::Medikament, ""},
      {"Medikament20 = B", RowField::Medikament, ""},
  };
  for (auto const& [line, field, value] : cases) {
    SavedValues const values = parse(line + "\n");
    EXPECT_EQ(values.at(2, field), value) << '"' << line << '"';
    EXPECT_EQ(values.at(1, field), "") << '"' << line << '"';
  }
  EXPECT_EQ(parse("  LetztesDatum = 14.12.2026\n").LetztesDatum(), "14.12.2026");
}

TEST(SupplyFileParser, line_endings_and_byte_order_mark_read_alike) {
  SavedValues const lf = parse("LetztesDatum=01.02.2026\nMedikament1=Aspirin\nEinnahme1=1 tgl.\nVorrat1=30\n");
  EXPECT_EQ(parse(fixture("byte_order_mark.ini")), lf);
  SavedValues cr = parse(fixture("cr_endings.ini"));
  EXPECT_EQ(cr.at(1, RowField::Einnahme), "¼ tgl.");
  cr.at(1, RowField::Einnahme) = "1 tgl.";
  EXPECT_EQ(cr, lf);
  // A mark anywhere but at the very start makes its line unknown.
  EXPECT_EQ(parse("\nX\xEF\xBB\xBFLetztesDatum=01.02.2026\n").LetztesDatum(), "");
  EXPECT_EQ(parse("\xEF\xBB\xBF\xEF\xBB\xBFLetztesDatum=01.02.2026\n").LetztesDatum(), "");
}

TEST(SupplyFileParser, gives_the_same_values_however_the_bytes_are_split) {
  for (std::string const name : {"hand_edited.ini", "byte_order_mark.ini", "cr_endings.ini"}) {
    std::string const bytes = fixture(name);
    SavedValues const whole = parse(bytes);
    for (std::size_t split = 0; split <= bytes.size(); ++split) {
      SavedValues values;
      SupplyFileParser parser(values);
      parser.feed(std::string_view(bytes).substr(0, split));
      parser.feed(std::string_view(bytes).substr(split));
      parser.finish();
      EXPECT_EQ(values, whole) << name << " split at " << split;
    }
    SavedValues one_by_one;
    SupplyFileParser parser(one_by_one);
    for (char const c : bytes) parser.feed(std::string_view(&c, 1));
    parser.finish();
    EXPECT_EQ(one_by_one, whole) << name;
  }
}

TEST(SupplyFileParser, keeps_values_of_keys_the_file_lacks) {
  SavedValues values;
  values.at(2, RowField::Vorrat) = "17";
  values.LetztesDatum() = "01.01.2026";
  SupplyFileParser parser(values);
  parser.feed("LetztesDatum=02.01.2026\nVorrat1=5");
  parser.finish();
  EXPECT_EQ(values.at(2, RowField::Vorrat), "17");
  EXPECT_EQ(values.at(1, RowField::Vorrat), "5");
  EXPECT_EQ(values.LetztesDatum(), "02.01.2026");
}

TEST(SupplyFileParser, handles_very_long_lines) {
  std::string const long_name(300000, 'x');
  std::string bytes = std::string(500000, 'u') + "\r\nMedikament2=" + long_name + "\r\nVorrat2=1";
  SavedValues const values = parse(bytes);
  EXPECT_EQ(values.at(2, RowField::Medikament), long_name);
  EXPECT_EQ(values.at(2, RowField::Vorrat), "1");
}

}  // namespace
