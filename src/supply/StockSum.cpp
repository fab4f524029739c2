#include "supply/StockSum.h"

#include <cstddef>
#include <limits>

#include "supply/StockValue.h"

namespace supply {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Reads the text one term at a time; a term's digits are taken whole, so a number too long for
// 64 bits is still read to its end.
class SumReader {
 public:
  explicit SumReader(std::string_view text) : text_(text) {}

  void skip_blanks() {
    while (pos_ < text_.size() && is_blank(text_[pos_])) ++pos_;
  }
  bool take(char c) {
    if (pos_ < text_.size() && text_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }
  [[nodiscard]] bool at_end() const { return pos_ == text_.size(); }

  // Reads digits into `value`; false without a digit, and `fits` false when they exceed 64 bits.
  bool number(std::int64_t& value, bool& fits) {
    std::size_t const start = pos_;
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    value = 0;
    for (; pos_ < text_.size() && is_digit(text_[pos_]); ++pos_) {
      std::int64_t const digit = text_[pos_] - '0';
      if (value > (kMax - digit) / 10) fits = false;
      if (fits) value = value * 10 + digit;
    }
    return pos_ > start;
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

}  // namespace

// The sum is kept in 64 bits; a number or a part sum beyond them makes the value out of range,
// which it is for 32 bits all the more, as only the first number may be negative.
TypedSum typed_sum(std::string_view text) {
  SumReader reader(text);
  reader.skip_blanks();
  bool const negative = reader.take('-');
  std::int64_t sum = 0;
  bool fits = true;
  if (!reader.number(sum, fits)) return {};
  if (negative) sum = -sum;

  int terms = 1;
  while (!reader.at_end()) {
    reader.skip_blanks();
    if (!reader.take('+')) return {};
    reader.skip_blanks();
    std::int64_t term = 0;
    if (!reader.number(term, fits)) return {};
    if (fits && sum > std::numeric_limits<std::int64_t>::max() - term) fits = false;
    if (fits) sum += term;
    ++terms;
  }
  if (terms < 2) return {};

  constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();
  constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
  if (!fits || sum < kMin || sum > kMax) return {true, std::nullopt};
  return {true, static_cast<std::int32_t>(sum)};
}

std::string settled_stock_text(std::string_view text) {
  TypedSum const sum = typed_sum(text);
  return sum.value ? std::to_string(*sum.value) : std::string(text);
}

std::optional<std::int32_t> stock_field_number(std::string_view text) {
  TypedSum const sum = typed_sum(text);
  if (sum.is_sum) return sum.value;
  return stock_number(text);
}

}  // namespace supply
