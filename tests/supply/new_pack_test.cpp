// A new pack added to a stock field.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "supply/NewPack.h"

namespace {

using namespace supply;

TEST(NewPack, adds_the_amount_to_the_fields_number_or_takes_the_place_of_a_text_that_is_none) {
  struct Case {
    std::string stock;
    std::optional<std::int32_t> amount;
    std::string result;  // the field's text after the amount is added
    std::string preview;
  };
  std::string const no_number = "Im Feld Vorrat steht keine Zahl, die Anzahl tritt an ihre Stelle.\n";
  std::vector<Case> const cases = {
      {"12", 50, "62", "Vorrat: 12 → 62"},
      {"0", 1, "1", "Vorrat: 0 → 1"},
      {"-3", 9999, "9996", "Vorrat: -3 → 9996"},
      {"12+50", 20, "82", "Vorrat: 62 → 82"},
      {"$10", 4, "20", "Vorrat: 16 → 20"},
      {"", 50, "50", no_number + "Vorrat: ? → 50"},
      {"viele", 30, "30", no_number + "Vorrat: ? → 30"},
      {"12+", 5, "5", no_number + "Vorrat: ? → 5"},
      {"2147483648", 7, "7", no_number + "Vorrat: ? → 7"},
      // Past the 32-bit range the result stands, for the input check to refuse.
      {"2147483647", 1, "2147483648", "Vorrat: 2147483647 → 2147483648"},
      // Until an amount in range is typed, the preview shows the stock alone.
      {"12", std::nullopt, "", "Vorrat: 12"},
      {"12", 0, "", "Vorrat: 12"},
      {"12", 10000, "", "Vorrat: 12"},
      {"", std::nullopt, "", no_number + "Vorrat: ?"},
  };
  for (auto const& [stock, amount, result, preview] : cases) {
    SCOPED_TRACE('"' + stock + "\" + " + ::testing::PrintToString(amount));
    if (!result.empty()) {
      EXPECT_EQ(stock_with_pack(stock, *amount), result);
    }
    EXPECT_EQ(pack_preview(stock, amount), preview);
  }
}

}  // namespace
