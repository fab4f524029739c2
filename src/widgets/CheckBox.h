#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <string_view>

#include "handles/SignalConnection.h"
#include "widgets/Parts.h"

namespace widgets {

// A check box in a dialog. An underscore in its caption marks the letter that, with Alt, toggles
// it; its name for a screen reader is the caption without it.
class CheckBox final {
 public:
  CheckBox(Parts& parent, std::string_view name, std::string_view caption_with_mnemonic, bool checked);
  CheckBox(CheckBox const&) = delete;
  CheckBox& operator=(CheckBox const&) = delete;
  ~CheckBox() = default;

  [[nodiscard]] bool checked() const;
  // Sets the box without running the handler: for putting it back.
  void set_checked(bool checked);
  // What a screen reader says of the box beside its name; empty for nothing.
  void set_description(std::string_view description);
  // Runs with the new state when the user toggles the box.
  void on_toggle(std::function<void(bool checked)> handler) { toggle_handler_ = std::move(handler); }

 private:
  static void handle_toggled(GtkToggleButton* button, gpointer self) noexcept;

  GtkWidget* button_;  // the parent owns it
  bool setting_ = false;
  std::function<void(bool)> toggle_handler_;
  handles::SignalConnection toggled_;
};

}  // namespace widgets
