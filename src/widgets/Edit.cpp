#include "widgets/Edit.h"

#include <gdk/gdkkeysyms.h>

#include <cstdlib>

#include "handles/GLibPtr.h"
#include "widgets/Form.h"

namespace widgets {
namespace {

using GdkEventPtr = handles::Owned<GdkEvent, gdk_event_free>;

}  // namespace

Edit::Edit(Container& parent, std::string_view name, Rect place, Font font, TextAlignment alignment)
    : Control(parent, name, gtk_entry_new(), place) {
  apply_font(widget(), font);
  // The default inner border would leave too little room for the text in a 26-pixel field.
  GtkBorder const inner{2, 2, 1, 1};
  gtk_entry_set_inner_border(GTK_ENTRY(widget()), &inner);
  if (alignment == TextAlignment::Center) gtk_entry_set_alignment(GTK_ENTRY(widget()), 0.5F);
  // A field holds one line: pasted text keeps its first, so no line break can reach the file.
  g_object_set(widget(), "truncate-multiline", TRUE, nullptr);
  signals_[0] = handles::connect_signal(widget(), "populate-popup", handle_populate_popup, this);
  signals_[1] = handles::connect_signal(widget(), "key-press-event", handle_key_press, this);
  signals_[2] = handles::connect_signal(widget(), "focus-out-event", handle_focus_out, this, handles::Order::After);
  signals_[3] = handles::connect_signal(widget(), "changed", handle_changed, this);
  signals_[4] = handles::connect_signal(widget(), "paste-clipboard", handle_change_signal, this);
  signals_[5] = handles::connect_signal(widget(), "cut-clipboard", handle_change_signal, this);
  signals_[6] = handles::connect_signal(widget(), "backspace", handle_change_signal, this);
  signals_[7] = handles::connect_signal(widget(), "delete-from-cursor", handle_delete_signal, this);
  signals_[8] = handles::connect_signal(widget(), "grab-focus", handle_grab_focus, this, handles::Order::After);
}

// Once the handler has made the field writable, further keys no longer call it; it runs again only
// after the field is set read-only.
void Edit::attempt_change() {
  if (change_attempt_handler_ && read_only()) change_attempt_handler_();
}

void Edit::handle_changed(GtkEditable* /*editable*/, gpointer self) noexcept {
  auto& edit = *static_cast<Edit*>(self);
  if (edit.change_handler_) edit.change_handler_();
}

void Edit::handle_change_signal(GtkEntry* /*entry*/, gpointer self) noexcept {
  static_cast<Edit*>(self)->attempt_change();
}

void Edit::handle_delete_signal(GtkEntry* /*entry*/, GtkDeleteType /*type*/, gint /*count*/, gpointer self) noexcept {
  static_cast<Edit*>(self)->attempt_change();
}

gboolean Edit::handle_key_press(GtkWidget* /*widget*/, GdkEventKey* event, gpointer self) noexcept {
  auto& edit = *static_cast<Edit*>(self);
  // NumLock, CapsLock and the like are not part of the combination.
  guint const modifiers = event->state & gtk_accelerator_get_default_mod_mask();
  // A character typed without Ctrl or Alt is text for the field.
  if ((modifiers & (GDK_CONTROL_MASK | GDK_MOD1_MASK)) == 0 &&
      g_unichar_isprint(gdk_keyval_to_unicode(event->keyval))) {
    edit.attempt_change();
    // FALSE passes the key on to the entry, so the character that triggered the attempt is itself
    // typed if the field is now writable.
    return FALSE;
  }
  // The comparison is exact: Alt+Up is taken, while Alt+Shift+Up stays with the entry.
  if (!edit.alt_arrow_handler_ || modifiers != GDK_MOD1_MASK) return FALSE;
  switch (event->keyval) {
    case GDK_Up:
    case GDK_KP_Up: edit.alt_arrow_handler_(-1); return TRUE;
    case GDK_Down:
    case GDK_KP_Down: edit.alt_arrow_handler_(+1); return TRUE;
    default: return FALSE;
  }
}

void Edit::handle_populate_popup(GtkEntry* /*entry*/, GtkMenu* menu, gpointer self) noexcept {
  auto& edit = *static_cast<Edit*>(self);
  // Told to the form even without an item of our own, since GTK's menu takes the focus either way.
  edit.form().expect_focus_loss();
  if (!edit.menu_item_) return;
  GtkWidget* separator = gtk_separator_menu_item_new();
  GtkWidget* item = gtk_menu_item_new_with_mnemonic(edit.menu_item_->label.c_str());
  gtk_widget_set_sensitive(item, edit.menu_item_->offered() ? TRUE : FALSE);
  gtk_menu_shell_append(GTK_MENU_SHELL(menu), separator);
  gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
  // New widgets start hidden, so both must be shown or the menu opens without them.
  gtk_widget_show(separator);
  gtk_widget_show(item);
  edit.menu_item_chosen_ = handles::connect_signal(item, "activate", handle_menu_item, self);
}

// GTK takes the menu down before it activates an item.
void Edit::handle_menu_item(GtkMenuItem* /*item*/, gpointer self) noexcept {
  auto& edit = *static_cast<Edit*>(self);
  if (edit.menu_item_) edit.menu_item_->chosen();
}

gboolean Edit::handle_focus_out(GtkWidget* /*widget*/, GdkEventFocus* /*event*/, gpointer self) noexcept {
  auto& edit = *static_cast<Edit*>(self);
  if (edit.exit_handler_) edit.exit_handler_();
  return FALSE;
}

void Edit::handle_grab_focus(GtkWidget* widget, gpointer self) noexcept {
  auto const& edit = *static_cast<Edit const*>(self);
  if (!edit.read_only()) return;
  GdkEventPtr const event(gtk_get_current_event());
  if (event &&
      (event->type == GDK_BUTTON_PRESS || event->type == GDK_2BUTTON_PRESS || event->type == GDK_3BUTTON_PRESS)) {
    return;
  }
  gboolean select_on_focus = FALSE;
  g_object_get(gtk_widget_get_settings(widget), "gtk-entry-select-on-focus", &select_on_focus, nullptr);
  if (select_on_focus != FALSE) gtk_editable_select_region(GTK_EDITABLE(widget), 0, -1);
}

// Both functions must be set, as they are called without a check. A menu already open keeps its
// old label but runs the new `chosen`.
void Edit::set_menu_item(std::string_view label, std::function<bool()> offered, std::function<void()> chosen) {
  menu_item_ = MenuItem{std::string(label), std::move(offered), std::move(chosen)};
}

void Edit::set_text(std::string_view text) {
  std::string const wanted(text);
  // An equal text leaves caret and selection alone. A different one runs the change handler before
  // this returns, just as typing does.
  if (wanted != gtk_entry_get_text(GTK_ENTRY(widget()))) gtk_entry_set_text(GTK_ENTRY(widget()), wanted.c_str());
}

std::string Edit::text() const { return gtk_entry_get_text(GTK_ENTRY(widget())); }

void Edit::set_read_only(bool read_only) { gtk_editable_set_editable(GTK_EDITABLE(widget()), !read_only); }

// The entry's own editable flag is the only record of this state, so there is no second copy to
// keep in step.
bool Edit::read_only() const { return gtk_editable_get_editable(GTK_EDITABLE(widget())) == FALSE; }

void Edit::set_color(Color color) {
  // color_ starts as clDefault, so giving a new field that colour does nothing.
  if (color == color_) return;
  color_ = color;
  modify_color(widget(), gtk_widget_modify_base, color);
}

void Edit::clear_selection() {
  if (selection_length() == 0) return;
  gint const caret = gtk_editable_get_position(GTK_EDITABLE(widget()));
  // Selecting moves the caret to the region's end; with both ends at the caret, the selection is
  // empty and the caret stays put.
  gtk_editable_select_region(GTK_EDITABLE(widget()), caret, caret);
}

// An end of -1 means the end of the text.
void Edit::select_all() { gtk_editable_select_region(GTK_EDITABLE(widget()), 0, -1); }

int Edit::selection_length() const {
  gint start = 0;
  gint end = 0;
  if (!gtk_editable_get_selection_bounds(GTK_EDITABLE(widget()), &start, &end)) return 0;
  // Counted in characters, not bytes: a selection from 2 to 5 gives 3, umlauts or not.
  return std::abs(end - start);
}

// Handed on to the form, unlike the other handlers, which are kept in members here.
void Edit::on_enter(std::function<void()> handler) { form().on_enter(*this, std::move(handler)); }

void Edit::on_alt_arrow(std::function<void(int step)> handler) { alt_arrow_handler_ = std::move(handler); }

}  // namespace widgets
