#pragma once

#include <chrono>

#include "supply/DateTime.h"

namespace supply_testing {

// A calendar day at its midnight, as the supply file's dates count it.
inline supply::DateTime date(int y, unsigned m, unsigned d) {
  return supply::to_date_time(std::chrono::year{y} / std::chrono::month{m} / std::chrono::day{d});
}

}  // namespace supply_testing
