#pragma once

#include <span>

namespace ui {

// The application icon: a 48 x 48 RGBA PNG built into the program.
std::span<unsigned char const> application_icon_png();

}  // namespace ui
