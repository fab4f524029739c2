#pragma once

#include <gtk/gtk.h>

#include <string>
#include <string_view>

#include "widgets/Parts.h"

namespace widgets {

// A line of text in a dialog that takes no focus; empty, it takes no room.
class TextLine final {
 public:
  TextLine(Parts& parent, std::string_view name, std::string_view text = {});
  TextLine(TextLine const&) = delete;
  TextLine& operator=(TextLine const&) = delete;
  ~TextLine() = default;

  void set_text(std::string_view text);
  [[nodiscard]] std::string text() const;

 private:
  GtkWidget* label_;  // its parent owns it
};

}  // namespace widgets
