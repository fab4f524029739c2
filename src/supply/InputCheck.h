#pragma once

#include <span>
#include <string>
#include <string_view>

namespace supply {

// The texts of one row as the window shows them.
struct RowInput {
  std::string_view name;
  std::string_view dose;  // the selected dose entry, empty when none is selected
  std::string_view stock;
};

struct InputCheck {
  bool passed = true;
  std::string report;  // one line per problem, each ended by CR LF; empty when passed
};

// Checks that every named row has a dose chosen and a stock that is a number (0 included) in the
// signed 32-bit range.
InputCheck check_input(std::span<RowInput const> rows);

}  // namespace supply
