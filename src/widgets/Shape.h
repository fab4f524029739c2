#pragma once

#include <string_view>

#include "Control.h"

namespace widgets {

// A filled circle with a black outline. Its description tells screen readers what the
// colour means, since colour alone fails colour-blind users.
class Shape final : public Control {
 public:
  Shape(Container& parent, std::string_view name, Rect place, Color brush);

  void set_brush_color(Color color);
  Color brush_color() const { return brush_; }
  void set_description(std::string_view description);
  std::string description() const;

 private:
  static gboolean handle_expose(GtkWidget* widget, GdkEventExpose* event, gpointer self);

  Color brush_;
};

}  // namespace widgets
