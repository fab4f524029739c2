// A sum typed into a stock field.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "supply/StockSum.h"

namespace {

using namespace supply;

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
    EXPECT_EQ(sum.value, is_sum ? value : std::nullopt);
    EXPECT_EQ(settled_stock_text(text), settled);
    EXPECT_EQ(stock_field_number(text), value);
  }
}

}  // namespace
