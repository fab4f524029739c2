#pragma once

#include <gtk/gtk.h>

#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "handles/SignalConnection.h"
#include "widgets/Grid.h"

namespace widgets {

// A field to type a short text into, in a cell of a grid. Its text is what the user typed, for
// the caller to judge. The field carries the widget name `name`; a screen reader hears it by
// `accessible_name`, and by the description the caller gives.
class TextCell final {
 public:
  TextCell(Grid& grid, int row, int column, std::string_view name, std::string_view accessible_name,
           std::string_view text, int width_chars);
  TextCell(TextCell const&) = delete;
  TextCell& operator=(TextCell const&) = delete;
  ~TextCell() = default;

  [[nodiscard]] std::string text() const;
  void set_description(std::string_view description);
  // Runs with the new text at every change.
  void on_change(std::function<void(std::string const& text)> handler) { change_handler_ = std::move(handler); }
  [[nodiscard]] GtkWidget* widget() const { return entry_; }

 private:
  static void handle_changed(GtkEditable* editable, gpointer self) noexcept;
  GtkWidget* entry_;  // the grid owns it
  std::function<void(std::string const&)> change_handler_;
  std::array<handles::SignalConnection, 1> signals_;
};

}  // namespace widgets
