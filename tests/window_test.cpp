#include <fcntl.h>
#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "GuiSupport.h"
#include "Sandbox.h"
#include "storage/FileDescriptor.h"
#include "storage/FileOperations.h"
#include "supply/DateTime.h"
#include "ui/Tabletten_1.h"
#include "widgets/Color.h"
#include "widgets/SignalConnection.h"

namespace {

using namespace std::chrono_literals;
using testing_support::Box;
using testing_support::box_in_window;
using testing_support::find_widget;
using testing_support::pump_until;
using testing_support::read_file;
using testing_support::Sandbox;
using testing_support::SmallFileSystem;
using widgets::clDefault;
using widgets::clGreen;
using widgets::clLime;
using widgets::clRed;
using widgets::clYellow;
using Field = storage::RowField;

supply::DateTime date(int y, unsigned m, unsigned d) {
  return supply::to_date_time(std::chrono::year{y} / std::chrono::month{m} / std::chrono::day{d});
}

std::string fixture(std::string const& name) { return testing_support::read_fixture(name); }

// A folder as a message names it: without its trailing "/".
std::string without_end(std::string folder) {
  if (folder.ends_with('/')) folder.pop_back();
  return folder;
}

struct Message {
  std::string caption, text;
  bool operator==(Message const&) const = default;
};

std::ostream& operator<<(std::ostream& out, Message const& message) {
  return out << message.caption << ": " << message.text;
}

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    widgets::set_message_box_recorder([this](std::string_view caption, std::string_view text) {
      messages.push_back({std::string(caption), std::string(text)});
    });
    widgets::set_question_box_recorder(
        [this](std::string_view caption, std::string_view text, std::vector<std::string_view> const& buttons) {
          questions.push_back({std::string(caption), std::string(text)});
          question_buttons.assign(buttons.begin(), buttons.end());
          return static_cast<std::size_t>(answer);
        });
    problems_before_ = testing_support::gtk_problem_count();
  }

  void TearDown() override {
    other_.reset();
    form_.reset();
    // GTK's complaints about the teardown are counted once all of it has happened: the X server's
    // answers are in after a round trip, and the loop's own work is done once no timer is armed.
    gdk_display_sync(gdk_display_get_default());
    EXPECT_TRUE(testing_support::run_until_at_rest()) << "the teardown never came to rest";
    widgets::set_message_box_recorder({});
    widgets::set_question_box_recorder({});
    EXPECT_EQ(testing_support::gtk_problem_count(), problems_before_) << testing_support::last_gtk_problem();
  }

  // Shows the window and waits until the window system has activated it, or only until it is
  // laid out (a window twice the size may not fit a small screen to be activated).
  enum class Wait { Activated, LaidOut };
  ui::TForm_Tabletten& open(double scale = 1.0, Wait wait = Wait::Activated) {
    form_ = std::make_unique<ui::TForm_Tabletten>(ui::Environment{[this] { return today; }, directory, scale});
    form_->show();
    if (wait == Wait::Activated) {
      GtkWindow* window = form_->Form.window();
      // Whether a window manager gives a new window the focus is its own policy (openbox's may
      // not while it is still starting): there the test asks for it as a user's task bar would.
      if (testing_support::window_manager_running() &&
          !pump_until([window] { return gtk_window_is_active(window) != FALSE; }, 500ms)) {
        testing_support::activate(window);
      }
      EXPECT_TRUE(testing_support::settle(window)) << "the window was never activated";
    } else {
      GtkWidget* window = GTK_WIDGET(form_->Form.window());
      EXPECT_TRUE(pump_until([window] { return gdk_window_is_viewable(gtk_widget_get_window(window)) != FALSE; }));
      gdk_window_process_all_updates();
      while (g_main_context_pending(nullptr)) g_main_context_iteration(nullptr, FALSE);
    }
    return *form_;
  }

  // Activates another window and then ours again, as a user switching windows does.
  void switch_away_and_back() {
    switch_away();
    switch_back();
  }
  // Done once the other window is active: our window may drop its activity for a moment
  // without any switch, when a window manager takes the focus over from the pointer.
  void switch_away() {
    show_other_window();
    GtkWindow* other = GTK_WINDOW(other_.get());
    testing_support::activate(other);
    EXPECT_TRUE(pump_until([other] { return gtk_window_is_active(other) != FALSE; }));
    EXPECT_FALSE(gtk_window_is_active(form_->Form.window()));
  }
  // Another window on the screen, not yet active.
  void show_other_window() {
    if (other_) return;
    other_.reset(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    gtk_window_set_title(GTK_WINDOW(other_.get()), "Ein anderes Fenster");
    gtk_window_set_focus_on_map(GTK_WINDOW(other_.get()), FALSE);
    gtk_widget_show(other_.get());
    EXPECT_TRUE(pump_until([this] { return gdk_window_is_viewable(gtk_widget_get_window(other_.get())) != FALSE; }));
  }
  void switch_back() {
    GtkWindow* window = form_->Form.window();
    // A window manager busy with the last switch may drop a request; a user would click again.
    for (int attempt = 0; attempt < 3 && gtk_window_is_active(window) == FALSE; ++attempt) {
      testing_support::activate(window);
      pump_until([window] { return gtk_window_is_active(window) != FALSE; }, 1s);
    }
    EXPECT_TRUE(testing_support::settle(form_->Form.window())) << "the window did not become active again";
    other_.reset();
  }

  void write_supply_file(std::string_view content) { box.write("Tabletten.ini", content); }
  std::string supply_file() { return box.read("Tabletten.ini"); }

  Sandbox box;
  std::string directory = box.dir();  // where the program file "lies"
  // The user's data folder and home lie in a sandbox of their own: no test writes outside its
  // temporary folders, and `box` lists the program's folder alone.
  Sandbox home_box;
  std::string data_home = home_box.path("daten/geteilt");
  testing_support::ScopedEnvironment data_home_variable{"XDG_DATA_HOME", data_home.c_str()};
  testing_support::ScopedEnvironment home_variable{"HOME", home_box.path("heim").c_str()};
  supply::DateTime today = date(2026, 12, 14) + 10.0 / 24.0;
  std::vector<Message> messages;
  // The question whether to overwrite a file changed since it was read, and the answer given.
  enum Answer { Overwrite = 0, Reread = 1, Cancel = 2 };
  std::vector<Message> questions;
  std::vector<std::string> question_buttons;
  Answer answer = Cancel;

 private:
  struct WindowDestroyer {
    void operator()(GtkWidget* window) const { gtk_widget_destroy(window); }
  };
  std::unique_ptr<ui::TForm_Tabletten> form_;
  std::unique_ptr<GtkWidget, WindowDestroyer> other_;
  int problems_before_ = 0;
};

// Activation and focus: these tests also run under a real window manager.
class ActivationTest : public WindowTest {};

struct ShownRow {
  std::string name, dose, stock, days, date;
  widgets::Color lamp;
  bool operator==(ShownRow const&) const = default;
};

std::ostream& operator<<(std::ostream& out, ShownRow const& row) {
  return out << '{' << row.name << '|' << row.dose << '|' << row.stock << '|' << row.days << '|' << row.date << '|'
             << std::hex << row.lamp << std::dec << '}';
}

ShownRow shown(ui::TForm_Tabletten& w, int n) {
  auto& row = w.row(n);
  return {row.Edit_M.text(),        row.ListBox_M.selected_text(), row.Edit_Vorrat.text(),
          row.Label_Tage.caption(), row.Label_Datum.caption(),     row.Shape.brush_color()};
}

void expect_viewing(ui::TForm_Tabletten& w) {
  EXPECT_FALSE(w.EditMode());
  EXPECT_EQ(w.Button_Bearbeiten.caption(), "Bearbeiten");
  EXPECT_EQ(w.Panel_Speichern.color(), clDefault);
  EXPECT_EQ(w.Label_Mitteilung.caption(), "zum Ändern den Bearbeiten-Button drücken");
  EXPECT_EQ(w.Label_Mitteilung.font_color(), clDefault);
  for (int n = 1; n <= 10; ++n) {
    EXPECT_TRUE(w.row(n).Edit_M.read_only()) << n;
    EXPECT_TRUE(w.row(n).Edit_Vorrat.read_only()) << n;
  }
}

void expect_editing(ui::TForm_Tabletten& w) {
  EXPECT_TRUE(w.EditMode());
  EXPECT_EQ(w.Button_Bearbeiten.caption(), "Speichern");
  EXPECT_EQ(w.Label_Mitteilung.font_color(), clGreen);
  for (int n = 1; n <= 10; ++n) {
    EXPECT_FALSE(w.row(n).Edit_M.read_only()) << n;
    EXPECT_FALSE(w.row(n).Edit_Vorrat.read_only()) << n;
  }
}

TEST_F(WindowTest, first_start_without_a_file_asks_for_data_in_edit_mode) {
  auto& w = open();
  ASSERT_EQ(messages.size(), 1U);
  EXPECT_EQ(messages[0], (Message{"Fehler", "Tabletten.ini nicht gefunden\nBitte Daten eingeben und speichern"}));
  expect_editing(w);
  EXPECT_EQ(w.Label_Mitteilung.caption(), "noch keine Daten vorhanden, bitte eingeben und speichern");
  EXPECT_EQ(w.Panel_Speichern.color(), clLime);
  EXPECT_FALSE(w.Label_Speichermitteilung.visible());
  EXPECT_EQ(w.Label_Datum.caption(), "14.12.2026");
  EXPECT_EQ(w.Label_Altdatum.caption(), "noch keines");
  EXPECT_EQ(w.Label_Tage.caption(), "0");
  for (int n = 1; n <= 10; ++n) {
    EXPECT_EQ(shown(w, n), (ShownRow{"", "", "", "???", "???", clGreen})) << n;
  }
  EXPECT_FALSE(box.exists("Tabletten.ini"));
}

TEST_F(WindowTest, opening_on_a_later_day_carries_stocks_forward) {
  write_supply_file(fixture("filled.ini"));
  auto& w = open();
  EXPECT_TRUE(messages.empty());
  expect_viewing(w);
  EXPECT_EQ(w.Label_Datum.caption(), "14.12.2026");
  EXPECT_EQ(w.Label_Altdatum.caption(), "01.12.2026");
  EXPECT_EQ(w.Label_Tage.caption(), "13");
  EXPECT_EQ(w.DaysPassed(), 13);
  EXPECT_EQ(shown(w, 1), (ShownRow{"Blutdruck 5 mg", "1 tgl.", "29", "29", "12.01.2027", clYellow}));
  EXPECT_EQ(shown(w, 2), (ShownRow{"Vitamin D", "½ tgl.", "9", "17", "31.12.2026", clYellow}));
  EXPECT_EQ(shown(w, 3), (ShownRow{"Schmerzmittel", "2 tgl.", "14", "7", "21.12.2026", clRed}));
  EXPECT_EQ(shown(w, 4), (ShownRow{"", "wählen", "", "???", "???", clDefault}));
  EXPECT_EQ(shown(w, 5), (ShownRow{"Magnesium", "¼ tgl.", "7", "27", "10.01.2027", clYellow}));
  EXPECT_EQ(shown(w, 6), (ShownRow{"Schilddrüse 50 µg", "1 tgl.", "87", "87", "11.03.2027", clGreen}));
  EXPECT_EQ(w.SavedValues().at(1, Field::Vorrat), "29");
  // A quarter dose is shown: 13 days is one past a four-day cycle.
  EXPECT_EQ(w.Shape11.brush_color(), clRed);
  EXPECT_EQ(w.Label_Speichermitteilung.caption(), "(optimaler Zeitpunkt: in 3 Tagen)");
  EXPECT_TRUE(w.Label_Speichermitteilung.visible());
  EXPECT_TRUE(w.Button_Bearbeiten.has_focus());
  EXPECT_EQ(w.row(1).Shape.accessible_description(), "gelb: Vorrat reicht 8 bis 30 Tage");
  EXPECT_EQ(w.row(1).Shape.accessible_name(), "Ampel 1: gelb, Vorrat reicht 8 bis 30 Tage");
  EXPECT_EQ(w.row(1).Shape.accessible_role(), ATK_ROLE_IMAGE);
  EXPECT_EQ(w.row(4).Shape.accessible_description(), "kein Medikament");
  EXPECT_EQ(w.row(4).Shape.accessible_name(), "Ampel 4: kein Medikament");
  EXPECT_EQ(w.Shape11.accessible_description(), "rot: heute ist kein guter Tag zum Speichern");
  EXPECT_EQ(w.Shape11.accessible_name(), "Speicherampel: rot, heute ist kein guter Tag zum Speichern");
  EXPECT_STREQ(atk_object_get_description(gtk_widget_get_accessible(GTK_WIDGET(w.Form.window()))),
               "Programm zum Beobachten des Medikamentenvorrats, Version 1.1 vom 15.10.2025");
  EXPECT_STREQ(gtk_window_get_title(w.Form.window()), "Wie lange komme ich mit meinen Tabletten aus ?");
  GdkPixbuf* icon = gtk_window_get_icon(w.Form.window());
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(gdk_pixbuf_get_width(icon), 48);
  EXPECT_EQ(gdk_pixbuf_get_height(icon), 48);
  EXPECT_TRUE(gdk_pixbuf_get_has_alpha(icon));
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

TEST_F(WindowTest, editing_and_saving_writes_the_file_and_shows_today) {
  write_supply_file(fixture("filled.ini"));
  auto& w = open();
  w.Button_Bearbeiten.click();
  expect_editing(w);
  EXPECT_EQ(w.Panel_Speichern.color(), clGreen);
  EXPECT_EQ(w.Label_Mitteilung.caption(), "nach Änderung der Daten Speichern drücken");

  w.row(4).Edit_M.set_text("Eisen");
  w.row(4).ListBox_M.select(3);
  w.row(4).Edit_Vorrat.set_text("007");
  w.row(6).Edit_M.set_text("");  // an emptied row is left out of the file
  w.Button_Bearbeiten.click();

  EXPECT_TRUE(messages.empty());
  expect_viewing(w);
  EXPECT_EQ(supply_file(),
            "LetztesDatum=14.12.2026\n"
            "Medikament1=Blutdruck 5 mg\nEinnahme1=1 tgl.\nVorrat1=29\n"
            "Medikament2=Vitamin D\nEinnahme2=½ tgl.\nVorrat2=9\n"
            "Medikament3=Schmerzmittel\nEinnahme3=2 tgl.\nVorrat3=14\n"
            "Medikament4=Eisen\nEinnahme4=1 tgl.\nVorrat4=007\n"
            "Medikament5=Magnesium\nEinnahme5=¼ tgl.\nVorrat5=7\n");
  EXPECT_EQ(w.Label_Altdatum.caption(), "14.12.2026");
  EXPECT_EQ(w.Label_Tage.caption(), "0");
  EXPECT_EQ(w.SavedValues().LetztesDatum(), "01.12.2026");  // still the date read last
  EXPECT_EQ(shown(w, 4), (ShownRow{"Eisen", "1 tgl.", "7", "7", "21.12.2026", clRed}));
  EXPECT_EQ(shown(w, 1), (ShownRow{"Blutdruck 5 mg", "1 tgl.", "29", "29", "12.01.2027", clYellow}));
  // Evaluated against the date read last, with the doses just saved.
  EXPECT_EQ(w.Label_Speichermitteilung.caption(), "(optimaler Zeitpunkt: in 3 Tagen)");

  // Re-opening the same day takes the saved stocks as they are.
  switch_away_and_back();
  EXPECT_EQ(w.Label_Tage.caption(), "0");
  EXPECT_EQ(w.row(1).Edit_Vorrat.text(), "29");
  EXPECT_EQ(w.row(4).Edit_Vorrat.text(), "7");
}

TEST_F(WindowTest, first_save_creates_the_file_and_advice_stays_hidden) {
  auto& w = open();
  messages.clear();
  w.row(2).Edit_M.set_text("Aspirin");
  w.row(2).ListBox_M.select(2);
  w.row(2).Edit_Vorrat.set_text("10");
  w.Button_Bearbeiten.click();
  expect_viewing(w);
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(supply_file(), "LetztesDatum=14.12.2026\nMedikament2=Aspirin\nEinnahme2=½ tgl.\nVorrat2=10\n");
  EXPECT_FALSE(w.Label_Speichermitteilung.visible());
  EXPECT_EQ(shown(w, 2), (ShownRow{"Aspirin", "½ tgl.", "10", "20", "03.01.2027", clYellow}));
  struct stat status {};
  ASSERT_EQ(::stat(box.path("Tabletten.ini").c_str(), &status), 0);
  mode_t const mask = ::umask(0);
  ::umask(mask);
  EXPECT_EQ(status.st_mode & 0777, 0666 & ~mask);
}

TEST_F(WindowTest, the_input_check_lists_every_problem_and_keeps_the_input) {
  write_supply_file(fixture("filled.ini"));
  auto& w = open();
  w.Button_Bearbeiten.click();
  w.row(2).Edit_Vorrat.set_text("1,5");
  w.row(4).Edit_M.set_text(" ");
  w.row(7).Edit_M.set_text("Neu");
  w.row(7).Edit_Vorrat.set_text("12");
  w.Button_Bearbeiten.click();

  ASSERT_EQ(messages.size(), 1U);
  EXPECT_EQ(messages[0], (Message{"Fehler",
                                  "Kein gültiger Vorrat für Vitamin D gewählt\r\n"
                                  "Keine Dosis für   gewählt\r\n"
                                  "Kein gültiger Vorrat für   gewählt\r\n"
                                  "Keine Dosis für Neu gewählt\r\n"}));
  expect_editing(w);
  EXPECT_EQ(w.row(2).Edit_Vorrat.text(), "1,5");
  EXPECT_EQ(w.row(7).Edit_M.text(), "Neu");
  EXPECT_EQ(supply_file(), fixture("filled.ini"));

  w.row(2).Edit_Vorrat.set_text("8");
  w.row(4).Edit_M.set_text("");
  w.row(7).ListBox_M.select(4);
  w.Button_Bearbeiten.click();
  EXPECT_EQ(messages.size(), 1U);
  expect_viewing(w);
  EXPECT_NE(supply_file().find("Medikament7=Neu\nEinnahme7=2 tgl.\nVorrat7=12\n"), std::string::npos);
}

TEST_F(WindowTest, choosing_a_new_dose_while_viewing_starts_editing) {
  write_supply_file(fixture("filled.ini"));
  auto& w = open();
  w.row(1).ListBox_M.select(0);  // "wählen"
  expect_viewing(w);
  w.row(1).ListBox_M.select(3);  // the saved dose
  expect_viewing(w);
  w.row(4).ListBox_M.select(0);
  expect_viewing(w);
  w.row(1).ListBox_M.select(4);
  expect_editing(w);
  EXPECT_EQ(w.row(1).ListBox_M.selected_text(), "2 tgl.");
  w.row(2).ListBox_M.select(5);  // while editing nothing changes the mode
  expect_editing(w);
  EXPECT_EQ(w.SavedValues().at(1, Field::Einnahme), "1 tgl.");
}

TEST_F(WindowTest, moving_a_row_exchanges_all_six_values_and_the_mark_follows) {
  write_supply_file(fixture("filled.ini"));
  auto& w = open();
  ShownRow const row2 = shown(w, 2);
  ShownRow const row3 = shown(w, 3);
  ShownRow const row4 = shown(w, 4);
  ShownRow const row5 = shown(w, 5);

  w.row(5).Edit_Vorrat.set_focus();
  EXPECT_EQ(w.CurrentRow(), 5);
  EXPECT_EQ(w.row(5).Edit_M.color(), clYellow);
  for (int click = 0; click < 3; ++click) w.Button_hoch.click();

  expect_editing(w);
  EXPECT_EQ(shown(w, 2), row5);
  EXPECT_EQ(shown(w, 3), row2);
  EXPECT_EQ(shown(w, 4), row3);
  EXPECT_EQ(shown(w, 5), row4);
  EXPECT_EQ(w.CurrentRow(), 2);
  EXPECT_TRUE(w.row(2).Edit_M.has_focus());
  EXPECT_EQ(w.row(2).Edit_M.selection_length(), 0);
  for (int n = 1; n <= 10; ++n) {
    widgets::Color const expected = n == 2 ? clYellow : clDefault;
    EXPECT_EQ(w.row(n).Edit_M.color(), expected) << n;
    EXPECT_EQ(w.row(n).Edit_Vorrat.color(), expected) << n;
    std::string const mark = n == 2 ? "markierte Zeile" : "";
    EXPECT_EQ(w.row(n).Edit_M.accessible_description(), mark) << n;
    EXPECT_EQ(w.row(n).Edit_Vorrat.accessible_description(), mark) << n;
  }
  EXPECT_EQ(w.Panel_HochRunter.color(), clYellow);
  EXPECT_EQ(w.row(2).Shape.accessible_description(), "gelb: Vorrat reicht 8 bis 30 Tage");
  EXPECT_EQ(w.row(2).Shape.accessible_name(), "Ampel 2: gelb, Vorrat reicht 8 bis 30 Tage");
  EXPECT_EQ(w.row(5).Shape.accessible_description(), "kein Medikament");
  EXPECT_EQ(w.row(5).Shape.accessible_name(), "Ampel 5: kein Medikament");

  w.Button_runter.click();
  w.Button_hoch.click();
  EXPECT_EQ(shown(w, 2), row5);
  EXPECT_EQ(shown(w, 3), row2);

  w.Button_Bearbeiten.click();
  EXPECT_NE(supply_file().find("Medikament2=Magnesium\nEinnahme2=¼ tgl.\nVorrat2=7\n"
                               "Medikament3=Vitamin D\nEinnahme3=½ tgl.\nVorrat3=9\n"
                               "Medikament4=Schmerzmittel\n"),
            std::string::npos)
      << supply_file();
}

TEST_F(WindowTest, moving_does_nothing_at_the_ends_without_a_mark_or_name_but_starts_editing) {
  write_supply_file(fixture("filled.ini"));
  auto& w = open();
  // The first focus of the window marked row 1; the paint took its yellow.
  EXPECT_EQ(w.CurrentRow(), 1);
  ShownRow const row1 = shown(w, 1);
  w.Button_hoch.click();
  expect_editing(w);
  EXPECT_EQ(shown(w, 1), row1);
  EXPECT_EQ(w.CurrentRow(), 1);

  w.row(10).Edit_M.set_focus();
  ShownRow const row10 = shown(w, 10);
  w.Button_runter.click();
  EXPECT_EQ(shown(w, 10), row10);

  // Marked row without a name, named neighbour: nothing moves.
  w.row(4).Edit_M.set_focus();
  ShownRow const row3 = shown(w, 3);
  w.Button_hoch.click();
  EXPECT_EQ(shown(w, 3), row3);
  EXPECT_EQ(w.CurrentRow(), 4);

  // A name of one blank moves; a list without a selection gives its neighbour "wählen".
  w.row(4).Edit_M.set_text(" ");
  w.row(4).ListBox_M.select(-1);
  w.Button_runter.click();
  EXPECT_EQ(w.row(5).Edit_M.text(), " ");
  EXPECT_EQ(w.row(5).ListBox_M.selected_text(), "wählen");
  EXPECT_EQ(w.row(4).Edit_M.text(), "Magnesium");
  EXPECT_EQ(w.CurrentRow(), 5);
}

TEST_F(WindowTest, no_row_marked_moves_nothing_but_starts_editing) {
  write_supply_file(fixture("filled.ini"));
  ui::TForm_Tabletten w({[this] { return today; }, box.dir(), 1.0});
  w.FormActivate();  // opened without ever being shown: no field has had the focus
  ASSERT_EQ(w.CurrentRow(), 0);
  ShownRow const row1 = shown(w, 1);
  w.Button_runter.click();
  expect_editing(w);
  EXPECT_EQ(shown(w, 1), row1);

  // Focus given in code marks the row at once, though the window holds no X focus.
  w.row(3).Edit_Vorrat.set_focus();
  EXPECT_EQ(w.CurrentRow(), 3);
  EXPECT_EQ(w.row(3).Edit_M.color(), clYellow);
}

TEST_F(WindowTest, painting_takes_the_yellow_from_row_one_only) {
  write_supply_file(fixture("filled.ini"));
  auto& w = open();
  w.row(1).Edit_M.set_focus();
  EXPECT_EQ(w.row(1).Edit_M.color(), clYellow);
  gtk_widget_queue_draw(GTK_WIDGET(w.Form.window()));
  ASSERT_TRUE(pump_until([&] { return w.row(1).Edit_M.color() == clDefault; }));
  EXPECT_EQ(w.row(1).Edit_Vorrat.color(), clDefault);
  EXPECT_EQ(w.CurrentRow(), 1);
  EXPECT_EQ(w.Panel_HochRunter.color(), clYellow);

  w.row(3).Edit_Vorrat.set_focus();
  gtk_widget_queue_draw(GTK_WIDGET(w.Form.window()));
  gdk_window_process_all_updates();  // the paint runs now
  EXPECT_EQ(w.row(3).Edit_M.color(), clYellow);
  EXPECT_EQ(w.row(3).Edit_Vorrat.color(), clYellow);
}

// Where the pointer rests while the window idles: away from it, or on a stock field, whose
// tooltip then shows once.
enum class PointerRest { Away, OnStockField };
class IdleWindowTest : public WindowTest, public testing::WithParamInterface<PointerRest> {};

TEST_P(IdleWindowTest, has_nothing_to_do) {
  write_supply_file(fixture("filled.ini"));
  auto& w = open();
  bool const on_field = GetParam() == PointerRest::OnStockField;
  testing_support::move_pointer_to(on_field ? w.row(10).Edit_Vorrat.widget() : nullptr);
  if (on_field) {
    ASSERT_TRUE(pump_until(testing_support::tooltip_shown)) << "no tooltip on the stock field";
  }
  // One-off work after the start (deferred layout, focus, the lists' own timers, a tooltip) is
  // done once no timer is armed and the X server has nothing more to tell.
  ASSERT_TRUE(testing_support::run_until_at_rest()) << "the start never came to rest";
  int busy = 0;
  auto const end = std::chrono::steady_clock::now() + 2000ms;
  while (std::chrono::steady_clock::now() < end) {
    if (g_main_context_iteration(nullptr, FALSE)) ++busy;
    g_usleep(5000);
  }
  EXPECT_EQ(busy, 0);
  EXPECT_EQ(testing_support::tooltip_shown(), on_field);
}

INSTANTIATE_TEST_SUITE_P(PointerRests, IdleWindowTest, testing::Values(PointerRest::Away, PointerRest::OnStockField),
                         [](testing::TestParamInfo<PointerRest> const& rest) {
                           return rest.param == PointerRest::Away ? "pointer_away" : "pointer_on_a_stock_field";
                         });

TEST_F(WindowTest, tab_from_row_nine_reaches_ok_before_row_ten) {
  write_supply_file(fixture("filled.ini"));
  auto& w = open();
  w.row(9).Edit_Vorrat.set_focus();
  GtkWidget* window = GTK_WIDGET(w.Form.window());
  gtk_widget_child_focus(window, GTK_DIR_TAB_FORWARD);
  EXPECT_TRUE(w.Button_Ende.has_focus());
  gtk_widget_child_focus(window, GTK_DIR_TAB_FORWARD);
  EXPECT_TRUE(w.row(10).Edit_M.has_focus());
  EXPECT_EQ(w.CurrentRow(), 10);
  gtk_widget_child_focus(window, GTK_DIR_TAB_FORWARD);
  gtk_widget_child_focus(window, GTK_DIR_TAB_FORWARD);
  EXPECT_TRUE(w.row(10).Edit_Vorrat.has_focus());
  gtk_widget_child_focus(window, GTK_DIR_TAB_FORWARD);
  EXPECT_TRUE(w.Button_hoch.has_focus());
  gtk_widget_child_focus(window, GTK_DIR_TAB_FORWARD);
  EXPECT_TRUE(w.Button_runter.has_focus());
  gtk_widget_child_focus(window, GTK_DIR_TAB_FORWARD);
  EXPECT_TRUE(w.Button_Bearbeiten.has_focus());
}

TEST_F(WindowTest, ok_ends_the_program_without_saving) {
  write_supply_file(fixture("filled.ini"));
  auto& w = open();
  w.Button_Bearbeiten.click();
  w.row(1).Edit_Vorrat.set_text("1000");
  // Asked about the unsaved input, the answer is the second button, "Verwerfen".
  widgets::set_question_box_recorder([](auto, auto, auto const&) { return std::size_t{1}; });
  g_idle_add(
      [](gpointer data) {
        static_cast<ui::TForm_Tabletten*>(data)->Button_Ende.click();
        return G_SOURCE_REMOVE;
      },
      &w);
  // Should OK not end the loop, the test fails after a while instead of hanging.
  bool timed_out = false;
  guint const deadline = g_timeout_add_seconds(
      10,
      [](gpointer data) {
        *static_cast<bool*>(data) = true;
        gtk_main_quit();
        return G_SOURCE_REMOVE;
      },
      &timed_out);
  gtk_main();
  if (!timed_out) g_source_remove(deadline);
  ASSERT_FALSE(timed_out) << "OK did not end the loop";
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
  EXPECT_NE(supply_file().find("Vorrat1=55\n"), std::string::npos);
}

// A file that exists but cannot be opened is reported with its reason, not as missing, and is
// never replaced.
TEST_F(WindowTest, a_file_that_cannot_be_opened_is_reported_and_never_overwritten) {
  struct Case {
    char const* what;
    std::function<void()> make;
    std::string reason;
    std::function<void()> expect_unchanged;
  };
  std::string const path = box.path("Tabletten.ini");
  std::vector<Case> const cases = {
      {"a link to itself", [&] { ASSERT_EQ(::symlink("Tabletten.ini", path.c_str()), 0); },
       "Zu viele Ebenen aus symbolischen Links", [&] { EXPECT_TRUE(std::filesystem::is_symlink(path)); }},
      {"no read permission",
       [&] {
         write_supply_file(fixture("filled.ini"));
         ::chmod(path.c_str(), 0);
       },
       "Keine Berechtigung",
       [&] {
         ::chmod(path.c_str(), 0644);
         EXPECT_EQ(supply_file(), fixture("filled.ini"));
       }},
  };
  for (auto const& [what, make, reason, expect_unchanged] : cases) {
    SCOPED_TRACE(what);
    std::filesystem::remove(path);
    messages.clear();
    make();
    auto& w = open();
    ASSERT_EQ(messages.size(), 1U);
    EXPECT_EQ(messages[0], (Message{"Fehler", "Tabletten.ini kann nicht gelesen werden:\n" + path + ": " + reason}));
    expect_viewing(w);
    EXPECT_EQ(w.Label_Altdatum.caption(), "noch keines");

    w.Button_Bearbeiten.click();
    w.row(1).Edit_M.set_text("Neu");
    w.row(1).ListBox_M.select(3);
    w.row(1).Edit_Vorrat.set_text("5");
    w.Button_Bearbeiten.click();
    EXPECT_TRUE(questions.empty()) << "a file that cannot be read is never offered for overwriting";
    ASSERT_EQ(messages.size(), 2U);
    EXPECT_EQ(messages[1].text, "Tabletten.ini kann nicht gespeichert werden:\n" + path + ": " + reason);
    expect_editing(w);
    expect_unchanged();
  }
}

// A read error after opening is reported, and the program keeps running.
TEST_F(WindowTest, a_read_error_is_reported_and_the_window_keeps_running) {
  ASSERT_EQ(::mkdir(box.path("Tabletten.ini").c_str(), 0755), 0);
  auto& w = open();
  ASSERT_EQ(messages.size(), 1U);
  EXPECT_EQ(messages[0].text,
            "Tabletten.ini kann nicht gelesen werden:\n" + box.path("Tabletten.ini") + ": " + "Ist ein Verzeichnis");
  expect_viewing(w);
  EXPECT_EQ(w.Label_Datum.caption(), "14.12.2026");

  // Once the file can be read, the next activation opens it as usual.
  ASSERT_EQ(::rmdir(box.path("Tabletten.ini").c_str()), 0);
  write_supply_file(fixture("filled.ini"));
  switch_away_and_back();
  EXPECT_EQ(messages.size(), 1U);
  EXPECT_EQ(w.row(1).Edit_Vorrat.text(), "29");
  w.Button_Bearbeiten.click();
  w.Button_Bearbeiten.click();
  expect_viewing(w);
  EXPECT_EQ(messages.size(), 1U);
}

// Text from a file saved by a Windows-1252 editor is shown, and saved back as UTF-8.
TEST_F(WindowTest, windows_1252_text_is_shown_converted_and_saved_as_utf8) {
  write_supply_file(fixture("windows_1252.ini"));
  auto& w = open();
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(w.row(1).Edit_M.text(), "Müller Tropfen");
  // A dose written by such an editor keeps its meaning and its stock.
  EXPECT_EQ(shown(w, 2), (ShownRow{"Vitamin D", "½ tgl.", "14", "27", "10.01.2027", clYellow}));
  // UTF-8 and Windows-1252 bytes on one line.
  EXPECT_EQ(w.row(3).Edit_M.text(), "Grüne Tropfen für März");
  EXPECT_EQ(w.row(3).ListBox_M.selected_text(), "¼ tgl.");
  w.Button_Bearbeiten.click();
  w.Button_Bearbeiten.click();
  EXPECT_TRUE(messages.empty()) << messages.front();
  EXPECT_EQ(supply_file(),
            "LetztesDatum=14.12.2026\nMedikament1=Müller Tropfen\nEinnahme1=1 tgl.\nVorrat1=17\n"
            "Medikament2=Vitamin D\nEinnahme2=½ tgl.\nVorrat2=14\n"
            "Medikament3=Grüne Tropfen für März\nEinnahme3=¼ tgl.\nVorrat3=5\n");
}

// Text pasted into a name field cannot carry a line break, and with it keys of its own, into the file.
TEST_F(WindowTest, a_pasted_name_keeps_its_first_line) {
  write_supply_file(fixture("filled.ini"));
  auto& w = open();
  w.Button_Bearbeiten.click();
  gtk_clipboard_set_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), "Aspirin\nLetztesDatum=01.01.2000\nVorrat1=5", -1);
  w.row(4).Edit_M.set_focus();
  g_signal_emit_by_name(w.row(4).Edit_M.widget(), "paste-clipboard");
  ASSERT_TRUE(pump_until([&] { return !w.row(4).Edit_M.text().empty(); }));
  EXPECT_EQ(w.row(4).Edit_M.text(), "Aspirin");
  w.row(4).ListBox_M.select(3);
  w.row(4).Edit_Vorrat.set_text("20");
  w.Button_Bearbeiten.click();
  expect_viewing(w);
  std::string const saved = supply_file();
  EXPECT_NE(saved.find("Medikament4=Aspirin\nEinnahme4=1 tgl.\nVorrat4=20\n"), std::string::npos) << saved;
  EXPECT_EQ(saved.find("01.01.2000"), std::string::npos) << saved;
  EXPECT_NE(saved.find("Vorrat1=29\n"), std::string::npos) << saved;
}

// A saved date that cannot be counted from would take decades or a wrong number of days off
// every stock: the stocks are shown as saved, and the user is told once per file.
TEST_F(WindowTest, an_unusable_saved_date_takes_no_days_off_and_says_so_once) {
  std::string const rows = fixture("filled.ini").substr(std::string_view("LetztesDatum=01.12.2026\n").size());
  std::string const nothing_taken_off =
      "\nEs wurden keine Tage vom Vorrat abgezogen. Bitte die Vorräte prüfen und speichern.";
  struct Case {
    std::string date_line;
    std::string warning;
  };
  std::vector<Case> const cases = {
      {"LetztesDatum=31.11.2026\n",
       "Das Speicherdatum „31.11.2026“ in Tabletten.ini ist kein gültiges Datum." + nothing_taken_off},
      {"LetztesDatum=00.00.0000\n",
       "Das Speicherdatum „00.00.0000“ in Tabletten.ini ist kein gültiges Datum." + nothing_taken_off},
      {"LetztesDatum=\n", "Tabletten.ini enthält kein Speicherdatum." + nothing_taken_off},
      {"", "Tabletten.ini enthält kein Speicherdatum." + nothing_taken_off},
      {"LetztesDatum=20.12.2026\n",
       "Das Speicherdatum „20.12.2026“ in Tabletten.ini liegt nach dem heutigen Datum." + nothing_taken_off},
      {"LetztesDatum=15.12.2026\n",
       "Das Speicherdatum „15.12.2026“ in Tabletten.ini liegt nach dem heutigen Datum." + nothing_taken_off},
  };
  for (auto const& [date_line, warning] : cases) {
    SCOPED_TRACE(date_line);
    messages.clear();
    write_supply_file(date_line + rows);
    auto& w = open();
    ASSERT_EQ(messages.size(), 1U);
    EXPECT_EQ(messages[0], (Message{"Fehler", warning}));
    expect_viewing(w);
    EXPECT_EQ(w.DaysPassed(), 0);
    EXPECT_EQ(w.Label_Tage.caption(), "0");
    EXPECT_EQ(shown(w, 1), (ShownRow{"Blutdruck 5 mg", "1 tgl.", "42", "42", "25.01.2027", clGreen}));
    EXPECT_EQ(shown(w, 3), (ShownRow{"Schmerzmittel", "2 tgl.", "40", "20", "03.01.2027", clYellow}));

    switch_away_and_back();
    EXPECT_EQ(messages.size(), 1U) << "the same file warns once";
    EXPECT_EQ(w.row(1).Edit_Vorrat.text(), "42");

    w.Button_Bearbeiten.click();
    w.Button_Bearbeiten.click();
    EXPECT_TRUE(
        supply_file().starts_with("LetztesDatum=14.12.2026\nMedikament1=Blutdruck 5 mg\nEinnahme1=1 tgl.\n"
                                  "Vorrat1=42\n"))
        << supply_file();
  }
}

TEST_F(WindowTest, a_file_without_medications_keeps_its_date_arithmetic_and_warns_of_nothing) {
  write_supply_file("LetztesDatum=31.11.2026\n");
  auto& w = open();
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(w.DaysPassed(), supply::days_between(today, supply::kZeroDate));
}

// Someone else changed the file between reading and saving: a save asks before it replaces
// that change, and each answer does what it says.
TEST_F(WindowTest, a_file_changed_since_it_was_read_is_not_replaced_without_asking) {
  std::string const path = box.path("Tabletten.ini");
  std::string const elsewhere = "LetztesDatum=14.12.2026\nMedikament1=Von anderswo\nEinnahme1=2 tgl.\nVorrat1=50\n";
  auto const write_filled = [&] { write_supply_file(fixture("filled.ini")); };
  auto const shows_elsewhere = [&](ui::TForm_Tabletten& w) {
    expect_viewing(w);
    EXPECT_EQ(shown(w, 1), (ShownRow{"Von anderswo", "2 tgl.", "50", "25", "08.01.2027", clYellow}));
  };
  struct Case {
    char const* what;
    std::function<void()> before_opening;
    std::function<void()> change;
    std::string what_happened;
    std::function<void(ui::TForm_Tabletten&)> expect_reread;
  };
  std::vector<Case> const cases = {
      {"saved by a second window", write_filled,
       [&] {
         ui::TForm_Tabletten second({[this] { return today; }, directory, 1.0});
         second.FormActivate();
         second.Button_Bearbeiten.click();
         second.row(2).Edit_Vorrat.set_text("99");
         second.Button_Bearbeiten.click();
         ASSERT_FALSE(second.EditMode());
       },
       "Ein anderes Programm hat die Datei geändert, seit sie eingelesen wurde.",
       [](ui::TForm_Tabletten& w) {
         expect_viewing(w);
         EXPECT_EQ(w.row(2).Edit_Vorrat.text(), "99");
         EXPECT_EQ(w.row(4).Edit_M.text(), "");
       }},
      {"written by an editor", write_filled, [&] { write_supply_file(elsewhere); },
       "Ein anderes Programm hat die Datei geändert, seit sie eingelesen wurde.", shows_elsewhere},
      {"removed", write_filled, [&] { std::filesystem::remove(path); },
       "Die Datei ist gelöscht worden, seit sie eingelesen wurde.",
       [&](ui::TForm_Tabletten& w) {
         EXPECT_EQ(messages.back().text, "Tabletten.ini nicht gefunden\nBitte Daten eingeben und speichern");
         expect_editing(w);
         EXPECT_EQ(w.Panel_Speichern.color(), clLime);
       }},
      {"created", [] {}, [&] { write_supply_file(elsewhere); }, "Die Datei ist angelegt worden, seit sie fehlte.",
       shows_elsewhere},
      {"readable again",
       [&] {
         write_filled();
         ::chmod(path.c_str(), 0);
       },
       [&] { ::chmod(path.c_str(), 0644); }, "Die Datei konnte nicht gelesen werden und ist jetzt lesbar.",
       [](ui::TForm_Tabletten& w) {
         expect_viewing(w);
         EXPECT_EQ(shown(w, 1), (ShownRow{"Blutdruck 5 mg", "1 tgl.", "29", "29", "12.01.2027", clYellow}));
       }},
  };
  for (auto const& [what, before_opening, change, what_happened, expect_reread] : cases) {
    for (Answer const given : {Overwrite, Reread, Cancel}) {
      SCOPED_TRACE(std::string(what) + ", answer " + std::to_string(given));
      std::filesystem::remove(path);
      before_opening();
      auto& w = open();
      if (!w.EditMode()) w.Button_Bearbeiten.click();
      w.row(4).Edit_M.set_text("Eisen");
      w.row(4).ListBox_M.select(3);
      w.row(4).Edit_Vorrat.set_text("12");
      change();
      std::string const changed = supply_file();
      std::size_t const messages_before = messages.size();
      questions.clear();
      answer = given;
      w.Button_Bearbeiten.click();

      ASSERT_EQ(questions.size(), 1U);
      EXPECT_EQ(questions[0].caption, "Tabletten.ini wurde inzwischen geändert");
      EXPECT_EQ(questions[0].text, path + "\n" + what_happened +
                                       "\n\nÜberschreiben: die Eingaben trotzdem speichern.\n"
                                       "Neu einlesen: die Eingaben verwerfen und die Datei zeigen.\n"
                                       "Abbrechen: weiter bearbeiten.");
      EXPECT_EQ(question_buttons, (std::vector<std::string>{"Überschreiben", "Neu einlesen", "Abbrechen"}));
      switch (given) {
        case Overwrite:
          EXPECT_EQ(messages.size(), messages_before);
          expect_viewing(w);
          EXPECT_NE(supply_file().find("Medikament4=Eisen\nEinnahme4=1 tgl.\nVorrat4=12\n"), std::string::npos);
          break;
        case Reread:
          EXPECT_EQ(supply_file(), changed);
          expect_reread(w);
          break;
        case Cancel:
          EXPECT_EQ(messages.size(), messages_before);
          expect_editing(w);
          EXPECT_EQ(w.row(4).Edit_M.text(), "Eisen");
          EXPECT_EQ(supply_file(), changed);
          break;
      }
    }
  }
}

TEST_F(WindowTest, a_file_saved_again_or_only_touched_is_no_change) {
  write_supply_file(fixture("filled.ini"));
  auto& w = open();
  for (int save = 0; save < 2; ++save) {
    w.Button_Bearbeiten.click();
    w.row(1).Edit_Vorrat.set_text(std::to_string(60 + save));
    // A new time stamp alone, as a sync tool or `touch` gives.
    ASSERT_EQ(::utimensat(AT_FDCWD, box.path("Tabletten.ini").c_str(), nullptr, 0), 0);
    w.Button_Bearbeiten.click();
    expect_viewing(w);
    EXPECT_NE(supply_file().find("Vorrat1=" + std::to_string(60 + save) + "\n"), std::string::npos);
  }
  EXPECT_TRUE(questions.empty());
  EXPECT_TRUE(messages.empty());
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
      GList* children = gtk_container_get_children(GTK_CONTAINER(GTK_DIALOG(window)->vbox));
      std::string text;
      for (GList* child = children; child != nullptr; child = child->next) {
        if (GTK_IS_LABEL(child->data)) text = gtk_label_get_text(GTK_LABEL(child->data));
      }
      g_list_free(children);
      closer.seen.push_back({gtk_window_get_title(GTK_WINDOW(window)), text});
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
  ASSERT_TRUE(pump_until([&] { return gtk_window_is_active(w.Form.window()) != FALSE; }));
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
  write_supply_file("LetztesDatum=14.12.2026\nMedikament2=Anders\nEinnahme2=1 tgl.\nVorrat2=3\n");
  gboolean shown_menu = FALSE;
  g_signal_emit_by_name(w.row(2).Edit_M.widget(), "popup-menu", &shown_menu);
  GtkWidget* menu = nullptr;
  ASSERT_TRUE(pump_until([&] {
    GList* windows = gtk_window_list_toplevels();
    for (GList* item = windows; item != nullptr; item = item->next) {
      GtkWidget* child = gtk_bin_get_child(GTK_BIN(item->data));
      if (child != nullptr && GTK_IS_MENU(child) && gtk_widget_get_mapped(child)) menu = child;
    }
    g_list_free(windows);
    return menu != nullptr;
  })) << "no context menu appeared";
  ASSERT_TRUE(pump_until([&] { return !gtk_window_is_active(w.Form.window()); }))
      << "the menu did not take the focus; the test proves nothing";
  gtk_menu_popdown(GTK_MENU(menu));
  ASSERT_TRUE(testing_support::settle(w.Form.window()));
  EXPECT_EQ(w.row(2).Edit_M.text(), "Vitamin D");
  EXPECT_TRUE(w.row(2).Edit_M.has_focus());
}

// Where the focus follows the pointer, a window under the pointer is active; when a window
// manager then gives it the focus outright (as one starting on a bare desktop does), the window
// drops its activity for a moment and takes it up again. It never lost the focus to another
// window, so the file is not opened again.
TEST_F(WindowTest, the_focus_passing_from_the_pointer_to_the_window_is_no_switch) {
  ASSERT_EQ(::mkdir(box.path("Tabletten.ini").c_str(), 0755), 0);  // every opening reports a read error
  auto& w = open();
  testing_support::let_focus_follow_the_pointer_over(w.Form.window());
  ASSERT_TRUE(testing_support::settle(w.Form.window()));
  auto const reports = messages.size();

  int deactivations = 0;
  auto count = +[](GObject* object, GParamSpec* /*property*/, gpointer counter) {
    if (gtk_window_is_active(GTK_WINDOW(object)) == FALSE) ++*static_cast<int*>(counter);
  };
  gulong const watch = g_signal_connect(w.Form.window(), "notify::is-active", G_CALLBACK(count), &deactivations);
  testing_support::give_the_focus_outright(w.Form.window());
  ASSERT_TRUE(pump_until([&] { return deactivations > 0; })) << "the window never dropped its activity";
  ASSERT_TRUE(testing_support::settle(w.Form.window()));
  g_signal_handler_disconnect(w.Form.window(), watch);
  EXPECT_EQ(messages.size(), reports);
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

TEST_F(WindowTest, every_control_lies_in_its_layout_box_at_96_and_192_dpi) {
  struct Case {
    char const* name;
    Box at_96;
  };
  std::vector<Case> const cases = {
      {"Edit_M5", {16, 208, 264, 26}},        {"Edit_Vorrat1", {405, 78, 72, 26}},
      {"Button_Ende", {565, 472, 131, 25}},   {"Shape10", {685, 367, 33, 25}},
      {"Panel_Speichern", {8, 461, 144, 42}}, {"Button_Bearbeiten", {16, 469, 131, 25}},
      {"Button_hoch", {193, 438, 75, 28}},    {"Button_runter", {193, 469, 75, 28}},
      {"Shape11", {64, 432, 33, 25}},
  };
  for (double const scale : {1.0, 2.0}) {
    SCOPED_TRACE(scale);
    write_supply_file(fixture("filled.ini"));
    auto& w = open(scale, Wait::LaidOut);
    GtkWidget* window = GTK_WIDGET(w.Form.window());
    GtkAllocation client;
    gtk_widget_get_allocation(gtk_bin_get_child(GTK_BIN(window)), &client);
    EXPECT_EQ(client.width, static_cast<int>(737 * scale));
    EXPECT_EQ(client.height, static_cast<int>(507 * scale));
    EXPECT_FALSE(gtk_window_get_resizable(GTK_WINDOW(window)));
    for (auto const& [name, at_96] : cases) {
      GtkWidget* widget = find_widget(window, name);
      ASSERT_NE(widget, nullptr) << name;
      // A button that lies over a panel has a window of its own around it.
      if (GTK_IS_EVENT_BOX(gtk_widget_get_parent(widget)) && GTK_IS_BUTTON(widget))
        widget = gtk_widget_get_parent(widget);
      auto const s = [scale](int v) { return static_cast<int>(v * scale); };
      EXPECT_EQ(box_in_window(widget, window), (Box{s(at_96.left), s(at_96.top), s(at_96.width), s(at_96.height)}))
          << name;
    }
    GtkWidget* label = find_widget(window, "Label_Datum3");
    ASSERT_NE(label, nullptr);
    Box const frame = box_in_window(gtk_widget_get_parent(label), window);
    EXPECT_EQ(frame, (Box{static_cast<int>(589 * scale), static_cast<int>(149 * scale), static_cast<int>(80 * scale),
                          static_cast<int>(18 * scale)}));
    Box const text = box_in_window(label, window);
    EXPECT_EQ(text.left + text.width, frame.left + frame.width) << "right-aligned";
    // Self-sizing texts must not run into their neighbours.
    Box const hint = box_in_window(find_widget(window, "Label_Mitteilung"), window);
    Box const advice = box_in_window(find_widget(window, "Label_Speichermitteilung"), window);
    EXPECT_LE(hint.left + hint.width, advice.left) << hint.width;
    int x = 0;
    int y = 0;
    gtk_window_get_position(GTK_WINDOW(window), &x, &y);
    EXPECT_EQ(x, static_cast<int>(350 * scale));
    EXPECT_EQ(y, static_cast<int>(250 * scale));
  }
}

// A self-sizing text may come out wider on the screen than its layout width; the text after it on
// the same line then moves right by as much, so the gap the layout leaves between the two stays.
// The advice keeps one place in both modes; every other text keeps its layout corner.
TEST_F(WindowTest, a_text_after_a_wider_text_keeps_its_layout_gap_at_96_and_192_dpi) {
  struct Pair {
    char const* leader;
    int leader_left, leader_width;
    char const* follower;
    int follower_left, top;
  };
  std::vector<Pair> const pairs = {
      {"Label1", 16, 116, "Label_Datum", 138, 8},
      {"Label6", 237, 110, "Label_Altdatum", 350, 8},
      {"Label_Vergangen", 464, 115, "Label_Tage", 584, 8},
      {"Label_Mitteilung", 16, 301, "Label_Speichermitteilung", 328, 408},
  };
  struct Corner {
    char const* name;
    int left, top;
  };
  std::vector<Corner> const kept = {
      {"Label1", 16, 8},   {"Label6", 237, 8},  {"Label_Vergangen", 464, 8}, {"Label_Mitteilung", 16, 408},
      {"Label2", 16, 40},  {"Label3", 288, 40}, {"Label4", 405, 40},         {"Label5", 506, 40},
      {"Label7", 589, 40},
  };
  for (double const scale : {1.0, 2.0}) {
    SCOPED_TRACE(scale);
    auto const s = [scale](int v) { return static_cast<int>(v * scale); };
    write_supply_file(fixture("filled.ini"));
    auto& w = open(scale, Wait::LaidOut);
    GtkWidget* window = GTK_WIDGET(w.Form.window());
    auto const place = [window](char const* name) { return box_in_window(find_widget(window, name), window); };
    GtkWidget* hint = find_widget(window, "Label_Mitteilung");
    auto const hint_laid_out = [hint] {
      GtkRequisition wanted;
      gtk_widget_size_request(hint, &wanted);
      GtkAllocation given;
      gtk_widget_get_allocation(hint, &given);
      return given.width == wanted.width;
    };
    // Per follower: where it stands and the least left edge that keeps the gap, in each mode.
    std::map<std::string, std::vector<int>> left_in_mode;
    std::map<std::string, int> least_left;
    for (bool const editing : {false, true}) {
      SCOPED_TRACE(editing ? "editing" : "viewing");
      if (editing) w.Button_Bearbeiten.click();
      ASSERT_TRUE(pump_until(hint_laid_out));
      for (auto const& [leader, leader_left, leader_width, follower, follower_left, top] : pairs) {
        Box const leading = place(leader);
        Box const following = place(follower);
        int const gap = s(follower_left - (leader_left + leader_width));
        int const least = std::max(s(follower_left), leading.left + leading.width + gap);
        least_left[follower] = std::max(least_left[follower], least);
        left_in_mode[follower].push_back(following.left);
        EXPECT_EQ(following.top, s(top)) << follower;
      }
      for (auto const& [name, left, top] : kept) {
        Box const at = place(name);
        EXPECT_EQ((std::pair{at.left, at.top}), (std::pair{s(left), s(top)})) << name;
      }
    }
    for (auto const& [follower, lefts] : left_in_mode) {
      EXPECT_EQ(lefts[0], lefts[1]) << follower << " jumps between the modes";
      // The label's own width rounds its text's width to the nearest pixel; the move rounds up.
      EXPECT_GE(lefts[0], least_left[follower]) << follower << " runs into the gap";
      EXPECT_LE(lefts[0], least_left[follower] + 1) << follower << " moved further than the overrun";
    }
  }
}

// WCAG's contrast ratio of two colours.
double contrast(GdkColor const& one, GdkColor const& other) {
  auto const luminance = [](GdkColor const& color) {
    auto const linear = [](guint16 channel) {
      double const c = channel / 65535.0;
      return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(color.red) + 0.7152 * linear(color.green) + 0.0722 * linear(color.blue);
  };
  double const lighter = std::max(luminance(one), luminance(other));
  double const darker = std::min(luminance(one), luminance(other));
  return (lighter + 0.05) / (darker + 0.05);
}

// The chosen dose stays readable whether its list has the focus or not, and the lists' scroll
// arrows grow with the screen's DPI inside the list's layout box.
TEST_F(WindowTest, dose_lists_show_the_chosen_dose_readably_and_scale_their_arrows) {
  std::vector<int> scrollbar_width;
  std::vector<int> stepper_size;
  for (double const scale : {1.0, 2.0}) {
    SCOPED_TRACE(scale);
    auto const s = [scale](int v) { return static_cast<int>(v * scale); };
    write_supply_file(fixture("filled.ini"));
    auto& w = open(scale, Wait::LaidOut);
    GtkWidget* window = GTK_WIDGET(w.Form.window());
    for (auto const& [n, top] : {std::pair{1, 77}, std::pair{10, 368}}) {
      SCOPED_TRACE(n);
      widgets::ListBox const& list = w.row(n).ListBox_M;
      GtkStyle const* style = gtk_widget_get_style(list.widget());
      for (GtkStateType const state : {GTK_STATE_ACTIVE, GTK_STATE_SELECTED}) {
        EXPECT_GE(contrast(style->text[state], style->base[state]), 4.5)
            << (state == GTK_STATE_ACTIVE ? "without the focus" : "with the focus");
      }
      EXPECT_EQ(box_in_window(list.tab_stop(), window), (Box{s(288), s(top), s(100), s(25)}));
    }
    GtkWidget* scrollbar = gtk_scrolled_window_get_vscrollbar(GTK_SCROLLED_WINDOW(w.row(1).ListBox_M.tab_stop()));
    ASSERT_NE(scrollbar, nullptr);
    ASSERT_TRUE(pump_until([scrollbar] { return gtk_widget_get_mapped(scrollbar) != FALSE; }));
    GtkAllocation allocation;
    gtk_widget_get_allocation(scrollbar, &allocation);
    scrollbar_width.push_back(allocation.width);
    gint stepper = 0;
    gtk_widget_style_get(scrollbar, "stepper-size", &stepper, nullptr);
    stepper_size.push_back(stepper);
  }
  EXPECT_NEAR(scrollbar_width[1], 2 * scrollbar_width[0], 2) << scrollbar_width[0];
  EXPECT_EQ(stepper_size[1], 2 * stepper_size[0]);
}

}  // namespace

namespace {

// A fault while saving: the window shows a "Fehler" box naming the file and the reason, stays
// in edit mode with the input, and the file on disk is unchanged.
class SaveFaultTest : public WindowTest {
 protected:
  // Opens the filled file, edits a stock, makes `fault` happen, and presses "Speichern".
  void save_with_fault(std::function<void()> const& fault) {
    write_file(directory + "Tabletten.ini", fixture("filled.ini"));
    auto& w = open();
    before_ = w.SavedValues();
    w.Button_Bearbeiten.click();
    w.row(1).Edit_Vorrat.set_text("77");
    fault();
    w.Button_Bearbeiten.click();
    window_ = &w;
  }

  // `content_on_disk` is empty where no file is left at all.
  void expect_refused(std::string const& reason, std::optional<std::string> const& content_on_disk) {
    ui::TForm_Tabletten& w = *window_;
    ASSERT_EQ(messages.size(), 1U);
    EXPECT_EQ(messages[0], (Message{"Fehler", "Tabletten.ini kann nicht gespeichert werden:\n" + directory +
                                                  "Tabletten.ini: " + reason}));
    expect_editing(w);
    EXPECT_EQ(w.row(1).Edit_Vorrat.text(), "77");
    EXPECT_EQ(w.SavedValues(), before_);
    EXPECT_EQ(w.Label_Altdatum.caption(), "01.12.2026");
    if (!content_on_disk) {
      EXPECT_FALSE(std::filesystem::exists(directory + "Tabletten.ini"));
      if (!std::filesystem::exists(directory)) return;
    } else {
      EXPECT_EQ(read_file(directory + "Tabletten.ini"), *content_on_disk);
    }
    for (auto const& entry : std::filesystem::directory_iterator(directory)) {
      EXPECT_FALSE(entry.path().filename().string().starts_with(".Tabletten.ini")) << entry.path();
    }
  }

  static void write_file(std::string const& path, std::string const& content) {
    std::ofstream(path, std::ios::binary) << content;
  }

  ui::TForm_Tabletten* window_ = nullptr;
  storage::SavedValues before_;
};

// A file in a directory that may not be written is saved into itself; only a new file is refused.
TEST_F(WindowTest, a_read_only_directory_saves_its_file_in_place_and_refuses_a_new_one) {
  write_supply_file(fixture("filled.ini"));
  auto& w = open();
  w.Button_Bearbeiten.click();
  w.row(1).Edit_Vorrat.set_text("77");
  ::chmod(box.dir().c_str(), 0555);
  w.Button_Bearbeiten.click();
  expect_viewing(w);
  EXPECT_TRUE(messages.empty());
  EXPECT_NE(supply_file().find("Vorrat1=77\n"), std::string::npos);

  ::chmod(box.dir().c_str(), 0777);
  std::filesystem::remove(box.path("Tabletten.ini"));
  auto& first_start = open();
  messages.clear();
  ::chmod(box.dir().c_str(), 0555);
  first_start.row(1).Edit_M.set_text("Neu");
  first_start.row(1).ListBox_M.select(3);
  first_start.row(1).Edit_Vorrat.set_text("5");
  first_start.Button_Bearbeiten.click();
  ::chmod(box.dir().c_str(), 0777);
  ASSERT_EQ(messages.size(), 1U);
  EXPECT_EQ(messages[0], (Message{"Fehler", "Tabletten.ini kann nicht gespeichert werden:\n" +
                                                box.path("Tabletten.ini") + ": Keine Berechtigung\nDer Ordner „" +
                                                without_end(box.dir()) + "“ kann nicht beschrieben werden."}));
  expect_editing(first_start);
  EXPECT_EQ(box.listing(), "");
}

// A program folder the user may not write and that holds no file sends the file to the user's
// data folder, which only the first save makes, for the user alone.
TEST_F(WindowTest, a_first_save_into_the_data_folder_makes_it_for_the_user_alone) {
  ::chmod(box.dir().c_str(), 0555);
  std::string const data_file = data_home + "/tabletten/Tabletten.ini";
  auto& w = open();
  ASSERT_EQ(messages.size(), 1U);
  EXPECT_EQ(messages[0].text, "Tabletten.ini nicht gefunden\nBitte Daten eingeben und speichern");
  EXPECT_EQ(w.SupplyFilePath(), data_file);
  EXPECT_EQ(home_box.listing(), "") << "reading made a folder";

  messages.clear();
  w.row(1).Edit_M.set_text("Eisen");
  w.row(1).ListBox_M.select(3);
  w.row(1).Edit_Vorrat.set_text("20");
  w.Button_Bearbeiten.click();
  EXPECT_TRUE(messages.empty()) << messages.front();
  expect_viewing(w);
  EXPECT_EQ(read_file(data_file), "LetztesDatum=14.12.2026\nMedikament1=Eisen\nEinnahme1=1 tgl.\nVorrat1=20\n");
  for (std::string const& folder : {home_box.path("daten"), data_home, data_home + "/tabletten"}) {
    struct stat status {};
    ASSERT_EQ(::stat(folder.c_str(), &status), 0) << folder;
    EXPECT_EQ(status.st_mode & 07777, 0700U) << folder;
  }
  EXPECT_EQ(box.listing(), "");

  // The next opening reads the file back from there.
  today += 1.0;
  switch_away_and_back();
  EXPECT_TRUE(messages.empty()) << messages.front();
  EXPECT_EQ(shown(w, 1), (ShownRow{"Eisen", "1 tgl.", "19", "19", "03.01.2027", clYellow}));
}

// A readable file in a program folder the user may not write is the user's file: it is shown,
// and a save it cannot take names the folder.
TEST_F(WindowTest, a_read_only_program_folder_shows_its_file_and_a_failed_save_names_the_folder) {
  write_supply_file(fixture("filled.ini"));
  ::chmod(box.path("Tabletten.ini").c_str(), 0444);
  ::chmod(box.dir().c_str(), 0555);
  auto& w = open();
  EXPECT_TRUE(messages.empty()) << messages.front();
  EXPECT_EQ(w.SupplyFilePath(), box.path("Tabletten.ini"));
  EXPECT_EQ(shown(w, 1), (ShownRow{"Blutdruck 5 mg", "1 tgl.", "29", "29", "12.01.2027", clYellow}));
  EXPECT_EQ(shown(w, 3), (ShownRow{"Schmerzmittel", "2 tgl.", "14", "7", "21.12.2026", clRed}));

  w.Button_Bearbeiten.click();
  w.row(1).Edit_Vorrat.set_text("77");
  w.Button_Bearbeiten.click();
  ASSERT_EQ(messages.size(), 1U);
  EXPECT_EQ(messages[0],
            (Message{"Fehler", "Tabletten.ini kann nicht gespeichert werden:\n" + box.path("Tabletten.ini") +
                                   ": Die Datei ist schreibgeschützt\nDer Ordner „" + without_end(box.dir()) +
                                   "“ kann nicht beschrieben werden."}));
  expect_editing(w);
  EXPECT_EQ(supply_file(), fixture("filled.ini"));
  EXPECT_EQ(box.listing(), "Tabletten.ini ");
  EXPECT_EQ(home_box.listing(), "");
}

TEST_F(SaveFaultTest, a_directory_in_place_of_the_file) {
  save_with_fault([&] {
    std::filesystem::remove(box.path("Tabletten.ini"));
    std::filesystem::create_directory(box.path("Tabletten.ini"));
  });
  ASSERT_EQ(messages.size(), 1U);
  EXPECT_EQ(messages[0].text, "Tabletten.ini kann nicht gespeichert werden:\n" + box.path("Tabletten.ini") + ": " +
                                  "Ist ein Verzeichnis");
  expect_editing(*window_);
  EXPECT_TRUE(std::filesystem::is_directory(box.path("Tabletten.ini")));
  EXPECT_EQ(box.listing(), "Tabletten.ini ");
}

TEST_F(SaveFaultTest, a_full_disk) {
  SmallFileSystem disk(std::size_t{64} * 1024);
  RecordProperty("real_full_disk", disk.mounted() ? "yes" : "no");
  if (disk.mounted()) {
    directory = disk.dir();
    save_with_fault([&] { disk.fill(); });
  } else {
    // No file system of our own here: the write reports the full disk instead.
    storage::FileOperations full_disk = storage::file_operations();
    full_disk.write = [](int, void const*, size_t) -> ssize_t {
      errno = ENOSPC;
      return -1;
    };
    std::optional<storage::ReplacedFileOperations> fault;
    save_with_fault([&] { fault.emplace(full_disk); });
  }
  expect_refused("Auf dem Gerät ist kein Speicherplatz mehr verfügbar", fixture("filled.ini"));
}

// Once the fault is gone, the next "Speichern" saves the input that was kept.
TEST_F(SaveFaultTest, a_failed_save_keeps_the_input_until_a_save_succeeds) {
  std::optional<storage::ReplacedFileOperations> replaced;
  auto const system_call_fault = [&replaced](void (*inject)(storage::FileOperations&)) {
    return [&replaced, inject] {
      storage::FileOperations faulty = storage::file_operations();
      inject(faulty);
      replaced.emplace(faulty);
    };
  };
  auto const system_calls_restored = [&replaced] { replaced.reset(); };
  struct Case {
    char const* fault;
    std::function<void()> make, remove;
    std::size_t questions;  // whether to overwrite a file changed since it was read
    char const* reason;
    std::optional<std::string> content_on_disk;
  };
  std::vector<Case> const cases = {
      {"fsync", system_call_fault([](storage::FileOperations& o) { o.fsync = [](int) { return errno = EIO, -1; }; }),
       system_calls_restored, 0, "Eingabe-/Ausgabefehler", fixture("filled.ini")},
      {"rename", system_call_fault([](storage::FileOperations& o) {
         o.rename = [](char const*, char const*) { return errno = EXDEV, -1; };
       }),
       system_calls_restored, 0, "Ungültiger Link über Gerätegrenzen hinweg", fixture("filled.ini")},
      // A device that takes nothing and reports no error must not keep the save waiting forever.
      {"write taking nothing", system_call_fault([](storage::FileOperations& o) {
         o.write = [](int, void const*, size_t) -> ssize_t { return 0; };
       }),
       system_calls_restored, 0, "Auf dem Gerät ist kein Speicherplatz mehr verfügbar", fixture("filled.ini")},
      // The file vanished with its directory: the change question is answered with overwriting it.
      {"the directory vanished", [&] { std::filesystem::remove_all(box.dir()); },
       [&] { std::filesystem::create_directory(box.dir()); }, 1, "Datei oder Verzeichnis nicht gefunden", std::nullopt},
  };
  answer = Overwrite;
  for (Case const& c : cases) {
    SCOPED_TRACE(c.fault);
    messages.clear();
    questions.clear();
    save_with_fault(c.make);
    EXPECT_EQ(questions.size(), c.questions);
    expect_refused(c.reason, c.content_on_disk);

    c.remove();
    messages.clear();
    window_->Button_Bearbeiten.click();
    EXPECT_TRUE(messages.empty()) << messages.front();
    expect_viewing(*window_);
    EXPECT_NE(read_file(directory + "Tabletten.ini").find("Vorrat1=77\n"), std::string::npos);
  }
}

void count_click(GtkButton* /*button*/, gpointer clicks) noexcept { ++*static_cast<int*>(clicks); }

TEST(SignalConnectionTest, a_handler_stays_while_its_connection_lives_and_outliving_the_widget_is_harmless) {
  int const problems_before = testing_support::gtk_problem_count();
  GtkWidget* button = GTK_WIDGET(g_object_ref_sink(gtk_button_new()));
  int clicks = 0;
  {
    widgets::SignalConnection owner;
    {
      widgets::SignalConnection first = widgets::connect_signal(button, "clicked", count_click, &clicks);
      owner = std::move(first);
    }
    gtk_button_clicked(GTK_BUTTON(button));
    EXPECT_EQ(clicks, 1) << "the moved-from connection took the handler with it";
  }
  gtk_button_clicked(GTK_BUTTON(button));
  EXPECT_EQ(clicks, 1) << "the handler outlived its connection";
  {
    widgets::SignalConnection const connection = widgets::connect_signal(button, "clicked", count_click, &clicks);
    gtk_widget_destroy(button);
    g_object_unref(button);
  }
  EXPECT_EQ(testing_support::gtk_problem_count(), problems_before) << testing_support::last_gtk_problem();
}

// A dose the window cannot read says nothing about what was taken: the stock stays as the file
// has it, through every opening, until a dose is chosen and saved with it.
TEST_F(WindowTest, a_row_without_a_readable_dose_keeps_its_stock_through_openings_and_a_refused_save) {
  std::string const content =
      "LetztesDatum=01.12.2026\n"
      "Medikament1=Herzmittel\nEinnahme1=4 tgl.\nVorrat1=030\n"
      "Medikament2=Eisen\nEinnahme2=1 tgl.\nVorrat2=40\n";
  write_supply_file(content);
  auto& w = open();
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(w.Label_Tage.caption(), "13");
  EXPECT_EQ(shown(w, 1), (ShownRow{"Herzmittel", "wählen", "030", "0", "14.12.2026", clRed}));
  EXPECT_EQ(w.SavedValues().at(1, Field::Vorrat), "030");
  EXPECT_EQ(shown(w, 2), (ShownRow{"Eisen", "1 tgl.", "27", "27", "10.01.2027", clYellow}));

  today += 1.0;
  switch_away_and_back();
  EXPECT_EQ(w.Label_Tage.caption(), "14");
  EXPECT_EQ(shown(w, 1), (ShownRow{"Herzmittel", "wählen", "030", "0", "15.12.2026", clRed}));
  EXPECT_EQ(w.SavedValues().at(1, Field::Vorrat), "030");
  EXPECT_EQ(w.row(2).Edit_Vorrat.text(), "26");

  w.Button_Bearbeiten.click();
  w.Button_Bearbeiten.click();
  ASSERT_EQ(messages.size(), 1U);
  EXPECT_EQ(messages[0], (Message{"Fehler", "Keine Dosis für Herzmittel gewählt\r\n"}));
  expect_editing(w);
  EXPECT_EQ(w.row(1).Edit_Vorrat.text(), "030");
  EXPECT_EQ(supply_file(), content);

  w.row(1).ListBox_M.select(3);
  w.Button_Bearbeiten.click();
  EXPECT_EQ(messages.size(), 1U);
  expect_viewing(w);
  EXPECT_NE(supply_file().find("Medikament1=Herzmittel\nEinnahme1=1 tgl.\nVorrat1=030\n"), std::string::npos)
      << supply_file();
  EXPECT_EQ(shown(w, 1), (ShownRow{"Herzmittel", "1 tgl.", "30", "30", "14.01.2027", clYellow}));
}

std::vector<ShownRow> rows_shown(ui::TForm_Tabletten& w) {
  std::vector<ShownRow> rows;
  for (int n = 1; n <= 10; ++n) rows.push_back(shown(w, n));
  return rows;
}

// Each reading shows exactly what the file holds, whether an activation or "Neu einlesen" reads
// it: a row removed from the file is gone, a row added is there, a removed date takes no days
// off, and a stock is lowered by the days passed once, however often the window is activated.
// While the file cannot be read, the window keeps its values and the last rows; the file's
// return is read through the change question.
TEST_F(WindowTest, each_reading_shows_exactly_the_file_and_a_failed_one_keeps_the_last_rows) {
  std::string const filled = fixture("filled.ini");
  auto const without = [](std::string text, std::string_view lines) {
    std::size_t const at = text.find(lines);
    if (at != std::string::npos) text.erase(at, lines.size());
    return text;
  };
  std::string const row_3_removed = without(filled, "Medikament3=Schmerzmittel\nEinnahme3=2 tgl.\nVorrat3=40\n");
  std::string const row_4_added = row_3_removed + "Medikament4=Eisen\nEinnahme4=1 tgl.\nVorrat4=20\n";
  std::string const date_removed = without(row_4_added, "LetztesDatum=01.12.2026\n");
  ASSERT_NE(row_3_removed, filled);
  ASSERT_NE(date_removed, row_4_added);

  ShownRow const empty{"", "wählen", "", "???", "???", clDefault};
  std::vector<ShownRow> const filled_rows = {{"Blutdruck 5 mg", "1 tgl.", "29", "29", "12.01.2027", clYellow},
                                             {"Vitamin D", "½ tgl.", "9", "17", "31.12.2026", clYellow},
                                             {"Schmerzmittel", "2 tgl.", "14", "7", "21.12.2026", clRed},
                                             empty,
                                             {"Magnesium", "¼ tgl.", "7", "27", "10.01.2027", clYellow},
                                             {"Schilddrüse 50 µg", "1 tgl.", "87", "87", "11.03.2027", clGreen},
                                             empty,
                                             empty,
                                             empty,
                                             empty};
  std::vector<ShownRow> row_3_removed_rows = filled_rows;
  row_3_removed_rows[2] = empty;
  std::vector<ShownRow> row_4_added_rows = row_3_removed_rows;
  row_4_added_rows[3] = {"Eisen", "1 tgl.", "7", "7", "21.12.2026", clRed};
  // Without a saved date no days are taken off.
  std::vector<ShownRow> const date_removed_rows = {{"Blutdruck 5 mg", "1 tgl.", "42", "42", "25.01.2027", clGreen},
                                                   {"Vitamin D", "½ tgl.", "15", "30", "13.01.2027", clYellow},
                                                   empty,
                                                   {"Eisen", "1 tgl.", "20", "20", "03.01.2027", clYellow},
                                                   {"Magnesium", "¼ tgl.", "10", "40", "23.01.2027", clGreen},
                                                   {"Schilddrüse 50 µg", "1 tgl.", "100", "100", "24.03.2027", clGreen},
                                                   empty,
                                                   empty,
                                                   empty,
                                                   empty};
  std::string const modified = "Ein anderes Programm hat die Datei geändert, seit sie eingelesen wurde.";
  struct Step {
    char const* what;
    std::optional<std::string> file;  // nothing: removed
    std::vector<ShownRow> rows;       // once read
    std::string saved_date;           // once read
    std::string told;                 // the box the reading gives, if any
    std::string change;               // how the change question tells the step
  };
  std::vector<Step> const steps = {
      {"row 3 removed", row_3_removed, row_3_removed_rows, "01.12.2026", "", modified},
      {"row 4 added", row_4_added, row_4_added_rows, "01.12.2026", "", modified},
      {"date removed", date_removed, date_removed_rows, "",
       "Tabletten.ini enthält kein Speicherdatum.\nEs wurden keine Tage vom Vorrat abgezogen. Bitte die Vorräte prüfen "
       "und speichern.",
       modified},
      {"file removed",
       std::nullopt,
       {},
       "",
       "Tabletten.ini nicht gefunden\nBitte Daten eingeben und speichern",
       "Die Datei ist gelöscht worden, seit sie eingelesen wurde."},
      {"file restored", filled, filled_rows, "01.12.2026", "", "Die Datei ist angelegt worden, seit sie fehlte."},
  };

  auto const put_file = [&](Step const& step) {
    if (step.file) {
      write_supply_file(*step.file);
    } else {
      std::filesystem::remove(box.path("Tabletten.ini"));
    }
  };
  // Saves what is entered, and answers the change question with "Neu einlesen".
  auto const reread_through_the_question = [&](ui::TForm_Tabletten& w, Step const& step) {
    questions.clear();
    answer = Reread;
    w.Button_Bearbeiten.click();
    ASSERT_EQ(questions.size(), 1U);
    EXPECT_TRUE(questions[0].text.starts_with(box.path("Tabletten.ini") + "\n" + step.change + "\n"))
        << questions[0].text;
  };
  auto const expect_read = [&](ui::TForm_Tabletten& w, Step const& step, std::size_t messages_before,
                               storage::SavedValues const& last_values, std::string const& last_saved_date) {
    std::vector<Message> const told(messages.begin() + static_cast<std::ptrdiff_t>(messages_before), messages.end());
    std::vector<Message> expected_told;
    if (!step.told.empty()) expected_told.push_back({"Fehler", step.told});
    EXPECT_EQ(told, expected_told);
    if (step.file) {
      expect_viewing(w);
      EXPECT_EQ(rows_shown(w), step.rows);
      EXPECT_EQ(w.Label_Altdatum.caption(), step.saved_date);
    } else {
      expect_editing(w);
      EXPECT_TRUE(w.SavedValues() == last_values) << "the values of the last reading were not kept";
      EXPECT_EQ(w.Label_Altdatum.caption(), last_saved_date);
    }
  };

  {
    SCOPED_TRACE("read on activation");
    write_supply_file(filled);
    auto& w = open();
    ASSERT_EQ(rows_shown(w), filled_rows);
    for (Step const& step : steps) {
      SCOPED_TRACE(step.what);
      std::vector<ShownRow> const last_rows = rows_shown(w);
      storage::SavedValues const last_values = w.SavedValues();
      std::string const last_saved_date = w.Label_Altdatum.caption();
      std::size_t const messages_before = messages.size();
      put_file(step);
      // A missing file left the window editing, where only a save reads again.
      if (w.EditMode()) {
        reread_through_the_question(w, step);
      } else {
        switch_away_and_back();
      }
      expect_read(w, step, messages_before, last_values, last_saved_date);
      if (!step.file) {
        EXPECT_EQ(rows_shown(w), last_rows);
        continue;
      }
      switch_away_and_back();
      switch_away_and_back();
      EXPECT_EQ(rows_shown(w), step.rows) << "another activation changed what the same file shows";
      EXPECT_EQ(messages.size(), messages_before + (step.told.empty() ? 0U : 1U));
    }
  }
  {
    SCOPED_TRACE("Neu einlesen");
    write_supply_file(filled);
    auto& w = open();
    ASSERT_EQ(rows_shown(w), filled_rows);
    for (Step const& step : steps) {
      SCOPED_TRACE(step.what);
      storage::SavedValues const last_values = w.SavedValues();
      std::string const last_saved_date = w.Label_Altdatum.caption();
      if (!w.EditMode()) w.Button_Bearbeiten.click();
      w.row(7).Edit_M.set_text("Eingabe");
      w.row(7).ListBox_M.select(3);
      w.row(7).Edit_Vorrat.set_text("5");
      std::size_t const messages_before = messages.size();
      put_file(step);
      reread_through_the_question(w, step);
      expect_read(w, step, messages_before, last_values, last_saved_date);
    }
  }
}

// A dose written into the file by hand that means a list entry opens as that entry: the list
// shows it without starting to edit, the stock is lowered by it, and a save writes the entry.
TEST_F(WindowTest, a_hand_written_dose_opens_as_the_list_entry_it_means) {
  std::string file = fixture("filled.ini");
  for (auto const& [entry, hand_written] :
       {std::pair<std::string, std::string>{"Einnahme1=1 tgl.\n", "Einnahme1=1 Tgl \n"},
        {"Einnahme2=½ tgl.\n", "Einnahme2=\t1/2 TGL\n"},
        {"Einnahme5=¼ tgl.\n", "Einnahme5=¼ tgl\n"}}) {
    std::size_t const at = file.find(entry);
    ASSERT_NE(at, std::string::npos) << entry;
    file.replace(at, entry.size(), hand_written);
  }
  write_supply_file(file);
  auto& w = open();
  EXPECT_TRUE(messages.empty());
  expect_viewing(w);
  EXPECT_EQ(shown(w, 1), (ShownRow{"Blutdruck 5 mg", "1 tgl.", "29", "29", "12.01.2027", clYellow}));
  EXPECT_EQ(shown(w, 2), (ShownRow{"Vitamin D", "½ tgl.", "9", "17", "31.12.2026", clYellow}));
  EXPECT_EQ(shown(w, 5), (ShownRow{"Magnesium", "¼ tgl.", "7", "27", "10.01.2027", clYellow}));
  EXPECT_EQ(w.SavedValues().at(1, Field::Einnahme), "1 tgl.");

  w.Button_Bearbeiten.click();
  w.Button_Bearbeiten.click();
  expect_viewing(w);
  EXPECT_TRUE(messages.empty());
  EXPECT_TRUE(questions.empty());
  EXPECT_EQ(supply_file(),
            "LetztesDatum=14.12.2026\n"
            "Medikament1=Blutdruck 5 mg\nEinnahme1=1 tgl.\nVorrat1=29\n"
            "Medikament2=Vitamin D\nEinnahme2=½ tgl.\nVorrat2=9\n"
            "Medikament3=Schmerzmittel\nEinnahme3=2 tgl.\nVorrat3=14\n"
            "Medikament5=Magnesium\nEinnahme5=¼ tgl.\nVorrat5=7\n"
            "Medikament6=Schilddrüse 50 µg\nEinnahme6=1 tgl.\nVorrat6=87\n");
}

// Another process holding the file's lock, for as long as 10 s, holding one while it does.
class OtherLockHolder {
 public:
  OtherLockHolder(std::string const& path, int operation) {
    int ready_ends[2];
    int release_ends[2];
    if (::pipe2(ready_ends, O_CLOEXEC) != 0 || ::pipe2(release_ends, O_CLOEXEC) != 0) return;
    storage::FileDescriptor ready(ready_ends[0]);
    storage::FileDescriptor ready_end(ready_ends[1]);
    storage::FileDescriptor release(release_ends[0]);
    release_end_ = storage::FileDescriptor(release_ends[1]);
    pid_t const pid = ::fork();
    if (pid < 0) return;
    if (pid == 0) {
      release_end_.close();
      storage::FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
      if (!file.valid() || ::flock(file.get(), operation) != 0 || ::write(ready_end.get(), "+", 1) != 1) ::_exit(1);
      ::alarm(10);  // ends the process, and its hold, unless let go before
      char byte = 0;
      while (::read(release.get(), &byte, 1) > 0) {
      }
      ::_exit(0);
    }
    holder_.emplace(pid);
    ready_end.close();
    char byte = 0;
    holding_ = ::read(ready.get(), &byte, 1) == 1;
  }

  bool holding() const { return holding_; }
  void let_go() {
    release_end_.close();
    if (holder_) holder_->wait();
  }

 private:
  storage::FileDescriptor release_end_;
  std::optional<testing_support::ChildProcess> holder_;
  bool holding_ = false;
};

// A program holding Tabletten.ini for long holds the window 2 s at most: the save then says
// why it failed and keeps the input in edit mode, and a reading says why it could not read.
TEST_F(WindowTest, another_program_holding_the_file_holds_the_window_two_seconds_at_most) {
  std::string const path = box.path("Tabletten.ini");
  std::string const in_use = path + ": Tabletten.ini wird gerade von einem anderen Programm benutzt";
  write_supply_file(fixture("filled.ini"));
  auto& w = open();
  w.Button_Bearbeiten.click();
  w.row(1).Edit_Vorrat.set_text("55");
  {
    OtherLockHolder held(path, LOCK_EX);
    ASSERT_TRUE(held.holding());
    auto const start = std::chrono::steady_clock::now();
    w.Button_Bearbeiten.click();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
    ASSERT_EQ(messages.size(), 1U);
    EXPECT_EQ(messages[0], (Message{"Fehler", "Tabletten.ini kann nicht gespeichert werden:\n" + in_use}));
    expect_editing(w);
    EXPECT_EQ(w.row(1).Edit_Vorrat.text(), "55");
    EXPECT_EQ(supply_file(), fixture("filled.ini"));

    held.let_go();
    w.Button_Bearbeiten.click();
    EXPECT_EQ(messages.size(), 1U);
    expect_viewing(w);
    EXPECT_NE(supply_file().find("Vorrat1=55\n"), std::string::npos);
  }

  OtherLockHolder held(path, LOCK_EX);
  ASSERT_TRUE(held.holding());
  auto const start = std::chrono::steady_clock::now();
  w.FormActivate();
  EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
  ASSERT_EQ(messages.size(), 2U);
  EXPECT_EQ(messages[1], (Message{"Fehler", "Tabletten.ini kann nicht gelesen werden:\n" + in_use}));
  expect_viewing(w);
  EXPECT_EQ(w.row(1).Edit_Vorrat.text(), "55");
}

// How a user asks the program to end: OK, or the window manager's close request (its close
// button, Alt+F4), which reaches the window as a delete event.
enum class Ending { Ok, Close };

std::ostream& operator<<(std::ostream& out, Ending ending) { return out << (ending == Ending::Ok ? "OK" : "close"); }

// Sends the window system's delete event to `window`, as it comes of a close request.
void send_delete_event(GtkWidget* window) {
  GdkEvent* request = gdk_event_new(GDK_DELETE);
  request->any.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(window)));
  request->any.send_event = TRUE;
  gtk_main_do_event(request);
  gdk_event_free(request);
}

// Presses `keyval` in `window` as the keyboard does: key bindings go by the key's code.
void press_key(GtkWidget* window, guint keyval) {
  GdkKeymapKey* keys = nullptr;
  gint count = 0;
  ASSERT_TRUE(gdk_keymap_get_entries_for_keyval(gdk_keymap_get_default(), keyval, &keys, &count));
  GdkEvent* press = gdk_event_new(GDK_KEY_PRESS);
  press->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(window)));
  press->key.send_event = TRUE;
  press->key.time = GDK_CURRENT_TIME;
  press->key.keyval = keyval;
  press->key.hardware_keycode = static_cast<guint16>(keys[0].keycode);
  press->key.group = static_cast<guint8>(keys[0].group);
  g_free(keys);
  gtk_main_do_event(press);
  gdk_event_free(press);
}

// Asks the window to end from inside the event loop, as a click or a close request comes, and
// tells whether that ended the loop: a callback queued after it runs only in a loop that goes on.
class LoopEnding {
 public:
  static bool ends_the_loop(ui::TForm_Tabletten& w, Ending ending) {
    LoopEnding run{w, ending};
    g_idle_add(&LoopEnding::ask, &run);
    gtk_main();
    if (run.goes_on_ != 0) g_source_remove(run.goes_on_);
    return run.ended_;
  }

 private:
  LoopEnding(ui::TForm_Tabletten& w, Ending ending) : w_(w), ending_(ending) {}

  static gboolean ask(gpointer self) {
    auto& run = *static_cast<LoopEnding*>(self);
    if (run.ending_ == Ending::Ok) {
      run.w_.Button_Ende.click();
    } else {
      send_delete_event(GTK_WIDGET(run.w_.Form.window()));
    }
    run.goes_on_ = g_idle_add(&LoopEnding::went_on, self);
    return G_SOURCE_REMOVE;
  }
  static gboolean went_on(gpointer self) {
    auto& run = *static_cast<LoopEnding*>(self);
    run.ended_ = false;
    run.goes_on_ = 0;
    gtk_main_quit();
    return G_SOURCE_REMOVE;
  }

  ui::TForm_Tabletten& w_;
  Ending ending_;
  bool ended_ = true;
  guint goes_on_ = 0;
};

bool ends_the_loop(ui::TForm_Tabletten& w, Ending ending) { return LoopEnding::ends_the_loop(w, ending); }

// The answers to the question about unsaved input, by button.
enum UnsavedAnswer : std::size_t { Save = 0, Discard = 1, KeepEditing = 2 };

// OK and the window manager's close request end at once while the rows show what was last read
// or saved; otherwise they ask, and only "Verwerfen" or a save that succeeds ends the program.
TEST_F(WindowTest, ending_with_unsaved_input_asks_and_ends_only_once_it_is_saved_or_discarded) {
  std::vector<std::size_t> replies;  // to the questions in turn
  std::vector<std::vector<std::string>> buttons_asked;
  widgets::set_question_box_recorder(
      [&](std::string_view caption, std::string_view text, std::vector<std::string_view> const& buttons) {
        questions.push_back({std::string(caption), std::string(text)});
        buttons_asked.emplace_back(buttons.begin(), buttons.end());
        if (replies.empty()) {
          ADD_FAILURE() << "not expected: " << text;
          return buttons.size() - 1;
        }
        std::size_t const reply = replies.front();
        replies.erase(replies.begin());
        return reply;
      });
  std::optional<storage::ReplacedFileOperations> fault;
  auto const failing_save = [&fault] {
    storage::FileOperations faulty = storage::file_operations();
    faulty.fsync = [](int) { return errno = EIO, -1; };
    fault.emplace(faulty);
  };

  std::string const read = fixture("filled.ini");
  std::string const other = "LetztesDatum=14.12.2026\nMedikament2=Anders\nEinnahme2=1 tgl.\nVorrat2=3\n";
  // What a save on the test's day writes of the rows as read, and of them with one line changed.
  std::string const saved =
      "LetztesDatum=14.12.2026\n"
      "Medikament1=Blutdruck 5 mg\nEinnahme1=1 tgl.\nVorrat1=29\n"
      "Medikament2=Vitamin D\nEinnahme2=½ tgl.\nVorrat2=9\n"
      "Medikament3=Schmerzmittel\nEinnahme3=2 tgl.\nVorrat3=14\n"
      "Medikament5=Magnesium\nEinnahme5=¼ tgl.\nVorrat5=7\n"
      "Medikament6=Schilddrüse 50 µg\nEinnahme6=1 tgl.\nVorrat6=87\n";
  auto const saved_with = [&saved](std::string const& line, std::string const& instead) {
    std::string text = saved;
    text.replace(text.find(line), line.size(), instead);
    return text;
  };
  using Change = std::function<void(ui::TForm_Tabletten&)>;
  auto const editing = [](Change const& change) {
    return [change](ui::TForm_Tabletten& w) {
      w.Button_Bearbeiten.click();
      change(w);
    };
  };
  auto const stock_99 = [](ui::TForm_Tabletten& w) { w.row(1).Edit_Vorrat.set_text("99"); };
  auto const moved_up = [](int n) {
    return [n](ui::TForm_Tabletten& w) {
      w.row(n).Edit_Vorrat.set_focus();
      w.Button_hoch.click();
    };
  };

  struct Case {
    char const* what;
    Change change;
    std::vector<std::size_t> replies;  // the first to the question about unsaved input
    bool ends;
    std::string file;
    std::string told;  // how the one message box begins; empty when none is shown
    // Whether OK or closing asks again, as the input is kept; it is then answered "Verwerfen".
    bool asks_again = false;
  };
  std::vector<Case> const cases = {
      {"nothing changed", [](ui::TForm_Tabletten&) {}, {}, true, read, ""},
      {"editing begun, nothing changed", editing([](ui::TForm_Tabletten&) {}), {}, true, read, ""},
      {"a name changed, Verwerfen",
       editing([](ui::TForm_Tabletten& w) { w.row(1).Edit_M.set_text("Blutdruck 10 mg"); }),
       {Discard},
       true,
       read,
       ""},
      {"a stock changed, Abbrechen", editing(stock_99), {KeepEditing}, false, read, "", true},
      {"a stock changed and saved",
       editing([](ui::TForm_Tabletten& w) {
         w.row(1).Edit_Vorrat.set_text("99");
         w.Button_Bearbeiten.click();
       }),
       {},
       true,
       saved_with("Vorrat1=29", "Vorrat1=99"),
       ""},
      {"a dose changed while editing, Speichern",
       editing([](ui::TForm_Tabletten& w) { w.row(1).ListBox_M.select(2); }),
       {Save},
       true,
       saved_with("Einnahme1=1 tgl.", "Einnahme1=½ tgl."),
       ""},
      {"a dose chosen while viewing, Speichern",
       [](ui::TForm_Tabletten& w) { w.row(2).ListBox_M.select(4); },
       {Save},
       true,
       saved_with("Einnahme2=½ tgl.", "Einnahme2=2 tgl."),
       ""},
      {"no dose chosen while viewing, Speichern refused by the input check",
       [](ui::TForm_Tabletten& w) { w.row(1).ListBox_M.select(0); },
       {Save},
       false,
       read,
       "Keine Dosis für Blutdruck 5 mg gewählt",
       true},
      // As adding a pack does: editing begins and the stock field shows the sum.
      {"a pack added, Speichern",
       editing([](ui::TForm_Tabletten& w) { w.row(3).Edit_Vorrat.set_text("64"); }),
       {Save},
       true,
       saved_with("Vorrat3=14", "Vorrat3=64"),
       ""},
      {"a row moved, Speichern",
       moved_up(5),
       {Save},
       true,
       saved_with("Medikament5=Magnesium\nEinnahme5=¼ tgl.\nVorrat5=7",
                  "Medikament4=Magnesium\nEinnahme4=¼ tgl.\nVorrat4=7"),
       ""},
      {"a row moved and moved back",
       [&](ui::TForm_Tabletten& w) {
         moved_up(5)(w);
         w.Button_runter.click();
       },
       {},
       true,
       read,
       ""},
      {"the file changed meanwhile, Speichern and Überschreiben",
       editing([&](ui::TForm_Tabletten& w) {
         stock_99(w);
         write_supply_file(other);
       }),
       {Save, Overwrite},
       true,
       saved_with("Vorrat1=29", "Vorrat1=99"),
       ""},
      {"the file changed meanwhile, Speichern and Neu einlesen",
       editing([&](ui::TForm_Tabletten& w) {
         stock_99(w);
         write_supply_file(other);
       }),
       {Save, Reread},
       false,
       other,
       ""},
      {"the file changed meanwhile, Speichern and Abbrechen",
       editing([&](ui::TForm_Tabletten& w) {
         stock_99(w);
         write_supply_file(other);
       }),
       {Save, Cancel},
       false,
       other,
       "",
       true},
      {"a failed save",
       editing([&](ui::TForm_Tabletten& w) {
         stock_99(w);
         failing_save();
       }),
       {Save},
       false,
       read,
       "Tabletten.ini kann nicht gespeichert werden:\n",
       true},
  };

  std::vector<std::string> const unsaved_buttons = {"Speichern", "Verwerfen", "Abbrechen"};
  for (Ending const ending : {Ending::Ok, Ending::Close}) {
    for (Case const& c : cases) {
      SCOPED_TRACE(testing::Message() << ending << ", " << c.what);
      write_supply_file(read);
      auto& w = open();
      messages.clear();
      questions.clear();
      buttons_asked.clear();
      c.change(w);
      replies = c.replies;
      EXPECT_EQ(ends_the_loop(w, ending), c.ends);
      fault.reset();
      EXPECT_EQ(questions.size(), c.replies.size());
      if (!questions.empty()) {
        EXPECT_EQ(questions[0], (Message{"Tabletten", "Die Änderungen sind noch nicht gespeichert."}));
        EXPECT_EQ(buttons_asked[0], unsaved_buttons);
      }
      EXPECT_EQ(supply_file(), c.file);
      EXPECT_EQ(messages.size(), c.told.empty() ? 0U : 1U);
      if (!c.told.empty() && !messages.empty()) {
        EXPECT_TRUE(messages[0].text.starts_with(c.told)) << messages[0];
      }
      if (c.ends) continue;

      questions.clear();
      replies = {Discard};
      EXPECT_TRUE(ends_the_loop(w, ending));
      EXPECT_EQ(questions.size(), c.asks_again ? 1U : 0U);
      replies.clear();
      EXPECT_EQ(supply_file(), c.file);
    }
  }
}

// The question is a box of ours: its default "Abbrechen" holds the focus, so Return keeps the
// input, as Escape and closing the box do; only "Verwerfen" ends without saving.
TEST_F(WindowTest, the_question_about_unsaved_input_keeps_it_unless_discarded) {
  widgets::set_question_box_recorder({});
  write_supply_file(fixture("filled.ini"));
  auto& w = open();
  w.Button_Bearbeiten.click();
  w.row(1).Edit_Vorrat.set_text("99");

  struct Seen {
    std::string caption, text, focused;
    std::vector<std::string> buttons;
  };
  struct Step {
    char const* what;
    Ending ending;
    void (*answer)(GtkWidget* dialog);
    bool ends;
  };
  std::vector<Step> const steps = {
      {"Escape", Ending::Ok, [](GtkWidget* dialog) { press_key(dialog, GDK_Escape); }, false},
      {"Return", Ending::Close, [](GtkWidget* dialog) { press_key(dialog, GDK_Return); }, false},
      {"closing the box", Ending::Close, [](GtkWidget* dialog) { send_delete_event(dialog); }, false},
      {"Verwerfen", Ending::Ok,
       [](GtkWidget* dialog) {
         GtkWidget* area = gtk_dialog_get_action_area(GTK_DIALOG(dialog));
         GList* buttons = gtk_container_get_children(GTK_CONTAINER(area));
         for (GList* item = buttons; item != nullptr; item = item->next) {
           if (std::string(gtk_button_get_label(GTK_BUTTON(item->data))) == "Verwerfen") {
             gtk_button_clicked(GTK_BUTTON(item->data));
           }
         }
         g_list_free(buttons);
       },
       true},
  };

  // Answers the box once it has the focus, as a user does, and remembers what it showed.
  struct Answerer {
    Step const* step = nullptr;
    std::vector<Seen> seen;
  } answerer;
  guint const watch = g_timeout_add(
      20,
      [](gpointer data) -> gboolean {
        auto& answering = *static_cast<Answerer*>(data);
        GList* windows = gtk_window_list_toplevels();
        GtkWidget* dialog = nullptr;
        for (GList* item = windows; item != nullptr; item = item->next) {
          if (GTK_IS_DIALOG(item->data) && gtk_window_is_active(GTK_WINDOW(item->data)))
            dialog = GTK_WIDGET(item->data);
        }
        g_list_free(windows);
        if (dialog == nullptr || answering.step == nullptr) return G_SOURCE_CONTINUE;
        Seen seen{gtk_window_get_title(GTK_WINDOW(dialog)), "", "", {}};
        GList* children = gtk_container_get_children(GTK_CONTAINER(GTK_DIALOG(dialog)->vbox));
        for (GList* child = children; child != nullptr; child = child->next) {
          if (GTK_IS_LABEL(child->data)) seen.text = gtk_label_get_text(GTK_LABEL(child->data));
        }
        g_list_free(children);
        // The buttons as they are shown, from left to right.
        GList* buttons = gtk_container_get_children(GTK_CONTAINER(gtk_dialog_get_action_area(GTK_DIALOG(dialog))));
        std::map<int, std::string> by_place;
        for (GList* item = buttons; item != nullptr; item = item->next) {
          by_place[GTK_WIDGET(item->data)->allocation.x] = gtk_button_get_label(GTK_BUTTON(item->data));
        }
        g_list_free(buttons);
        for (auto const& [left, label] : by_place) seen.buttons.push_back(label);
        GtkWidget* focused = gtk_window_get_focus(GTK_WINDOW(dialog));
        if (focused != nullptr && GTK_IS_BUTTON(focused)) seen.focused = gtk_button_get_label(GTK_BUTTON(focused));
        answering.seen.push_back(seen);
        std::exchange(answering.step, nullptr)->answer(dialog);
        return G_SOURCE_CONTINUE;
      },
      &answerer);

  for (Step const& step : steps) {
    SCOPED_TRACE(step.what);
    answerer.step = &step;
    answerer.seen.clear();
    EXPECT_EQ(ends_the_loop(w, step.ending), step.ends);
    EXPECT_EQ(answerer.seen.size(), 1U) << "the box was not answered";
    if (answerer.seen.empty()) continue;
    Seen const& seen = answerer.seen[0];
    EXPECT_EQ(seen.caption, "Tabletten");
    EXPECT_EQ(seen.text, "Die Änderungen sind noch nicht gespeichert.");
    EXPECT_EQ(seen.buttons, (std::vector<std::string>{"Speichern", "Verwerfen", "Abbrechen"}));
    EXPECT_EQ(seen.focused, "Abbrechen");
    EXPECT_EQ(supply_file(), fixture("filled.ini"));
    EXPECT_EQ(w.row(1).Edit_Vorrat.text(), "99");
    EXPECT_TRUE(w.EditMode());
  }
  g_source_remove(watch);
  EXPECT_TRUE(messages.empty());
}

// A typed sum is taken in when the stock field is left, and by Speichern with the focus still in
// it; a text that is no sum, or a sum beyond 32 bits, stays as typed.
TEST_F(WindowTest, a_typed_sum_shows_its_value_on_leaving_the_field_and_is_saved_as_that_number) {
  write_supply_file(fixture("filled.ini"));
  auto& w = open();
  w.Button_Bearbeiten.click();
  struct Case {
    std::string typed, shown;
  };
  std::vector<Case> const cases = {
      {"29+50", "79"}, {"12 + 50 + 20", "82"}, {"-3+5", "2"},    {"+50", "+50"},
      {"12+", "12+"},  {"12++5", "12++5"},     {"12+x", "12+x"}, {"2147483647+1", "2147483647+1"},
  };
  for (auto const& [typed, shown_after] : cases) {
    w.row(1).Edit_Vorrat.set_focus();
    w.row(1).Edit_Vorrat.set_text(typed);
    w.row(1).Edit_M.set_focus();
    EXPECT_EQ(w.row(1).Edit_Vorrat.text(), shown_after) << typed;
  }
  ASSERT_TRUE(w.row(1).Edit_M.has_focus()) << "the field was never left; the test proves nothing";

  // Beyond 32 bits the input check refuses the sum as typed.
  w.Button_Bearbeiten.click();
  ASSERT_EQ(messages.size(), 1U);
  EXPECT_EQ(messages[0].text, "Kein gültiger Vorrat für Blutdruck 5 mg gewählt\r\n");
  EXPECT_EQ(w.row(1).Edit_Vorrat.text(), "2147483647+1");
  EXPECT_EQ(supply_file(), fixture("filled.ini"));

  // Speichern pressed while the field still holds the focus.
  w.row(1).Edit_Vorrat.set_focus();
  w.row(1).Edit_Vorrat.set_text("29 + 50");
  w.Button_Bearbeiten.click();
  ASSERT_TRUE(w.row(1).Edit_Vorrat.has_focus());
  EXPECT_EQ(messages.size(), 1U);
  expect_viewing(w);
  EXPECT_EQ(w.row(1).Edit_Vorrat.text(), "79");
  std::string const saved = supply_file();
  EXPECT_NE(saved.find("Vorrat1=79\n"), std::string::npos) << saved;
}

// A stock of 0 is saved; a word is not.
TEST_F(WindowTest, a_stock_of_zero_is_saved_and_a_word_refused) {
  write_supply_file(fixture("filled.ini"));
  auto& w = open();
  w.Button_Bearbeiten.click();
  w.row(1).Edit_Vorrat.set_text("null");
  w.Button_Bearbeiten.click();
  ASSERT_EQ(messages.size(), 1U);
  EXPECT_EQ(messages[0].text, "Kein gültiger Vorrat für Blutdruck 5 mg gewählt\r\n");
  expect_editing(w);
  w.row(1).Edit_Vorrat.set_text("0");
  w.Button_Bearbeiten.click();
  EXPECT_EQ(messages.size(), 1U);
  expect_viewing(w);
  std::string const saved = supply_file();
  EXPECT_NE(saved.find("Vorrat1=0\n"), std::string::npos) << saved;
  EXPECT_EQ(shown(w, 1).lamp, clRed);
}

// What a user meets on the way to a new pack: the context menu of a stock field and the box.
struct PackBoxSeen {
  bool offered = false;  // whether the menu offered "Packung hinzufügen …" to choose
  bool answered = false;
  std::string title, initial, preview_before, preview;
  std::string box_name, field_name, field_description;
};

GtkWidget* shown_menu() {
  GtkWidget* menu = nullptr;
  GList* windows = gtk_window_list_toplevels();
  for (GList* item = windows; item != nullptr; item = item->next) {
    GtkWidget* child = gtk_bin_get_child(GTK_BIN(item->data));
    if (child != nullptr && GTK_IS_MENU(child) && gtk_widget_get_mapped(child)) menu = child;
  }
  g_list_free(windows);
  return menu;
}

GtkWidget* menu_item_labelled(GtkWidget* menu, std::string const& label) {
  GtkWidget* found = nullptr;
  GList* items = gtk_container_get_children(GTK_CONTAINER(menu));
  for (GList* item = items; item != nullptr; item = item->next) {
    GtkWidget* child = GTK_IS_MENU_ITEM(item->data) ? gtk_bin_get_child(GTK_BIN(item->data)) : nullptr;
    if (child != nullptr && GTK_IS_LABEL(child) && label == gtk_label_get_text(GTK_LABEL(child))) {
      found = GTK_WIDGET(item->data);
    }
  }
  g_list_free(items);
  return found;
}

GtkWidget* shown_pack_box() {
  GtkWidget* box = nullptr;
  GList* windows = gtk_window_list_toplevels();
  for (GList* item = windows; item != nullptr; item = item->next) {
    auto* window = GTK_WIDGET(item->data);
    if (std::string_view(gtk_widget_get_name(window)) == "AmountBox" && gtk_widget_get_mapped(window)) box = window;
  }
  g_list_free(windows);
  return box;
}

// Answers the box once it has the focus, from inside its modal loop, as a user at the keyboard:
// types the amount (nothing types none, keeping the amount offered), then presses `answer`.
class PackBoxAnswerer {
 public:
  PackBoxAnswerer(std::string amount, guint answer) : amount_(std::move(amount)), answer_(answer) {
    source_ = g_timeout_add(20, &PackBoxAnswerer::step, this);
  }
  ~PackBoxAnswerer() {
    if (source_ != 0) g_source_remove(source_);
  }
  PackBoxAnswerer(PackBoxAnswerer const&) = delete;
  PackBoxAnswerer& operator=(PackBoxAnswerer const&) = delete;

  bool done() const { return stage_ == Stage::Done; }
  PackBoxSeen seen;

 private:
  enum class Stage { Waiting, Typed, Answered, Done };

  static gboolean step(gpointer self) {
    auto& answerer = *static_cast<PackBoxAnswerer*>(self);
    GtkWidget* box = shown_pack_box();
    // A box that never takes the focus would hold its loop, and the test, for good.
    if (box != nullptr && std::chrono::steady_clock::now() > answerer.deadline_) {
      answerer.gave_up_ = true;
      gtk_dialog_response(GTK_DIALOG(box), GTK_RESPONSE_CANCEL);
      return G_SOURCE_CONTINUE;
    }
    GtkWidget* field = box != nullptr ? find_widget(box, "AmountBox_amount") : nullptr;
    auto const field_text = [field] { return std::string(gtk_entry_get_text(GTK_ENTRY(field))); };
    auto const preview = [box] {
      return std::string(gtk_label_get_text(GTK_LABEL(find_widget(box, "AmountBox_preview"))));
    };
    switch (answerer.stage_) {
      case Stage::Waiting:
        if (box == nullptr || !gtk_window_is_active(GTK_WINDOW(box)) || !gtk_widget_has_focus(field)) break;
        answerer.seen.title = gtk_window_get_title(GTK_WINDOW(box));
        answerer.seen.initial = field_text();
        answerer.seen.preview_before = preview();
        for (char const digit : answerer.amount_) {
          gtk_test_widget_send_key(field, GDK_0 + static_cast<guint>(digit - '0'), static_cast<GdkModifierType>(0));
        }
        answerer.stage_ = Stage::Typed;
        break;
      case Stage::Typed:
        if (box == nullptr) {
          answerer.stage_ = Stage::Done;
          break;
        }
        if (!answerer.amount_.empty() && field_text() != answerer.amount_) break;
        answerer.seen.preview = preview();
        answerer.seen.box_name = atk_object_get_name(gtk_widget_get_accessible(box));
        answerer.seen.field_name = atk_object_get_name(gtk_widget_get_accessible(field));
        answerer.seen.field_description = atk_object_get_description(gtk_widget_get_accessible(field));
        gtk_test_widget_send_key(field, answerer.answer_, static_cast<GdkModifierType>(0));
        answerer.stage_ = Stage::Answered;
        break;
      case Stage::Answered:
        if (box != nullptr) break;
        answerer.seen.answered = !answerer.gave_up_;
        answerer.stage_ = Stage::Done;
        break;
      case Stage::Done: break;
    }
    if (answerer.stage_ != Stage::Done) return G_SOURCE_CONTINUE;
    answerer.source_ = 0;
    return G_SOURCE_REMOVE;
  }

  std::string amount_;
  guint answer_;
  Stage stage_ = Stage::Waiting;
  bool gave_up_ = false;
  std::chrono::steady_clock::time_point deadline_ = std::chrono::steady_clock::now() + 10s;
  guint source_ = 0;
};

// Adds a pack to row n's stock as a user does at the keyboard: the field takes the focus,
// `menu_key` opens its context menu, "p" (the item's mnemonic) chooses "Packung hinzufügen …",
// the amount is typed into the box and `answer` pressed. A greyed item is left with Escape.
PackBoxSeen add_pack(ui::TForm_Tabletten& w, int n, std::string const& amount, guint answer = GDK_Return,
                     guint menu_key = GDK_Menu, GdkModifierType modifiers = static_cast<GdkModifierType>(0)) {
  PackBoxSeen seen;
  GtkWidget* field = w.row(n).Edit_Vorrat.widget();
  w.row(n).Edit_Vorrat.set_focus();
  EXPECT_TRUE(gtk_test_widget_send_key(field, menu_key, modifiers));
  GtkWidget* menu = nullptr;
  EXPECT_TRUE(pump_until([&] { return (menu = shown_menu()) != nullptr; })) << "no context menu appeared";
  if (menu == nullptr) return seen;
  GtkWidget* item = menu_item_labelled(menu, "Packung hinzufügen …");
  EXPECT_NE(item, nullptr) << "the menu has no item \"Packung hinzufügen …\"";
  seen.offered = item != nullptr && gtk_widget_is_sensitive(item);
  if (!seen.offered) {
    gtk_test_widget_send_key(menu, GDK_Escape, static_cast<GdkModifierType>(0));
    EXPECT_TRUE(pump_until([] { return shown_menu() == nullptr; })) << "the menu stayed open";
    return seen;
  }
  PackBoxAnswerer answerer(amount, answer);
  EXPECT_TRUE(gtk_test_widget_send_key(menu, GDK_p, static_cast<GdkModifierType>(0)));
  EXPECT_TRUE(pump_until([&] { return answerer.done(); }, 15s)) << "the box never closed";
  EXPECT_TRUE(answerer.seen.answered) << "the box was not answered at the keyboard";
  answerer.seen.offered = true;
  return answerer.seen;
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
  EXPECT_NE(saved.find("Vorrat1=39\nMedikament2=Vitamin D\nEinnahme2=½ tgl.\nVorrat2=59\n"), std::string::npos)
      << saved;
  EXPECT_NE(saved.find("Vorrat3=14\n"), std::string::npos) << saved;
  EXPECT_TRUE(messages.empty());
}

// The box offers the amount last added to the same medication, wherever its row has moved.
TEST_F(WindowTest, the_amount_last_added_is_offered_again_for_the_same_medication_after_its_row_moved) {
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
TEST_F(WindowTest, a_pack_replaces_a_field_without_a_number_and_an_unnamed_row_offers_none) {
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

}  // namespace
