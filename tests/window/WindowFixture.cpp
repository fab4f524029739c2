#include "window/WindowFixture.h"

#include <algorithm>
#include <cstddef>
#include <string_view>

#include "support/Fixtures.h"
#include "widgets/Form.h"
#include "widgets/MessageBox.h"

namespace window_testing {

using namespace std::chrono_literals;

supply::DateTime date(int y, unsigned m, unsigned d) {
  return supply::to_date_time(std::chrono::year{y} / std::chrono::month{m} / std::chrono::day{d});
}

std::string fixture(std::string const& name) { return testing_support::read_fixture(name); }

// Removes a single slash: "a/b/" becomes "a/b", and "a/b" stays as it is.
std::string without_end(std::string folder) {
  if (folder.ends_with('/')) folder.pop_back();
  return folder;
}

std::ostream& operator<<(std::ostream& out, Message const& message) {
  return out << message.caption << ": " << message.text;
}

std::string without_mnemonic(std::string_view text) {
  std::string shown;
  bool marked = false;
  for (char const c : text) {
    if (c == '_' && !marked) {
      marked = true;
      continue;
    }
    marked = false;
    shown += c;
  }
  return shown;
}

std::size_t chosen_button(std::vector<std::string_view> const& buttons, Reply const& reply) {
  auto const found = std::find_if(buttons.begin(), buttons.end(), [&reply](std::string_view button) {
    return without_mnemonic(button) == reply.button;
  });
  if (found == buttons.end()) {
    ADD_FAILURE() << "no button \"" << reply.button << "\" offered";
    return buttons.size() - 1;
  }
  return static_cast<std::size_t>(found - buttons.begin());
}

void WindowTest::SetUp() {
  widgets::set_message_box_recorder([this](std::string_view caption, std::string_view text) {
    messages.push_back({std::string(caption), std::string(text)});
  });
  widgets::set_question_box_recorder(
      [this](std::string_view caption, std::string_view text, std::vector<std::string_view> const& buttons) {
        questions.push_back({std::string(caption), std::string(text)});
        question_buttons.clear();
        for (std::string_view const button : buttons) question_buttons.push_back(without_mnemonic(button));
        if (caption == ui::texts::kReminderCaption) return chosen_button(buttons, reminder_answer);
        if (caption == ui::texts::kLargeChangeCaption) return chosen_button(buttons, large_change_answer);
        return chosen_button(buttons, answer);
      });
  problems_before_ = testing_support::gtk_problem_count();
}

void WindowTest::TearDown() {
  other_.reset();
  form_.reset();
  // GTK's complaints about the teardown are counted once all of it has happened: the X server's
  // answers are in after a round trip, and the loop's own work is done once no timer is armed.
  gdk_display_sync(gdk_display_get_default());
  EXPECT_TRUE(testing_support::run_until_at_rest()) << "the teardown never came to rest";
  // The recorders stay until the windows are gone and the loop is at rest, so a box raised during
  // the teardown still reaches them. They capture this and must be out before the fixture is
  // destroyed.
  widgets::set_message_box_recorder({});
  widgets::set_question_box_recorder({});
  EXPECT_EQ(testing_support::gtk_problem_count(), problems_before_) << testing_support::last_gtk_problem();
}

ui::TForm_Tabletten& WindowTest::open(double scale, Wait wait) {
  // The clock reads today at each call, so a test can change the date while the window is open. On
  // a second call the new form is built before the old one is destroyed.
  form_ = std::make_unique<ui::TForm_Tabletten>(ui::Environment{[this] { return today; }, directory, scale});
  if (before_show) before_show(*form_);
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
    // On this path nothing asks for the activation or waits for it; the window is only made to
    // paint and to work off the events already pending.
    gdk_window_process_all_updates();
    while (g_main_context_pending(nullptr)) g_main_context_iteration(nullptr, FALSE);
  }
  return *form_;
}

namespace {

// Asks for `window`'s activation until it is active: a window manager busy with the last switch
// may drop a request, and a user would click again. Whether it became active.
bool activate_until_active(GtkWindow* window) {
  // At most three requests, each given up to 2 seconds; a window that is already active gets none.
  for (int attempt = 0; attempt < 3 && gtk_window_is_active(window) == FALSE; ++attempt) {
    testing_support::activate(window);
    pump_until([window] { return gtk_window_is_active(window) != FALSE; }, 2s);
  }
  return gtk_window_is_active(window) != FALSE;
}

}  // namespace

void WindowTest::switch_away_and_back() {
  switch_away();
  switch_back();
}

void WindowTest::switch_away() {
  show_other_window();
  EXPECT_TRUE(activate_until_active(GTK_WINDOW(other_.get())));
  // The form must have lost the activation, or coming back to it would not be a new one.
  EXPECT_FALSE(gtk_window_is_active(form_->Form.window()));
}

void WindowTest::show_other_window() {
  // The second window is kept until switch_back, so showing it and then switching away uses the
  // same one.
  if (other_) return;
  other_.reset(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  gtk_window_set_title(GTK_WINDOW(other_.get()), "Ein anderes Fenster");
  // Showing the window does not ask for the focus, so a test can put it on the screen without
  // leaving the form.
  gtk_window_set_focus_on_map(GTK_WINDOW(other_.get()), FALSE);
  gtk_widget_show(other_.get());
  EXPECT_TRUE(pump_until([this] { return gdk_window_is_viewable(gtk_widget_get_window(other_.get())) != FALSE; }));
}

void WindowTest::switch_back() {
  // The result can be ignored, as settle on the next line reports a form that did not become
  // active.
  activate_until_active(form_->Form.window());
  EXPECT_TRUE(testing_support::settle(form_->Form.window())) << "the window did not become active again";
  // Goes only after the form is active again; closing an active window could by itself make the
  // window manager pass the focus on.
  other_.reset();
}

std::ostream& operator<<(std::ostream& out, ShownRow const& row) {
  // std::hex stays set on a stream, so std::dec puts it back for whatever is printed next.
  return out << '{' << row.name << '|' << row.dose << '|' << row.stock << '|' << row.days << '|' << row.date << '|'
             << std::hex << row.lamp << std::dec << '}';
}

ShownRow shown(ui::TForm_Tabletten& w, int n) {
  auto& row = w.row(n);
  return {row.Edit_M.text(),        row.ListBox_M.selected_text(), row.Edit_Vorrat.text(),
          row.Label_Tage.caption(), row.Label_Datum.caption(),     row.Shape.brush_color()};
}

std::vector<ShownRow> rows_shown(ui::TForm_Tabletten& w) {
  std::vector<ShownRow> rows;
  for (int n = 1; n <= 10; ++n) rows.push_back(shown(w, n));
  return rows;
}

// What a row without a medicine shows: the dose list's prompt, and question marks for days and
// date.
ShownRow const& empty_row() {
  static ShownRow const empty{"", "wählen", "", "???", "???", clDefault};
  return empty;
}

// Each date lies the shown number of days after 14.12.2026: 29 days lead to 12.01.2027, 7 days to
// 21.12.2026. The days do not always follow from the stock as shown: 9 at ½ a day would give 18,
// but the row shows 17.
std::vector<ShownRow> const& filled_rows() {
  static std::vector<ShownRow> const rows = {{"Blutdruck 5 mg", "1 tgl.", "29", "29", "12.01.2027", clYellow},
                                             {"Vitamin D", "½ tgl.", "9", "17", "31.12.2026", clYellow},
                                             {"Schmerzmittel", "2 tgl.", "14", "7", "21.12.2026", clRed},
                                             empty_row(),
                                             {"Magnesium", "¼ tgl.", "7", "27", "10.01.2027", clYellow},
                                             {"Schilddrüse 50 µg", "1 tgl.", "87", "87", "11.03.2027", clGreen},
                                             empty_row(),
                                             empty_row(),
                                             empty_row(),
                                             empty_row()};
  return rows;
}

// Rows count from 1. For 0 the index wraps round to a huge number, and at() throws for it as it
// does for 11.
ShownRow const& filled_row(int n) { return filled_rows().at(static_cast<std::size_t>(n - 1)); }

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

// The counterpart of expect_viewing, except that the message's wording and the panel's colour are
// left unchecked.
void expect_editing(ui::TForm_Tabletten& w) {
  EXPECT_TRUE(w.EditMode());
  EXPECT_EQ(w.Button_Bearbeiten.caption(), "Speichern");
  EXPECT_EQ(w.Label_Mitteilung.font_color(), clGreen);
  for (int n = 1; n <= 10; ++n) {
    EXPECT_FALSE(w.row(n).Edit_M.read_only()) << n;
    EXPECT_FALSE(w.row(n).Edit_Vorrat.read_only()) << n;
  }
}

}  // namespace window_testing
