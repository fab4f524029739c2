/*
 * Wraps the compiled-in pixels as an image; the build fails unless they fill width times height at
 * four bytes each.
 */
#include "ui/Icon.h"

namespace ui {
namespace {

#include "ui/IconPixels.inc"

static_assert(sizeof kIconRgba == static_cast<std::size_t>(kIconWidth) * kIconHeight * 4);

}  // namespace

widgets::RgbaImage application_icon() { return {kIconWidth, kIconHeight, kIconRgba}; }

}  // namespace ui
