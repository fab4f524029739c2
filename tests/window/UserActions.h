#pragma once

#include <gdk/gdkkeysyms.h>
#include <gtk/gtk.h>

#include <cstddef>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>

#include "ui/Tabletten_1.h"

namespace window_testing {

// How a user asks the program to end: OK, the window's close request as the window system
// delivers it (a delete event), or the close request sent to the window manager (its close
// button, Alt+F4, a task bar's "Schließen"), which reaches the window through the X server.
enum class Ending { Ok, Close, WindowManager };

std::ostream& operator<<(std::ostream& out, Ending ending);

// Sends the window system's delete event to `window`, as it comes of a close request.
void send_delete_event(GtkWidget* window);

// Presses `keyval` in `window` with `modifiers` held, as the keyboard does: key bindings go by
// the key's code.
void press_key(GtkWidget* window, guint keyval, guint modifiers = 0);

// Asks the window to end from inside the event loop, as a click or a close request comes, and
// tells whether that ended the loop. A close request through the window manager that never
// reaches the window fails the test.
bool ends_the_loop(ui::TForm_Tabletten& w, Ending ending);

// What a user meets on the way to a new pack: the context menu of a stock field and the box.
struct PackBoxSeen {
  bool offered = false;  // whether the menu offered "Packung hinzufügen …" to choose
  bool answered = false;
  std::string title, initial, preview_before, preview;
  std::string box_name, field_name, field_description;
};

// The popup menu on the screen, or null.
GtkWidget* shown_menu();

// What a test does in the box once the box has the focus, before the amount is typed.
using InPackBox = std::function<void(GtkWidget* field)>;

// Adds a pack to row n's stock as a user does at the keyboard: the field takes the focus,
// `menu_key` opens its context menu, "p" (the item's mnemonic) chooses "Packung hinzufügen …",
// the amount is typed into the box and `answer` pressed. A greyed item is left with Escape.
PackBoxSeen add_pack(ui::TForm_Tabletten& w, int n, std::string const& amount, guint answer = GDK_Return,
                     guint menu_key = GDK_Menu, GdkModifierType modifiers = static_cast<GdkModifierType>(0),
                     InPackBox const& in_box = {});

// The text a box shows above its buttons: the texts of its shown labels, a line each.
std::string box_text(GtkWidget* dialog);

// The mapped top-level window of the widget name `name` (a dialog), or null.
GtkWidget* shown_dialog(std::string_view name);

// What a test does in a dialog once it is on the screen with the focus in it.
using InDialog = std::function<void(GtkWidget* dialog)>;

// Opens the dialog named `name` as `open_it` does (a click, a key), runs `in_dialog` inside the
// dialog's modal loop, then ends the dialog with Escape; tells whether all of that happened.
bool use_dialog(std::string_view name, std::function<void()> const& open_it, InDialog in_dialog);

// The text of the field named `name` in `dialog`; "<none>" when it has none.
std::string field_text(GtkWidget* dialog, std::string const& name);

// Types `text` in place of the text of the field named `name` in `dialog`, as a user selecting it
// all and typing does.
void type_into(GtkWidget* dialog, std::string const& name, std::string const& text);

}  // namespace window_testing
