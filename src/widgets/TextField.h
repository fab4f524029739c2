#pragma once

#include <gtk/gtk.h>

#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "handles/SignalConnection.h"
#include "widgets/Parts.h"

namespace widgets {

// A one-line text field in a dialog with its label before it. An underscore in the label marks
// the letter that, with Alt, moves the focus to the field; a screen reader calls the field by the
// label without it. Its text is what the user typed, for the caller to judge.
class TextField final {
 public:
  TextField(Parts& parent, std::string_view name, std::string_view label_with_mnemonic, std::string_view text,
            int width_chars);
  TextField(TextField const&) = delete;
  TextField& operator=(TextField const&) = delete;
  ~TextField() = default;

  [[nodiscard]] std::string text() const;
  // Runs with the new text at every change.
  void on_change(std::function<void(std::string const& text)> handler) { change_handler_ = std::move(handler); }

 private:
  static void handle_changed(GtkEditable* editable, gpointer self) noexcept;
  GtkWidget* entry_;  // the parent owns it
  std::function<void(std::string const&)> change_handler_;
  std::array<handles::SignalConnection, 1> signals_;
};

}  // namespace widgets
