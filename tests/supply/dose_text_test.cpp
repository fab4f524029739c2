// The dose texts: the list's entries, a hand-written dose in the file, and a stock's days by its dose.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "supply/DoseText.h"

namespace {

using namespace supply;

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

TEST(StockFunctions, follow_the_dose_arithmetic) {
  struct Case {
    bool after_days;  // StockAfterDays, else DaysOfSupply
    std::string stock;
    std::string dose;
    std::int32_t days;
    std::int32_t result;
  };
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

TEST(StockFunctions, half_and_quarter_doses_count_every_portion_left) {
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
  EXPECT_EQ(DaysOfSupply("536870912", "¼ tgl.", 0), kMax);
  EXPECT_EQ(DaysOfSupply("2147483647", "½ tgl.", 0), kMax);
  EXPECT_EQ(DaysOfSupply("-2147483648", "¼ tgl.", 1), kMin);
  EXPECT_EQ(StockAfterDays("-2147483648", "3 tgl.", kMax), kMin);
  EXPECT_EQ(StockAfterDays("-2147483648", "1 tgl.", 1), kMin);
  EXPECT_EQ(DaysOfSupply("-2147483648", "2 tgl.", 0), -1073741824);
  EXPECT_EQ(DaysOfSupply("2147483647", "3 tgl.", 0), 715827882);
}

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
