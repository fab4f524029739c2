#include <map>
#include <string>
#include <vector>

#include "handles/GLibPtr.h"
#include "window/UserActions.h"
#include "window/WindowFixture.h"

// Last: Xlib's macros (None, Bool, Above...) would spoil the names above.
#include <X11/XKBlib.h>
#include <gdk/gdkx.h>

namespace window_testing {
namespace {

// "Packung hinzufügen …" in a stock field's context menu.
class NewPackTest : public WindowTest {};

// Handles everything the X server has sent up to now: after the round trip, all it was asked for
// before has been done and reported, and the reports are handled once nothing is left to read.
void catch_up_with_the_server() {
  gdk_display_sync(gdk_display_get_default());
  EXPECT_TRUE(pump_until([] { return XPending(GDK_DISPLAY_XDISPLAY(gdk_display_get_default())) == 0; }));
}

// Counts the bells rung per top-level window, as the X server tells a client that asks. The
// process's own connection asks: another one would need the display's authorization, which the
// tests give up with their privileges.
class BellCounter {
 public:
  BellCounter() {
    int opcode = 0;
    int error_base = 0;
    int major = XkbMajorVersion;
    int minor = XkbMinorVersion;
    works_ = XkbQueryExtension(display_, &opcode, &event_base_, &error_base, &major, &minor) &&
             XkbSelectEvents(display_, XkbUseCoreKbd, XkbBellNotifyMask, XkbBellNotifyMask);
    if (works_) gdk_window_add_filter(nullptr, &BellCounter::seen, this);
  }
  ~BellCounter() {
    if (!works_) return;
    gdk_window_remove_filter(nullptr, &BellCounter::seen, this);
    XkbSelectEvents(display_, XkbUseCoreKbd, XkbBellNotifyMask, 0);
  }
  BellCounter(BellCounter const&) = delete;
  BellCounter& operator=(BellCounter const&) = delete;

  [[nodiscard]] bool works() const { return works_; }
  // The bells rung so far in the window of `widget`.
  int rung_in(GtkWidget* widget) {
    catch_up_with_the_server();
    return rung_[GDK_WINDOW_XID(gtk_widget_get_window(gtk_widget_get_toplevel(widget)))];
  }

 private:
  static GdkFilterReturn seen(GdkXEvent* x_event, GdkEvent* /*event*/, gpointer self) noexcept {
    auto& counter = *static_cast<BellCounter*>(self);
    auto const& event = *static_cast<XkbEvent const*>(x_event);
    if (event.type != counter.event_base_ || event.any.xkb_type != XkbBellNotify) return GDK_FILTER_CONTINUE;
    ++counter.rung_[event.bell.window];
    return GDK_FILTER_REMOVE;
  }

  Display* display_ = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
  bool works_ = false;
  int event_base_ = 0;
  std::map<Window, int> rung_;
};

// What the field shows: its text, the cursor and the other end of the selection; and the bells
// rung in its box meanwhile.
struct FieldSeen {
  std::string text;
  int cursor = 0;
  int bound = 0;
  int bells = 0;
  bool operator==(FieldSeen const&) const = default;
};

std::ostream& operator<<(std::ostream& out, FieldSeen const& seen) {
  return out << '"' << seen.text << "\" cursor " << seen.cursor << " bound " << seen.bound << " bells " << seen.bells;
}

FieldSeen field_seen(GtkWidget* field, int bells) {
  gint bound = 0;
  g_object_get(field, "selection-bound", &bound, nullptr);
  return {gtk_entry_get_text(GTK_ENTRY(field)), gtk_editable_get_position(GTK_EDITABLE(field)), bound, bells};
}

// How a user pastes: from the clipboard (Ctrl+V, the field's menu), or the primary selection
// with the middle button where it clicks.
enum class Paste { Clipboard, MiddleButton };

// Types `typed` into the box's field, pastes `pasted` as a user does `how`, and records what the
// field shows before and after.
InPackBox paste_after_typing(BellCounter& bells, std::string typed, Paste how, std::string pasted, FieldSeen& before,
                             FieldSeen& after) {
  return [&bells, typed = std::move(typed), how, pasted = std::move(pasted), &before, &after](GtkWidget* field) {
    std::string const expected = std::string(gtk_entry_get_text(GTK_ENTRY(field))) + typed;
    for (char const digit : typed) {
      gtk_test_widget_send_key(field, GDK_0 + static_cast<guint>(digit - '0'), static_cast<GdkModifierType>(0));
    }
    ASSERT_TRUE(pump_until([&] { return gtk_entry_get_text(GTK_ENTRY(field)) == expected; }));
    int const rung_before = bells.rung_in(field);
    before = field_seen(field, 0);
    GtkClipboard* clipboard =
        gtk_widget_get_clipboard(field, how == Paste::Clipboard ? GDK_SELECTION_CLIPBOARD : GDK_SELECTION_PRIMARY);
    gtk_clipboard_set_text(clipboard, pasted.c_str(), -1);
    if (how == Paste::Clipboard) {
      g_signal_emit_by_name(field, "paste-clipboard");
    } else {
      GdkWindow* text_area = gtk_entry_get_text_window(GTK_ENTRY(field));
      for (GdkEventType const type : {GDK_BUTTON_PRESS, GDK_BUTTON_RELEASE}) {
        gdk_test_simulate_button(text_area, -1, -1, 2, static_cast<GdkModifierType>(0), type);
      }
      catch_up_with_the_server();  // the field has asked for the text
    }
    // The clipboard answers in the order asked: once this answer is in, the paste's is handled.
    handles::GFreePtr<gchar> const on_clipboard(gtk_clipboard_wait_for_text(clipboard));
    ASSERT_NE(on_clipboard, nullptr);
    EXPECT_EQ(std::string(on_clipboard.get()), pasted);
    after = field_seen(field, bells.rung_in(field) - rung_before);
  };
}

// The box offers the amount last added to the same medication, wherever its row has moved.
TEST_F(NewPackTest, the_amount_last_added_is_offered_again_for_the_same_medication_after_its_row_moved) {
  write_supply_file(fixture("filled.ini"));
  auto& w = open();
  EXPECT_EQ(add_pack(w, 2, "50").initial, "");
  EXPECT_EQ(add_pack(w, 3, "20").initial, "");
  EXPECT_EQ(w.row(2).Edit_Vorrat.text(), "59");
  EXPECT_EQ(w.row(3).Edit_Vorrat.text(), "34");

  w.row(2).Edit_M.set_focus();
  w.Button_runterClick();
  ASSERT_EQ(w.row(3).Edit_M.text(), "Vitamin D");
  ASSERT_EQ(w.row(2).Edit_M.text(), "Schmerzmittel");

  PackBoxSeen const again = add_pack(w, 3, "");  // Return takes the amount offered
  EXPECT_EQ(again.initial, "50");
  EXPECT_EQ(again.preview_before, "Vorrat: 59 → 109");
  EXPECT_EQ(w.row(3).Edit_Vorrat.text(), "109");
  EXPECT_EQ(add_pack(w, 2, "").initial, "20");
  EXPECT_EQ(w.row(2).Edit_Vorrat.text(), "54");
  EXPECT_EQ(add_pack(w, 1, "5").initial, "") << "Blutdruck 5 mg has had no pack added";
  EXPECT_EQ(supply_file(), fixture("filled.ini"));
}

// A field that holds no number takes the amount in its place; a row without a name offers no pack.
TEST_F(NewPackTest, a_pack_replaces_a_field_without_a_number_and_an_unnamed_row_offers_none) {
  write_supply_file(fixture("filled.ini"));
  auto& w = open();
  w.Button_Bearbeiten.click();
  w.row(1).Edit_Vorrat.set_text("viele");
  PackBoxSeen const replaced = add_pack(w, 1, "30");
  EXPECT_EQ(replaced.preview_before, "Im Feld Vorrat steht keine Zahl, die Anzahl tritt an ihre Stelle.\nVorrat: ?");
  EXPECT_EQ(replaced.preview, "Im Feld Vorrat steht keine Zahl, die Anzahl tritt an ihre Stelle.\nVorrat: ? → 30");
  EXPECT_EQ(w.row(1).Edit_Vorrat.text(), "30");

  ASSERT_TRUE(w.row(4).Edit_M.text().empty());
  EXPECT_FALSE(add_pack(w, 4, "5").offered);
  EXPECT_EQ(w.row(4).Edit_Vorrat.text(), "");
  w.row(4).Edit_M.set_text("Eisen");
  EXPECT_TRUE(add_pack(w, 4, "5").offered);
  EXPECT_EQ(w.row(4).Edit_Vorrat.text(), "5");
  EXPECT_EQ(supply_file(), fixture("filled.ini"));
}

// A paste is taken whole or not at all: a number cut to the field's four digits would be another
// amount than the one pasted. A refused paste rings the bell and leaves the field as it was, an
// amount offered and selected included.
TEST_F(NewPackTest, a_paste_that_does_not_fit_whole_is_refused_with_the_bell_and_leaves_the_field_as_it_was) {
  write_supply_file(fixture("filled.ini"));
  auto& w = open();
  BellCounter bells;
  ASSERT_TRUE(bells.works()) << "the X server reports no bells";
  ASSERT_EQ(w.row(2).Edit_Vorrat.text(), "9");
  ASSERT_EQ(add_pack(w, 3, "12").initial, "");  // the next box for row 3 offers 12, selected
  ASSERT_EQ(w.row(3).Edit_Vorrat.text(), "26");

  struct Case {
    int row;
    std::string typed;
    Paste how;
    std::string pasted;
    FieldSeen before, after;
    std::string preview;
  };
  auto const clipboard = Paste::Clipboard;
  auto const middle = Paste::MiddleButton;
  std::vector<Case> const cases{
      {2, "", clipboard, "10000", {"", 0, 0, 0}, {"", 0, 0, 1}, "Vorrat: 9"},
      {2, "12", clipboard, "123456789", {"12", 2, 2, 0}, {"12", 2, 2, 1}, "Vorrat: 9 → 21"},
      {2, "12", clipboard, "345", {"12", 2, 2, 0}, {"12", 2, 2, 1}, "Vorrat: 9 → 21"},
      {2, "12", clipboard, "12a", {"12", 2, 2, 0}, {"12", 2, 2, 1}, "Vorrat: 9 → 21"},
      {2, "12", clipboard, "34", {"12", 2, 2, 0}, {"1234", 4, 4, 0}, "Vorrat: 9 → 1243"},
      {2, "", clipboard, "0042", {"", 0, 0, 0}, {"0042", 4, 4, 0}, "Vorrat: 9 → 51"},
      {2, "12", middle, "345", {"12", 2, 2, 0}, {"12", 2, 2, 1}, "Vorrat: 9 → 21"},
      {2, "12", middle, "1a", {"12", 2, 2, 0}, {"12", 2, 2, 1}, "Vorrat: 9 → 21"},
      {2, "12", middle, "34", {"12", 2, 2, 0}, {"1234", 4, 4, 0}, "Vorrat: 9 → 1243"},
      // The amount offered is selected: a paste that fits takes its place.
      {3, "", clipboard, "10000", {"12", 2, 0, 0}, {"12", 2, 0, 1}, "Vorrat: 26 → 38"},
      {3, "", clipboard, "12a", {"12", 2, 0, 0}, {"12", 2, 0, 1}, "Vorrat: 26 → 38"},
      {3, "", clipboard, "0042", {"12", 2, 0, 0}, {"0042", 4, 4, 0}, "Vorrat: 26 → 68"},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE("row " + std::to_string(c.row) + ", typed \"" + c.typed + "\", pasted \"" + c.pasted + "\" with the " +
                 (c.how == clipboard ? "clipboard" : "middle button"));
    FieldSeen before;
    FieldSeen after;
    PackBoxSeen const seen = add_pack(w, c.row, "", GDK_Escape, GDK_Menu, static_cast<GdkModifierType>(0),
                                      paste_after_typing(bells, c.typed, c.how, c.pasted, before, after));
    EXPECT_EQ(before, c.before);
    EXPECT_EQ(after, c.after);
    EXPECT_EQ(seen.preview, c.preview);
  }
  EXPECT_EQ(w.row(2).Edit_Vorrat.text(), "9");
  EXPECT_EQ(w.row(3).Edit_Vorrat.text(), "26");

  // A pasted amount taken is the number it stands for, offered again next time as such.
  FieldSeen before;
  FieldSeen after;
  add_pack(w, 2, "", GDK_Return, GDK_Menu, static_cast<GdkModifierType>(0),
           paste_after_typing(bells, "", Paste::Clipboard, "0042", before, after));
  EXPECT_EQ(after, (FieldSeen{"0042", 4, 4, 0}));
  EXPECT_EQ(w.row(2).Edit_Vorrat.text(), "51");
  EXPECT_EQ(add_pack(w, 2, "", GDK_Escape).initial, "42");
}

}  // namespace
}  // namespace window_testing
