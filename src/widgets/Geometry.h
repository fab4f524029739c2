#pragma once

#include <cmath>

namespace widgets {

// A control's place in its parent, in pixels at 96 DPI; the layer scales it to the screen.
struct Rect {
  int left = 0;
  int top = 0;
  int width = 0;  // 0 for a control that sizes itself
  int height = 0;
};

// A font by family, character height in pixels at 96 DPI, and weight.
struct Font {
  char const* family = "Arial";
  int height = 16;
  bool bold = false;
};

inline int scaled(int pixels, double scale) { return static_cast<int>(std::lround(pixels * scale)); }

}  // namespace widgets
