#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace supply {

// Reads a stock text as a whole number: leading blanks and tabs, one sign, an optional base
// prefix ("$", "x", "X", "0x", "0X" hex; "%" binary; "&" octal), digits and nothing after them.
// Anything else, a text of 256 bytes or more, or a decimal beyond the signed 64-bit range gives
// 0; a number that fits 64 bits gives its lowest 32 bits read as signed.
std::int32_t StockValue(std::string_view text);

// Whether StockValue finds a number in a stock text: "0" is one and "abc" none, though StockValue
// gives 0 for both.
bool is_stock_number(std::string_view text);

// The one reading of a stock text where a file or a field is read: its number, where it is one
// as StockValue reads it within the signed 32-bit range; nothing for any other text.
std::optional<std::int32_t> stock_number(std::string_view text);

}  // namespace supply
