#pragma once

#include <gtk/gtk.h>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "handles/SignalConnection.h"
#include "widgets/Grid.h"

namespace widgets {

// A whole number from `minimum` to `maximum` in a cell of a grid, with arrows (and the arrow
// keys) that step it by one. Which texts stand for a number is the caller's grammar, `read`,
// whose numbers lie in the range. Its text is what the user typed, whatever it is: a text that
// stands for no number stays as typed, for the caller to judge, and the arrows step from the last
// number it held.
class NumberField final {
 public:
  using Reading = std::optional<std::int32_t> (*)(std::string_view text);
  NumberField(Grid& grid, int row, int column, std::string_view name, std::string_view accessible_name, int minimum,
              int maximum, Reading read, std::string_view text);
  NumberField(NumberField const&) = delete;
  NumberField& operator=(NumberField const&) = delete;
  ~NumberField() = default;

  [[nodiscard]] std::string text() const;
  // Runs with the new text at every change, typed or stepped.
  void on_change(std::function<void(std::string const& text)> handler) { change_handler_ = std::move(handler); }
  [[nodiscard]] GtkWidget* widget() const { return spin_; }

 private:
  static gint handle_input(GtkSpinButton* spin, gdouble* value, gpointer self) noexcept;
  static gboolean handle_output(GtkSpinButton* spin, gpointer self) noexcept;
  static void handle_changed(GtkEditable* editable, gpointer self) noexcept;
  Reading read_;
  GtkWidget* spin_;  // the grid owns it
  bool keep_typed_ = false;
  std::function<void(std::string const&)> change_handler_;
  std::array<handles::SignalConnection, 3> signals_;
};

}  // namespace widgets
