#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "widgets/Control.h"
#include "widgets/SignalConnection.h"

namespace widgets {

// A single-line edit field.
class Edit final : public Control {
 public:
  enum class TextAlignment { Left, Center };

  Edit(Container& parent, std::string_view name, Rect place, Font font, TextAlignment alignment = TextAlignment::Left);

  void set_text(std::string_view text);
  std::string text() const;
  void set_read_only(bool read_only);
  bool read_only() const;
  // Background colour; clDefault is the field's own.
  void set_color(Color color);
  Color color() const { return color_; }
  // Unselects the text (length 0) without moving the caret.
  void clear_selection();
  int selection_length() const;

  // Runs each time the field becomes the window's focused control.
  void on_enter(std::function<void()> handler);

  // Runs for Alt+Up (-1) and Alt+Down (+1), keypad arrows included, whatever the lock keys;
  // the key goes no further. Other arrows keep the field's own meaning.
  void on_alt_arrow(std::function<void(int step)> handler);

 private:
  // The field's context menu takes the focus from the window; that is no switch to another window.
  static void handle_populate_popup(GtkEntry* entry, GtkMenu* menu, gpointer self) noexcept;
  static gboolean handle_key_press(GtkWidget* widget, GdkEventKey* event, gpointer self) noexcept;

  std::function<void(int step)> alt_arrow_handler_;
  Color color_ = supply::clDefault;
  std::array<SignalConnection, 2> signals_;
};

}  // namespace widgets
