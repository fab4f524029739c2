#pragma once

#include <chrono>
#include <functional>

#include "program/WindowSelection.h"
#include "widgets/WindowClaim.h"

namespace ui {

// A start's claim to show the one window of this program's supply file on the display. The
// window already open is believed only when it is this program, run by this user.
class SupplyWindowClaim {
 public:
  SupplyWindowClaim();

  // True when the window already open for the supply file came to the front within
  // `longest_wait`; otherwise this start owns the claim and opens the window itself.
  bool raised_open_window(std::chrono::milliseconds longest_wait);
  // Each later start's request to come to the front runs `raise`.
  void on_raise(std::function<void()> raise) { claim_.on_raise(std::move(raise)); }

 private:
  program::ThisProcess self_;
  widgets::WindowClaim claim_;
};

}  // namespace ui
