#pragma once

#include <cstddef>
#include <span>

namespace widgets {

// An image as rows of 8-bit RGBA pixels, top row first, without padding between rows.
struct RgbaImage {
  int width = 0;
  int height = 0;
  std::span<unsigned char const> rgba;
};

}  // namespace widgets
