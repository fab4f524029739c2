#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <string_view>

#include "handles/SignalConnection.h"
#include "widgets/Parts.h"

namespace widgets {

// A push button in a dialog. An underscore in its caption marks the letter that, with Alt,
// presses it; its name for a screen reader is the caption without it.
class PushButton final {
 public:
  PushButton(Parts& parent, std::string_view name, std::string_view caption_with_mnemonic);
  PushButton(PushButton const&) = delete;
  PushButton& operator=(PushButton const&) = delete;
  ~PushButton() = default;

  void on_click(std::function<void()> handler) { click_handler_ = std::move(handler); }
  void set_tooltip(std::string_view text);
  // A greyed button takes no click and no focus.
  void set_enabled(bool enabled);
  // Shown or not; a hidden button takes no room.
  void set_visible(bool visible);
  [[nodiscard]] GtkWidget* widget() const { return button_; }

 private:
  static void handle_clicked(GtkButton* button, gpointer self) noexcept;

  GtkWidget* button_;  // the parent owns it
  std::function<void()> click_handler_;
  handles::SignalConnection clicked_;
};

}  // namespace widgets
