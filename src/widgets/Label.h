#pragma once

#include <string>
#include <string_view>

#include "Control.h"

namespace widgets {

enum class Sizing { Auto, Fixed };
enum class Alignment { Left, Right };

// A text that takes no focus. Auto-sized labels grow with their text from their top-left corner.
class Label final : public Control {
 public:
  Label(Container& parent, std::string_view name, Rect place, Font font, std::string_view caption,
        Sizing sizing = Sizing::Auto, Alignment alignment = Alignment::Left);

  void set_caption(std::string_view caption);
  std::string caption() const;
  void set_font_color(Color color);
  Color font_color() const { return font_color_; }
  void set_visible(bool visible);
  bool visible() const;

 private:
  Label(Container& parent, std::string_view name, Rect place, Font font, Sizing sizing, Alignment alignment,
        GtkWidget* label);

  Color font_color_ = supply::clDefault;
};

}  // namespace widgets
