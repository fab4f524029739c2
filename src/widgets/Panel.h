#pragma once

#include <string_view>

#include "widgets/Container.h"
#include "widgets/Control.h"

namespace widgets {

// A rectangle that draws its own background colour and holds controls of its own.
class Panel final : public Control, public Container {
 public:
  Panel(Container& parent, std::string_view name, Rect place);

  Form& form() override { return Control::form(); }

  void set_color(Color color);
  [[nodiscard]] Color color() const { return color_; }

 private:
  void put(GtkWidget* child, Rect place) override;

  GtkWidget* fixed_;
  Color color_ = clDefault;
};

}  // namespace widgets
