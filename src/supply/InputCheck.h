#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "supply/DateTime.h"
#include "supply/LeadLimits.h"

namespace supply {

// The texts of one row as the window shows them.
struct RowInput {
  std::string_view name;
  std::string_view dose;  // the selected dose entry, empty when none is selected
  std::string_view stock;
  // the lead time as entered; nothing when the text entered is none (supply::lead_days)
  std::optional<std::int32_t> lead = kDefaultLeadDays;
  // The next intake day of a dose taken on intake days; nothing when the row has none.
  std::optional<DateTime> next_intake = std::nullopt;
};

// The part of a row that a line of the check's report is about.
enum class RowPart { Name, Dose, Stock, LeadTime, NextIntake };

struct InputCheck {
  struct Problem {
    std::size_t row = 0;  // 1.. in the order the rows were given
    RowPart part = RowPart::Name;
  };
  bool passed = true;
  std::string report;                    // one line per problem, each ended by CR LF; empty when passed
  std::optional<Problem> first_problem;  // what the report's first line is about
};

// Checks that every named row has a dose chosen ("pausiert" and "bei Bedarf" are chosen doses),
// a stock that is a number (0 included) in the signed 32-bit range, a lead time
// (supply::lead_days) and, for a dose on intake days, a next intake day; and that no row holds a
// dose or a stock without a name, which a save would leave out of the file. Lines follow the
// rows' order.
InputCheck check_input(std::span<RowInput const> rows);

}  // namespace supply
