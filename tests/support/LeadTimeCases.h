#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

// A text written where days ahead are asked for, and the days it stands for; nothing when it
// stands for none. The supply file's lead times, the planning dialog's field and
// --erinnern=TAGE read a text by one grammar, so one table holds for them all.
struct LeadTimeCase {
  std::string text;
  std::optional<std::int32_t> days;
};

inline std::vector<LeadTimeCase> const& lead_time_cases() {
  static std::vector<LeadTimeCase> const cases = {
      {"0", 0},
      {"7", 7},
      {"364", 364},
      {"365", 365},
      {"007", 7},
      {"0000000021", 21},
      {"0000000000000000000365", 365},
      {"366", {}},
      {"1000", {}},
      {"99999999999", {}},
      {"-1", {}},
      {"+7", {}},
      {"7.5", {}},
      {"1e2", {}},
      {"abc", {}},
      {"٣", {}},  // an Arabic-Indic three: a digit, but not one of the grammar
      {"", {}},
  };
  return cases;
}

}  // namespace testing_support
