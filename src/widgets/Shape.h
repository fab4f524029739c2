#pragma once

#include <string_view>

#include "handles/SignalConnection.h"
#include "widgets/Control.h"

namespace widgets {

// A filled circle with a black outline. A screen reader sees it as an image, so its accessible
// name and description can say what the colour means: colour alone fails colour-blind users.
class Shape final : public Control {
 public:
  Shape(Container& parent, std::string_view name, Rect place, Color brush);

  void set_brush_color(Color color);
  [[nodiscard]] Color brush_color() const { return brush_; }

 private:
  static gboolean handle_expose(GtkWidget* widget, GdkEventExpose* event, gpointer self) noexcept;

  Color brush_;
  handles::SignalConnection exposed_;
};

}  // namespace widgets
