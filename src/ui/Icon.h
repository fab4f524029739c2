#pragma once

#include "widgets/RgbaImage.h"

namespace ui {

// The application icon, 48 x 48, built into the program as pixels.
widgets::RgbaImage application_icon();

}  // namespace ui
