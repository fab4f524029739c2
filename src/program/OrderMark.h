#pragma once

#include <string>
#include <vector>

#include "program/SupplySession.h"

namespace program {

// What marking rows ordered outside the window came to.
struct OrderMarking {
  bool written = false;
  // Why nothing was written, in German for a notification; empty when written.
  std::string reason;
};

// Marks the rows of `names` ordered today in the file `session` opened, and saves it through the
// normal save path, with the file's lock. Only over the file as the session read it: one changed
// since, input the window's check would refuse (a row without a dose, a stock that is no number)
// or a large change of a stock is left to the window, and nothing is written.
OrderMarking mark_ordered(SupplySession& session, std::vector<std::string> const& names);

}  // namespace program
