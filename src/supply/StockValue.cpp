#include "supply/StockValue.h"

#include <cstddef>
#include <limits>
#include <optional>

namespace supply {
namespace {

int digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A stock text's number: its sign and its magnitude.
struct Number {
  bool negative = false;
  std::uint64_t magnitude = 0;
};

// The number a stock text names; empty when it names none (StockValue gives 0 then).
std::optional<Number> read_number(std::string_view text) {
  constexpr std::size_t kMaxLength = 255;
  if (text.size() > kMaxLength) return std::nullopt;

  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;

  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
    negative = text[i] == '-';
    ++i;
  }

  unsigned base = 10;
  if (i < text.size()) {
    char const c = text[i];
    // "$1F" and "x1F" both read as 31, "%101" as 5 and "&17" as 15. A "0" without an x after it is
    // no prefix but a decimal digit.
    if (c == '$' || c == 'x' || c == 'X') {
      base = 16;
      ++i;
    } else if (c == '%') {
      base = 2;
      ++i;
    } else if (c == '&') {
      base = 8;
      ++i;
    } else if (c == '0' && i + 1 < text.size() && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
      base = 16;
      i += 2;
    }
  }
  // Nothing is left after the blanks, sign and prefix, as in "", "-" or "0x".
  if (i == text.size()) return std::nullopt;

  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  std::uint64_t magnitude = 0;
  for (; i < text.size(); ++i) {
    int const digit = digit_value(text[i]);
    if (digit < 0 || static_cast<unsigned>(digit) >= base) return std::nullopt;
    // Tested before multiplying, since an unsigned overflow would wrap round unnoticed to a
    // smaller number.
    if (magnitude > (kMax - static_cast<unsigned>(digit)) / base) return std::nullopt;
    magnitude = magnitude * base + static_cast<unsigned>(digit);
  }

  // Decimal numbers must fit the signed 64-bit range; the other bases may use all 64 bits.
  constexpr std::uint64_t kInt64Max = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  if (base == 10 && magnitude > kInt64Max + (negative ? 1U : 0U)) return std::nullopt;
  return Number{negative, magnitude};
}

}  // namespace

std::int32_t StockValue(std::string_view text) {
  std::optional<Number> const number = read_number(text);
  if (!number) return 0;
  // The sign is applied in unsigned arithmetic, where even the magnitude of the lowest 64-bit
  // number can be negated. Keeping the low 32 bits turns 4294967297 into 1.
  std::uint64_t const bits = number->negative ? (~number->magnitude + 1U) : number->magnitude;
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(bits));
}

bool is_stock_number(std::string_view text) { return read_number(text).has_value(); }

std::optional<std::int32_t> stock_number(std::string_view text) {
  std::optional<Number> const number = read_number(text);
  if (!number) return std::nullopt;
  constexpr std::uint64_t kInt32Max = std::numeric_limits<std::int32_t>::max();
  if (number->magnitude > kInt32Max + (number->negative ? 1U : 0U)) return std::nullopt;
  std::int64_t const magnitude = static_cast<std::int64_t>(number->magnitude);
  return static_cast<std::int32_t>(number->negative ? -magnitude : magnitude);
}

}  // namespace supply
