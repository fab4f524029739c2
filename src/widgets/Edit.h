#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "handles/SignalConnection.h"
#include "widgets/Control.h"

namespace widgets {

// A single-line edit field. Given the focus by the keyboard or the program, read-only or not, it
// has its text selected; a click places the caret.
class Edit final : public Control {
 public:
  enum class TextAlignment { Left, Center };

  Edit(Container& parent, std::string_view name, Rect place, Font font, TextAlignment alignment = TextAlignment::Left);

  void set_text(std::string_view text);
  [[nodiscard]] std::string text() const;
  void set_read_only(bool read_only);
  [[nodiscard]] bool read_only() const;
  // Background colour; clDefault is the field's own.
  void set_color(Color color);
  [[nodiscard]] Color color() const { return color_; }
  // Unselects the text (length 0) without moving the caret.
  void clear_selection();
  // Selects the whole text, the caret at its end.
  void select_all();
  [[nodiscard]] int selection_length() const;

  // Runs each time the field becomes the window's focused control.
  void on_enter(std::function<void()> handler);
  // Runs each time the field loses the keyboard focus, after the field has taken in what was
  // typed (an input method's pending text included).
  void on_exit(std::function<void()> handler) { exit_handler_ = std::move(handler); }

  // Runs after every change of the text, whoever made it.
  void on_change(std::function<void()> handler) { change_handler_ = std::move(handler); }

  // Runs while the field is read-only, when a key press, a paste, a cut or a deletion would
  // change its text; a handler that makes the field writable lets the change apply. Keys that
  // only move (Tab, arrows, Alt+arrows) are no such attempt.
  void on_change_attempt(std::function<void()> handler) { change_attempt_handler_ = std::move(handler); }

  // An item of our own below GTK's in the field's context menu; "_" before a letter marks its
  // mnemonic. `offered` is asked each time the menu opens: an item not offered is greyed.
  // `chosen` runs once the menu is closed, so it may open a box.
  void set_menu_item(std::string_view label, std::function<bool()> offered, std::function<void()> chosen);

  // Runs for Alt+Up (-1) and Alt+Down (+1), keypad arrows included, whatever the lock keys;
  // the key goes no further. Other arrows keep the field's own meaning.
  void on_alt_arrow(std::function<void(int step)> handler);

 private:
  // The field's context menu takes the focus from the window; that is no switch to another window.
  static void handle_populate_popup(GtkEntry* entry, GtkMenu* menu, gpointer self) noexcept;
  static gboolean handle_key_press(GtkWidget* widget, GdkEventKey* event, gpointer self) noexcept;
  static gboolean handle_focus_out(GtkWidget* widget, GdkEventFocus* event, gpointer self) noexcept;
  // GTK selects the text of a writable field that the keyboard or the program gives the focus to,
  // and leaves a click to place the caret; a read-only field is treated alike, so a key typed
  // into it, which makes it writable, replaces the text as it would in a writable field.
  static void handle_grab_focus(GtkWidget* widget, gpointer self) noexcept;
  static void handle_menu_item(GtkMenuItem* item, gpointer self) noexcept;
  static void handle_changed(GtkEditable* editable, gpointer self) noexcept;
  // GTK's own keys that change the text (Backspace, Delete, Ctrl+V, Ctrl+X and the like) act by
  // these signals, which reach the field before GTK finds it read-only.
  static void handle_change_signal(GtkEntry* entry, gpointer self) noexcept;
  static void handle_delete_signal(GtkEntry* entry, GtkDeleteType type, gint count, gpointer self) noexcept;
  void attempt_change();

  struct MenuItem {
    std::string label;
    std::function<bool()> offered;
    std::function<void()> chosen;
  };

  std::function<void(int step)> alt_arrow_handler_;
  std::function<void()> exit_handler_;
  std::function<void()> change_handler_;
  std::function<void()> change_attempt_handler_;
  std::optional<MenuItem> menu_item_;
  Color color_ = clDefault;
  std::array<handles::SignalConnection, 9> signals_;
  // The item of the menu last opened; GTK makes the menu anew each time it opens.
  handles::SignalConnection menu_item_chosen_;
};

}  // namespace widgets
