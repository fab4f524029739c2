#pragma once

#include <gtk/gtk.h>

#include <array>
#include <functional>
#include <optional>
#include <string>

#include "handles/SignalConnection.h"
#include "widgets/Form.h"
#include "widgets/GtkPtr.h"

namespace widgets {

// What a box asking for a whole number says and takes.
struct AmountQuestion {
  std::string caption;  // the box's title, and its name for a screen reader
  std::string text;     // the question above the field, also the field's name for a reader
  std::string accept;   // the default button's label
  std::string cancel;
  int minimum = 1;
  int maximum = 1;
  std::optional<int> initial;  // the field's text at start; empty without one
  // The line or lines under the field for what is typed so far: the amount, or nothing while
  // the field holds no number from minimum to maximum. A reader hears it as the field's description.
  std::function<std::string(std::optional<int> amount)> preview;
};

// A modal box over the window with a question, a number field, an accept and a cancel button.
// The field takes what is pasted or typed whole or not at all: digits only, and no more of them
// in the field than the maximum has. Anything else rings the error bell. A paste refused leaves
// the field's text and cursor as they were; a character typed over a selection removes the
// selection first, as in any GTK entry, refused or not. The accept button is the default (Return
// in the field) and can be chosen only while the field holds a number from minimum to maximum.
// Escape and closing the box choose cancel. The parts carry the widget names "AmountBox",
// "AmountBox_amount" and "AmountBox_preview".
class AmountBox {
 public:
  AmountBox(Form& form, AmountQuestion question);
  AmountBox(AmountBox const&) = delete;
  AmountBox& operator=(AmountBox const&) = delete;
  ~AmountBox() = default;

  // Shows the box and waits for a choice: the amount accepted, or nothing for cancel.
  std::optional<int> run();

 private:
  static void handle_insert_text(GtkEditable* editable, gchar* text, gint length, gint* position,
                                 gpointer self) noexcept;
  static void handle_paste_clipboard(GtkEntry* entry, gpointer self) noexcept;
  static void handle_changed(GtkEditable* editable, gpointer self) noexcept;
  void show_amount();

  Form& form_;
  AmountQuestion question_;
  WindowPtr dialog_;
  GtkWidget* field_;    // the dialog owns it
  GtkWidget* preview_;  // the dialog owns it
  std::optional<int> amount_;
  std::array<handles::SignalConnection, 3> signals_;
};

}  // namespace widgets
