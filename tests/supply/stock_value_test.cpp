// A stock text read as a number.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "supply/StockValue.h"

namespace {

using namespace supply;

TEST(StockValue, reads_decimal_and_prefixed_numbers_into_the_lowest_32_bits_else_zero) {
  struct Case {
    std::string text;
    std::int32_t value;
  };
  std::vector<Case> const cases = {
      {"12", 12},
      {"  12", 12},
      {"\t\t12", 12},
      {"+7", 7},
      {"-5", -5},
      {"007", 7},
      {"0", 0},
      {"", 0},
      {"   ", 0},
      {"-", 0},
      {"+", 0},
      {"abc", 0},
      {"12 ", 0},
      {"12 Stück", 0},
      {"1,5", 0},
      {"1.5", 0},
      {"+-5", 0},
      {"$1F", 31},
      {"x1f", 31},
      {"X10", 16},
      {"0x10", 16},
      {"0X1a", 26},
      {"-$10", -16},
      {"%101", 5},
      {"&17", 15},
      {"%102", 0},
      {"&8", 0},
      {"$", 0},
      {"0x", 0},
      {"$G", 0},
      {"4294967297", 1},   // 2^32 + 1: the lowest 32 bits
      {"4294967295", -1},  // 2^32 - 1 read as signed
      {"2147483648", std::numeric_limits<std::int32_t>::min()},
      {"9223372036854775807", -1},  // int64 max: lowest 32 bits are all ones
      {"-9223372036854775808", 0},  // int64 min: lowest 32 bits are zero
      {"9223372036854775808", 0},   // beyond the signed 64-bit range
      {"-9223372036854775809", 0},
      {"99999999999999999999999", 0},
      {"$FFFFFFFFFFFFFFFF", -1},
      {"$10000000000000000", 0},  // beyond 64 bits
      {std::string(254, '0') + "7", 7},
      {std::string(255, '0') + "7", 0},  // 256 characters
  };
  for (auto const& [text, value] : cases) EXPECT_EQ(StockValue(text), value) << '"' << text << '"';
}

// A stock is a number only within the signed 32-bit range; there it is the number itself.
TEST(StockNumber, is_the_number_within_32_bits_and_nothing_beyond) {
  std::vector<std::pair<std::string, std::optional<std::int32_t>>> const cases = {
      {"30", 30},
      {" \t-7", -7},
      {"$1F", 31},
      {"0", 0},
      {"2147483647", std::numeric_limits<std::int32_t>::max()},
      {"-2147483648", std::numeric_limits<std::int32_t>::min()},
      {"2147483648", std::nullopt},
      {"-2147483649", std::nullopt},
      {"4294967297", std::nullopt},
      {"abc", std::nullopt},
      {"12+50", std::nullopt},
      {"", std::nullopt},
  };
  for (auto const& [text, value] : cases) EXPECT_EQ(stock_number(text), value) << '"' << text << '"';
}

TEST(StockValue, a_number_is_told_from_a_text_that_is_none_whatever_its_value) {
  struct Case {
    std::string text;
    bool number;
  };
  std::vector<Case> const cases = {
      {"0", true},    {"00", true},     {"-0", true},
      {"+0", true},   {"12", true},     {"$0", true},
      {"0x0", true},  {" \t7", true},   {"2147483648", true},
      {"", false},    {"abc", false},   {"null", false},
      {"-", false},   {"12 ", false},   {"1,5", false},
      {"0.0", false}, {"12+50", false}, {"9223372036854775808", false},
  };
  for (auto const& [text, number] : cases) EXPECT_EQ(is_stock_number(text), number) << '"' << text << '"';
}

}  // namespace
