#include <gtk/gtk.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "widgets/Form.h"
#include "widgets/MessageBox.h"
#include "window/UserActions.h"
#include "window/WindowFixture.h"

namespace window_testing {
namespace {

// Activation and focus: what switching windows, the program's own boxes and menus, and keys
// do. These tests also run under a real window manager.
class ActivationTest : public WindowTest {};

// Whether `window` is active as GTK sees it and, where a window manager runs, as the window
// manager names it too: one still busy with a closed box may hand the focus on once more.
bool active_for_the_window_manager_too(GtkWindow* window) {
  if (gtk_window_is_active(window) == FALSE) return false;
  if (!testing_support::window_manager_running()) return true;
  GdkWindow* const active = gdk_screen_get_active_window(gtk_window_get_screen(window));
  bool const same = active == gtk_widget_get_window(GTK_WIDGET(window));
  if (active != nullptr) g_object_unref(active);
  return same;
}

TEST_F(ActivationTest, activating_again_lowers_stocks_once_and_a_later_day_again_from_the_file) {
  write_supply_file(fixture("filled.ini"));
  auto& w = open();
  ASSERT_EQ(w.row(1).Edit_Vorrat.text(), "29");
  switch_away_and_back();
  EXPECT_EQ(w.row(1).Edit_Vorrat.text(), "29");
  EXPECT_EQ(w.row(3).Edit_Vorrat.text(), "14");

  today += 1.0;
  switch_away_and_back();
  EXPECT_EQ(w.Label_Datum.caption(), "15.12.2026");
  EXPECT_EQ(w.row(1).Edit_Vorrat.text(), "28");
  EXPECT_EQ(w.row(3).Edit_Vorrat.text(), "12");
  EXPECT_EQ(w.Label_Speichermitteilung.caption(), "(optimaler Zeitpunkt: in 2 Tagen)");
  EXPECT_EQ(supply_file(), fixture("filled.ini"));
}

// An activation reads the file only while viewing: while editing, the input is what counts.
TEST_F(ActivationTest, activation_while_editing_keeps_the_input) {
  write_supply_file(fixture("filled.ini"));
  auto& w = open();
  w.Button_Bearbeiten.click();
  w.row(1).Edit_Vorrat.set_text("55");
  today += 3.0;
  switch_away_and_back();
  expect_editing(w);
  EXPECT_EQ(w.row(1).Edit_Vorrat.text(), "55");
  EXPECT_EQ(w.Label_Datum.caption(), "14.12.2026");
  w.Button_Bearbeiten.click();
  EXPECT_NE(supply_file().find("Vorrat1=55\nVorlauf1=7\n"), std::string::npos);
}

// Answers every real message box with OK once it has the focus, and remembers what each one said.
class MessageBoxCloser {
 public:
  MessageBoxCloser() { source_ = g_timeout_add(20, &MessageBoxCloser::close_open_boxes, this); }
  ~MessageBoxCloser() { g_source_remove(source_); }
  MessageBoxCloser(MessageBoxCloser const&) = delete;
  MessageBoxCloser& operator=(MessageBoxCloser const&) = delete;

  std::vector<Message> seen;

 private:
  static gboolean close_open_boxes(gpointer self) {
    auto& closer = *static_cast<MessageBoxCloser*>(self);
    GList* windows = gtk_window_list_toplevels();
    for (GList* item = windows; item != nullptr; item = item->next) {
      GtkWidget* window = GTK_WIDGET(item->data);
      // A user answers a box that has the focus, as Enter reaches only that one.
      if (!GTK_IS_DIALOG(window) || !gtk_window_is_active(GTK_WINDOW(window))) continue;
      closer.seen.push_back({gtk_window_get_title(GTK_WINDOW(window)), box_text(window)});
      gtk_dialog_response(GTK_DIALOG(window), GTK_RESPONSE_OK);
    }
    g_list_free(windows);
    return G_SOURCE_CONTINUE;
  }

  guint source_;
};

// Closing one of the program's own boxes gives the focus back to the window; that is no switch
// from another window, and must not open the file again and show the box again, without end.
// A real switch to another window and back does open it again, however soon after the box.
TEST_F(ActivationTest, closing_a_real_message_box_does_not_run_the_opening_again) {
  widgets::set_message_box_recorder({});
  MessageBoxCloser closer;
  ASSERT_EQ(::mkdir(box.path("Tabletten.ini").c_str(), 0755), 0);  // read error: stays viewing
  auto& w = open(1.0, Wait::LaidOut);
  ASSERT_TRUE(pump_until([&] { return !closer.seen.empty(); }));
  ASSERT_TRUE(testing_support::settle(w.Form.window()));
  ASSERT_EQ(closer.seen.size(), 1U);
  EXPECT_EQ(closer.seen[0].caption, "Fehler");
  EXPECT_EQ(closer.seen[0].text.substr(0, 40), "Tabletten.ini kann nicht gelesen werden:");
  EXPECT_EQ(w.Label_Altdatum.caption(), "noch keines");

  // A real switch away and back opens the file again.
  ASSERT_EQ(::rmdir(box.path("Tabletten.ini").c_str()), 0);
  write_supply_file(fixture("filled.ini"));
  switch_away_and_back();
  EXPECT_EQ(closer.seen.size(), 1U);
  EXPECT_EQ(w.Label_Altdatum.caption(), "01.12.2026");
}

TEST_F(ActivationTest, a_switch_right_after_closing_a_box_opens_the_file_on_return) {
  widgets::set_message_box_recorder({});
  MessageBoxCloser closer;
  ASSERT_EQ(::mkdir(box.path("Tabletten.ini").c_str(), 0755), 0);
  show_other_window();
  auto& w = open(1.0, Wait::LaidOut);
  ASSERT_TRUE(pump_until([&] { return !closer.seen.empty(); }));
  // Switched away as soon as the focus is back from the box, long before any clock would call
  // the focus settled.
  ASSERT_TRUE(pump_until([&] { return active_for_the_window_manager_too(w.Form.window()); }));
  switch_away();
  ASSERT_EQ(::rmdir(box.path("Tabletten.ini").c_str()), 0);
  write_supply_file(fixture("filled.ini"));
  switch_back();
  EXPECT_EQ(closer.seen.size(), 1U);
  expect_viewing(w);
  EXPECT_EQ(w.row(1).Edit_Vorrat.text(), "29");
  EXPECT_TRUE(w.Button_Bearbeiten.has_focus());
}

// A field's context menu is the window's own: closing it neither reads the file nor moves the focus.
TEST_F(ActivationTest, a_context_menu_is_no_other_window) {
  write_supply_file(fixture("filled.ini"));
  auto& w = open();
  w.row(2).Edit_M.set_focus();
  write_supply_file("LetztesDatum=14.12.2026\nMedikament2=Anders\nEinnahme2=1 tgl.\nVorrat2=3\nVorlauf2=7\n");
  gboolean menu_shown = FALSE;
  g_signal_emit_by_name(w.row(2).Edit_M.widget(), "popup-menu", &menu_shown);
  GtkWidget* menu = nullptr;
  ASSERT_TRUE(pump_until([&] { return (menu = shown_menu()) != nullptr; })) << "no context menu appeared";
  ASSERT_TRUE(pump_until([&] { return !gtk_window_is_active(w.Form.window()); }))
      << "the menu did not take the focus; the test proves nothing";
  gtk_menu_popdown(GTK_MENU(menu));
  ASSERT_TRUE(testing_support::settle(w.Form.window()));
  EXPECT_EQ(w.row(2).Edit_M.text(), "Vitamin D");
  EXPECT_TRUE(w.row(2).Edit_M.has_focus());
}

// Alt+arrows in a row's name or stock field move the row as the arrow buttons do; NumLock and
// the keypad make no difference, and other arrows keep their own meaning.
TEST_F(ActivationTest, alt_arrows_move_the_row_of_the_focused_field) {
  write_supply_file(fixture("filled.ini"));
  auto& w = open();
  ShownRow const row2 = shown(w, 2);
  ShownRow const row3 = shown(w, 3);
  auto const press = [&](widgets::Edit& field, guint key, GdkModifierType state) {
    GdkEvent* event = gdk_event_new(GDK_KEY_PRESS);
    event->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(GTK_WIDGET(w.Form.window()))));
    event->key.send_event = TRUE;
    event->key.time = GDK_CURRENT_TIME;
    event->key.keyval = key;
    event->key.state = state;
    gboolean handled = FALSE;
    g_signal_emit_by_name(field.widget(), "key-press-event", event, &handled);
    gdk_event_free(event);
    return handled != FALSE;
  };
  w.row(3).Edit_Vorrat.set_focus();
  EXPECT_TRUE(press(w.row(3).Edit_Vorrat, GDK_Up, GDK_MOD1_MASK));
  expect_editing(w);
  EXPECT_EQ(shown(w, 2), row3);
  EXPECT_EQ(shown(w, 3), row2);
  EXPECT_EQ(w.CurrentRow(), 2);
  EXPECT_TRUE(w.row(2).Edit_M.has_focus());

  auto const numlock = static_cast<GdkModifierType>(GDK_MOD1_MASK | GDK_MOD2_MASK);
  EXPECT_TRUE(press(w.row(2).Edit_M, GDK_KP_Down, numlock));
  EXPECT_EQ(shown(w, 3), row3);
  EXPECT_EQ(w.CurrentRow(), 3);
  EXPECT_TRUE(w.row(3).Edit_M.has_focus());

  // Without Alt, or with Ctrl as well, the key is the field's.
  EXPECT_FALSE(press(w.row(3).Edit_M, GDK_Up, static_cast<GdkModifierType>(0)));
  EXPECT_FALSE(press(w.row(3).Edit_M, GDK_Down, static_cast<GdkModifierType>(GDK_MOD1_MASK | GDK_CONTROL_MASK)));
  EXPECT_EQ(shown(w, 3), row3);
  EXPECT_EQ(w.CurrentRow(), 3);
}

TEST_F(ActivationTest, a_field_is_entered_once_per_focus_change_not_per_activation) {
  write_supply_file(fixture("filled.ini"));
  auto& w = open();
  w.Button_Bearbeiten.click();
  w.row(3).Edit_M.set_focus();
  EXPECT_EQ(w.CurrentRow(), 3);
  // A probe: entering a field of the row marks it again, which gives its name field back the
  // marked row's description.
  w.row(3).Edit_M.set_accessible_description("Probe");
  switch_away_and_back();
  EXPECT_TRUE(w.row(3).Edit_M.has_focus());
  EXPECT_EQ(w.row(3).Edit_M.accessible_description(), "Probe");
  w.row(3).Edit_M.set_focus();
  EXPECT_EQ(w.row(3).Edit_M.accessible_description(), "Probe");
  w.row(3).Edit_Vorrat.set_focus();
  EXPECT_EQ(w.row(3).Edit_M.accessible_description(), "markierte Zeile");
  EXPECT_EQ(w.CurrentRow(), 3);
}

// The context menu's "Packung hinzufügen …" adds the amount typed to the stock field, in viewing
// mode (which it leaves for editing) and in edit mode, where a sum counts by its value. The
// box says what the stock becomes before it is accepted; the file changes only by Speichern.
TEST_F(ActivationTest, a_new_pack_is_added_through_the_stock_fields_context_menu) {
  write_supply_file(fixture("filled.ini"));
  auto& w = open();
  expect_viewing(w);
  PackBoxSeen const viewing = add_pack(w, 2, "50");
  EXPECT_EQ(viewing.title, "Packung hinzufügen: Vitamin D");
  EXPECT_EQ(viewing.initial, "");
  EXPECT_EQ(viewing.preview_before, "Vorrat: 9");
  EXPECT_EQ(viewing.preview, "Vorrat: 9 → 59");
  EXPECT_EQ(viewing.box_name, "Packung hinzufügen: Vitamin D");
  EXPECT_EQ(viewing.field_name, "Wie viele Tabletten sind dazugekommen?");
  EXPECT_EQ(viewing.field_description, "Vorrat: 9 → 59");
  EXPECT_EQ(w.row(2).Edit_Vorrat.text(), "59");
  expect_editing(w);
  EXPECT_EQ(supply_file(), fixture("filled.ini"));

  w.row(1).Edit_Vorrat.set_focus();
  w.row(1).Edit_Vorrat.set_text("20+9");
  PackBoxSeen const editing = add_pack(w, 1, "10", GDK_Return, GDK_F10, GDK_SHIFT_MASK);
  EXPECT_EQ(editing.title, "Packung hinzufügen: Blutdruck 5 mg");
  EXPECT_EQ(editing.preview, "Vorrat: 29 → 39");
  EXPECT_EQ(w.row(1).Edit_Vorrat.text(), "39");

  // Escape leaves the stock as it was.
  PackBoxSeen const cancelled = add_pack(w, 3, "7", GDK_Escape);
  EXPECT_EQ(cancelled.preview, "Vorrat: 14 → 21");
  EXPECT_EQ(w.row(3).Edit_Vorrat.text(), "14");
  EXPECT_EQ(supply_file(), fixture("filled.ini"));

  w.Button_Bearbeiten.click();
  expect_viewing(w);
  std::string const saved = supply_file();
  EXPECT_NE(saved.find("Vorrat1=39\nVorlauf1=7\n"
                       "Medikament2=Vitamin D\nEinnahme2=½ tgl.\nVorrat2=59\nAnbruch2=2\nVorlauf2=7\n"),
            std::string::npos)
      << saved;
  EXPECT_NE(saved.find("Vorrat3=14\nVorlauf3=7\n"), std::string::npos) << saved;
  EXPECT_TRUE(messages.empty());
}

// The title bar's close button, Alt+F4 or a task bar ask the window manager to close the window;
// the program takes that request as it takes OK: it ends at once with nothing unsaved, and asks
// about unsaved input first.
TEST_F(ActivationTest, closing_through_the_window_manager_ends_as_ok_does) {
  std::vector<Reply> replies;
  widgets::set_question_box_recorder(
      [&](std::string_view caption, std::string_view text, std::vector<std::string_view> const& buttons) {
        questions.push_back({std::string(caption), std::string(text)});
        if (replies.empty()) {
          ADD_FAILURE() << "not expected: " << text;
          return chosen_button(buttons, KeepEditing);
        }
        Reply const reply = replies.front();
        replies.erase(replies.begin());
        return chosen_button(buttons, reply);
      });
  struct Case {
    char const* what;
    bool unsaved_input;
    std::vector<Reply> replies;  // to the question about unsaved input, in turn
  };
  std::vector<Case> const cases = {
      {"nothing unsaved", false, {}},
      {"unsaved input, Verwerfen", true, {Discard}},
      {"unsaved input, Abbrechen, then Verwerfen", true, {KeepEditing, Discard}},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    write_supply_file(fixture("filled.ini"));
    auto& w = open();
    if (c.unsaved_input) {
      w.Button_Bearbeiten.click();
      w.row(1).Edit_Vorrat.set_text("99");
    }
    questions.clear();
    replies = c.replies;
    for (std::size_t request = 1; request < c.replies.size(); ++request) {
      EXPECT_FALSE(ends_the_loop(w, Ending::WindowManager)) << "Abbrechen ended the program";
      EXPECT_EQ(w.row(1).Edit_Vorrat.text(), "99");
      ASSERT_TRUE(testing_support::settle(w.Form.window())) << "the window did not take the focus back";
    }
    EXPECT_TRUE(ends_the_loop(w, Ending::WindowManager));
    EXPECT_EQ(questions.size(), c.replies.size());
    for (Message const& question : questions) {
      EXPECT_EQ(question, (Message{"Tabletten", "Die Änderungen sind noch nicht gespeichert."}));
    }
    EXPECT_EQ(supply_file(), fixture("filled.ini"));
  }
  EXPECT_TRUE(messages.empty());
}

}  // namespace
}  // namespace window_testing
