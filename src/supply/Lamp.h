#pragma once

#include <string_view>

#include "supply/LampLimits.h"

namespace supply {

// What a lamp tells. How it looks is the window's business.
enum class Lamp {
  Off,  // a row without a medication: nothing to tell
  Green,
  Yellow,
  Red,
};

// The German word for a lit lamp, as the terminal and the screen reader say it; Off is not lit
// and has none.
constexpr std::string_view lamp_word(Lamp lamp) {
  switch (lamp) {
    case Lamp::Off: return {};
    case Lamp::Green: return "grün";
    case Lamp::Yellow: return "gelb";
    case Lamp::Red: return "rot";
  }
  return {};
}

}  // namespace supply
