#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace supply {

// What a stock field's text is as a sum: optional blanks or tabs, a whole number in decimal
// digits (the first may carry a "-"), then one or more times "+" and another such number, with
// blanks or tabs allowed around each "+". "+50" alone is no sum but the number StockValue reads.
struct TypedSum {
  bool is_sum = false;
  // The sum's value where it lies in the signed 32-bit range; empty for a sum beyond it.
  std::optional<std::int32_t> value;
};

// Reads a stock text as a typed sum; `is_sum` is false for any text the grammar above refuses.
TypedSum typed_sum(std::string_view text);

// The text a stock field keeps once its input is taken: a sum within the signed 32-bit range
// becomes its value in plain decimal, every other text stays as typed.
std::string settled_stock_text(std::string_view text);

// The whole number a stock field stands for: a sum's value, or the number StockValue reads
// where the text is one within the signed 32-bit range; empty for any other text.
std::optional<std::int32_t> stock_field_number(std::string_view text);

}  // namespace supply
