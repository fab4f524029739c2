#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "handles/SignalConnection.h"
#include "widgets/Control.h"

namespace widgets {

// A push button. An underscore in its caption marks the letter that, with Alt, presses it; the
// caption shown and read is without it. `Stacking::Above` gives it a window of its own, so it is drawn above panels
// created before it that it overlaps.
class Button final : public Control {
 public:
  enum class Stacking { Normal, Above };

  Button(Container& parent, std::string_view name, Rect place, Font font, std::string_view caption,
         Stacking stacking = Stacking::Normal);

  void set_caption(std::string_view caption);
  [[nodiscard]] std::string caption() const;  // without the mnemonic's underscore
  void on_click(std::function<void()> handler) { click_handler_ = std::move(handler); }
  // Presses the button in code: the click handler runs before this returns.
  void click();

 private:
  Button(Container& parent, std::string_view name, Rect place, Font font, std::string_view caption, Stacking stacking,
         GtkWidget* button);
  static void handle_clicked(GtkButton* button, gpointer self) noexcept;

  GtkWidget* label_;
  std::function<void()> click_handler_;
  handles::SignalConnection clicked_;
};

}  // namespace widgets
