#pragma once

#include <cstdint>

namespace widgets {

// Colours as $00BBGGRR values, the form the window layer and the tests speak.
using Color = std::uint32_t;

inline constexpr Color clGreen = 0x00008000;
inline constexpr Color clLime = 0x0000FF00;
inline constexpr Color clYellow = 0x0000FFFF;
inline constexpr Color clRed = 0x000000FF;
inline constexpr Color clWhite = 0x00FFFFFF;
// Not a colour: stands for the control's own default colour.
inline constexpr Color clDefault = 0x20000000;

}  // namespace widgets
