#pragma once

#include <gtk/gtk.h>

#include <array>
#include <functional>
#include <string_view>

#include "handles/SignalConnection.h"
#include "widgets/Grid.h"

namespace widgets {

// A check box in a cell of a grid, without a caption of its own: its column's heading says what
// it is. The box carries the widget name `name`; a screen reader hears it by `accessible_name`.
class CheckCell final {
 public:
  CheckCell(Grid& grid, int row, int column, std::string_view name, std::string_view accessible_name, bool checked);
  CheckCell(CheckCell const&) = delete;
  CheckCell& operator=(CheckCell const&) = delete;
  ~CheckCell() = default;

  [[nodiscard]] bool checked() const;
  void set_description(std::string_view description);
  // Runs with the new state when the user toggles the box.
  void on_toggle(std::function<void(bool checked)> handler) { toggle_handler_ = std::move(handler); }
  [[nodiscard]] GtkWidget* widget() const { return button_; }

 private:
  static void handle_toggled(GtkToggleButton* button, gpointer self) noexcept;
  GtkWidget* button_;  // the grid owns it
  std::function<void(bool)> toggle_handler_;
  std::array<handles::SignalConnection, 1> signals_;
};

}  // namespace widgets
