#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <vector>

#include "widgets/Application.h"

namespace {

// The screen's resolution, as the user's desktop sets it, for the length of a test.
class ScreenResolution {
 public:
  ScreenResolution() : screen_(gdk_screen_get_default()), before_(gdk_screen_get_resolution(screen_)) {}
  ~ScreenResolution() { gdk_screen_set_resolution(screen_, before_); }
  ScreenResolution(ScreenResolution const&) = delete;
  ScreenResolution& operator=(ScreenResolution const&) = delete;

  void set(double dpi) { gdk_screen_set_resolution(screen_, dpi); }

 private:
  GdkScreen* screen_;
  double before_;
};

// The window's coordinates and fonts grow with the screen's resolution against 96 DPI, in whole
// eighths, to the nearest one (a half rounds up), and never shrink below their design size.
TEST(ScreenScaleTest, the_resolution_gives_the_nearest_eighth_and_never_less_than_one) {
  struct Case {
    double dpi, scale;
  };
  std::vector<Case> const cases = {
      {72, 1.0},   {96, 1.0},  {101, 1.0},   {102, 1.125}, {113, 1.125}, {114, 1.25},
      {120, 1.25}, {144, 1.5}, {150, 1.625}, {192, 2.0},   {288, 3.0},
  };
  ScreenResolution resolution;
  for (auto const& [dpi, scale] : cases) {
    resolution.set(dpi);
    EXPECT_DOUBLE_EQ(widgets::screen_scale(), scale) << dpi << " DPI";
  }
}

}  // namespace
