/*
 * Adds a new pack to a stock field's text and words the preview of that sum; both read the field
 * through stock_field_number, so the preview shows the text that the field gets.
 */
#include "supply/NewPack.h"

#include "supply/StockSum.h"

namespace supply {

std::string stock_with_pack(std::string_view stock_text, std::int32_t amount) {
  std::optional<std::int32_t> const stock = stock_field_number(stock_text);
  // Added in 64 bits, so 2147483647 plus 1 gives "2147483648" instead of overflowing.
  return std::to_string(std::int64_t{stock.value_or(0)} + amount);
}

std::string pack_preview(std::string_view stock_text, std::optional<std::int32_t> amount) {
  std::optional<std::int32_t> const stock = stock_field_number(stock_text);
  std::string preview = stock ? "Vorrat: " + std::to_string(*stock)
                              : "Im Feld Vorrat steht keine Zahl, die Anzahl tritt an ihre Stelle.\nVorrat: ?";
  if (amount && *amount >= kPackAmountMin && *amount <= kPackAmountMax) {
    preview += " → " + stock_with_pack(stock_text, *amount);
  }
  return preview;
}

}  // namespace supply
