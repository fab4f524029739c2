#pragma once

#include <string>
#include <string_view>

#include "widgets/Control.h"

namespace widgets {

enum class Sizing { Auto, Fixed };
enum class Alignment { Left, Right };

// A text that takes no focus. Auto-sized labels grow with their text from their top-left corner;
// the width given for one is its width in the layout table, which its text may overrun. A
// fixed-size label shows its text whole: a text wider than the label is set smaller to fit.
class Label final : public Control {
 public:
  Label(Container& parent, std::string_view name, Rect place, Font font, std::string_view caption,
        Sizing sizing = Sizing::Auto, Alignment alignment = Alignment::Left);

  void set_caption(std::string_view caption);
  [[nodiscard]] std::string caption() const;
  void set_font_color(Color color);
  [[nodiscard]] Color font_color() const { return font_color_; }
  void set_visible(bool visible);
  [[nodiscard]] bool visible() const;

  // The width `text` takes on the screen in this label's font, rounded up to whole pixels.
  [[nodiscard]] int text_width(std::string_view text) const;
  // How wide the text shows, rounded up to whole pixels: its width as set smaller to fit.
  [[nodiscard]] int shown_text_width() const;
  // How many screen pixels `text` in this label's font reaches past the label's table width; 0
  // when it fits.
  [[nodiscard]] int overrun(std::string_view text) const;
  // Puts the label `pixels` screen pixels right of its table place (0 puts it back).
  void shift_right(int pixels);

 private:
  Label(Container& parent, std::string_view name, Rect place, Font font, Sizing sizing, Alignment alignment,
        GtkWidget* label);
  void fit_text();

  Rect place_;
  GtkWidget* placed_;  // the label, or the frame a fixed-size label sits in
  Color font_color_ = clDefault;
  bool fixed_;
};

}  // namespace widgets
