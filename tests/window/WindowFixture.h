#pragma once

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "GuiSupport.h"
#include "supply/DateTime.h"
#include "support/FileBytes.h"
#include "support/Sandbox.h"
#include "support/ScopedEnvironment.h"
#include "support/SmallFileSystem.h"
#include "ui/Tabletten_1.h"
#include "ui/WindowTexts.h"
#include "widgets/Color.h"

namespace window_testing {

// The colours the window shows, named once for every window test.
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
using widgets::Color;
using Field = storage::RowField;

supply::DateTime date(int y, unsigned m, unsigned d);

std::string fixture(std::string const& name);

// A folder as a message names it: without its trailing "/".
std::string without_end(std::string folder);

// The window's questions are answered by meaning: the recorder picks the button that the
// window's own table gives for the answer.
using enum ui::texts::UnsavedAnswer;
using enum ui::texts::ChangeAnswer;
using enum ui::texts::ReminderAnswer;
using enum ui::texts::LargeChangeAnswer;
using enum ui::texts::TakeBackInputAnswer;
// A button's text as shown, without the "_" that marks its mnemonic ("__" shows one "_").
std::string without_mnemonic(std::string_view text);
struct Reply {
  Reply(ui::texts::UnsavedAnswer answer) : button(shown(ui::texts::kUnsavedQuestion, answer)) {}              // NOLINT
  Reply(ui::texts::ChangeAnswer answer) : button(shown(ui::texts::kChangeQuestion, answer)) {}                // NOLINT
  Reply(ui::texts::ReminderAnswer answer) : button(shown(ui::texts::kReminderQuestion, answer)) {}            // NOLINT
  Reply(ui::texts::LargeChangeAnswer answer) : button(shown(ui::texts::kLargeChangeQuestion, answer)) {}      // NOLINT
  Reply(ui::texts::TakeBackInputAnswer answer) : button(shown(ui::texts::kTakeBackInputQuestion, answer)) {}  // NOLINT
  template <typename Answer, std::size_t Count>
  static std::string shown(ui::texts::Question<Answer, Count> const& question, Answer answer) {
    return without_mnemonic(button_text(question, answer));
  }
  std::string button;  // as shown
};
// The position of the button that gives `reply` among those a question offers; a question that
// offers none fails the test and is cancelled with its last button.
std::size_t chosen_button(std::vector<std::string_view> const& buttons, Reply const& reply);

struct Message {
  std::string caption, text;
  bool operator==(Message const&) const = default;
};

std::ostream& operator<<(std::ostream& out, Message const& message);

// The window on a day of the test's choosing, in a program folder of its own, with the message
// and question boxes recorded instead of shown.
class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Shows the window and waits until the window system has activated it, or only until it is
  // laid out (a window twice the size may not fit a small screen to be activated).
  enum class Wait { Activated, LaidOut };
  ui::TForm_Tabletten& open(double scale = 1.0, Wait wait = Wait::Activated);
  // Runs on the new window before `open` shows it.
  std::function<void(ui::TForm_Tabletten&)> before_show;

  // Activates another window and then ours again, as a user switching windows does.
  void switch_away_and_back();
  // Done once the other window is active: our window may drop its activity for a moment
  // without any switch, when a window manager takes the focus over from the pointer.
  void switch_away();
  // Another window on the screen, not yet active.
  void show_other_window();
  void switch_back();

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
  // So are the user's autostart entry and the system's.
  testing_support::ScopedEnvironment config_home_variable{"XDG_CONFIG_HOME", home_box.path("einstellungen").c_str()};
  testing_support::ScopedEnvironment config_dirs_variable{"XDG_CONFIG_DIRS", home_box.path("system").c_str()};
  supply::DateTime today = date(2026, 12, 14) + 10.0 / 24.0;
  std::vector<Message> messages;
  // The question whether to overwrite a file changed since it was read, and the answer given.
  using Answer = ui::texts::ChangeAnswer;
  std::vector<Message> questions;
  std::vector<std::string> question_buttons;  // as shown, without their mnemonics' marks
  Answer answer = Cancel;
  // The answer to the question whether to remind at login, which is told by its caption.
  ui::texts::ReminderAnswer reminder_answer = No;
  // The answer to the question before a save that changes stocks largely, told by its caption:
  // the save goes ahead unless a test says otherwise.
  ui::texts::LargeChangeAnswer large_change_answer = SaveAsEntered;

 private:
  struct WindowDestroyer {
    void operator()(GtkWidget* window) const { gtk_widget_destroy(window); }
  };
  std::unique_ptr<ui::TForm_Tabletten> form_;
  std::unique_ptr<GtkWidget, WindowDestroyer> other_;
  int problems_before_ = 0;
};

// What a row shows: its four texts and the colour of its lamp.
struct ShownRow {
  std::string name, dose, stock, days, date;
  Color lamp;
  bool operator==(ShownRow const&) const = default;
};

std::ostream& operator<<(std::ostream& out, ShownRow const& row);

ShownRow shown(ui::TForm_Tabletten& w, int n);
// All ten rows, from the top.
std::vector<ShownRow> rows_shown(ui::TForm_Tabletten& w);
// The ten rows the window shows for filled.ini on 14.12.2026, thirteen days after its save date:
// the same figures as the terminal's table in filled.liste.txt.
std::vector<ShownRow> const& filled_rows();
ShownRow const& filled_row(int n);
ShownRow const& empty_row();

void expect_viewing(ui::TForm_Tabletten& w);
void expect_editing(ui::TForm_Tabletten& w);

}  // namespace window_testing
