#include <gtk/gtk.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "cli/PlanList.h"
#include "cli/SupplyList.h"
#include "handles/GLibPtr.h"
#include "program/Autostart.h"
#include "program/OpenedSupply.h"
#include "program/ProgramLocation.h"
#include "supply/Planning.h"
#include "supply/RowFigures.h"
#include "support/ChildProcess.h"
#include "support/LeadTimeCases.h"
#include "widgets/MessageBox.h"
#include "widgets/PrintJob.h"
#include "window/UserActions.h"
#include "window/WindowFixture.h"

namespace window_testing {
namespace {

using namespace std::chrono_literals;

// The planning dialog that "Planen …" opens, and what it changes in the window.
class PlanningTest : public WindowTest {
 protected:
  // The reminder's entries lie in the sandbox: the user's, and a system-wide folder without any.
  std::string config_home = home_box.path("konfig");
  testing_support::ScopedEnvironment config_home_variable{"XDG_CONFIG_HOME", config_home.c_str()};
  std::string system_config = home_box.path("system");
  testing_support::ScopedEnvironment config_dirs_variable{"XDG_CONFIG_DIRS", system_config.c_str()};
  std::string user_entry = config_home + "/autostart/" + std::string(program::kAutostartEntryName);

  void TearDown() override {
    widgets::set_print_export({});
    WindowTest::TearDown();
  }
};

using InPlanBox = InDialog;

bool use_plan_box(std::function<void()> const& open_it, InPlanBox in_box) {
  return use_dialog("PlanBox", open_it, std::move(in_box));
}

bool use_plan_box(ui::TForm_Tabletten& w, InPlanBox in_box) {
  return use_plan_box([&w] { w.Button_Planen.click(); }, std::move(in_box));
}

std::string cell(GtkWidget* dialog, int row, int column) {
  GtkWidget* label = find_widget(dialog, "PlanBox_table_" + std::to_string(row) + "_" + std::to_string(column));
  return label != nullptr ? gtk_label_get_text(GTK_LABEL(label)) : "<none>";
}

// One row of the dialog's table as a user reads it.
struct TableRow {
  std::string name, dose, stock, run_out, lead, order_by, lasts, missing;
  bool operator==(TableRow const&) const = default;
};

std::ostream& operator<<(std::ostream& out, TableRow const& row) {
  return out << row.name << " | " << row.dose << " | " << row.stock << " | " << row.run_out << " | " << row.lead
             << " | " << row.order_by << " | " << row.lasts << " | " << row.missing;
}

TableRow table_row(GtkWidget* dialog, int r) {
  return {cell(dialog, r, 0),
          cell(dialog, r, 1),
          cell(dialog, r, 2),
          cell(dialog, r, 3),
          field_text(dialog, "PlanBox_Vorlauf" + std::to_string(r)),
          cell(dialog, r, 5),
          cell(dialog, r, 6),
          cell(dialog, r, 7)};
}

// The rows of planning.ini on 14.12.2026 in file order as the dialog shows them for each day a test
// chooses: the stock today, the day it runs out, the lead time, the day to order by, whether it
// lasts and the tablets missing. Row 6 has a dose but no stock that is a number and shows no date,
// as the window does; row 7 has a stock but no dose, which it says; only planned rows answer the day.
std::map<std::string, std::vector<TableRow>> const& planning_rows() {
  static std::map<std::string, std::vector<TableRow>> const rows = {
      {"11.01.2027",
       {
           {"Ramipril 5 mg", "1 tgl.", "29", "12.01.2027", "3", "09.01.2027", "ja", "0"},
           {"Vitamin D", "½ tgl.", "9", "31.12.2026", "14", "17.12.2026", "nein", "6"},
           {"Schmerzmittel", "2 tgl.", "14", "21.12.2026", "7", "14.12.2026", "nein", "41"},
           {"Magnesium", "¼ tgl.", "7", "10.01.2027", "0", "10.01.2027", "nein", "1"},
           {"Eisen", "3 tgl.", "81", "10.01.2027", "365", "10.01.2026", "nein", "2"},
           {"Kalium", "1 tgl.", "zwanzig", "???", "10", "", "", ""},
           {"Johanniskraut", "wählen", "30", "keine Einnahme gewählt", "7", "", "", ""},
       }},
      {"08.01.2027",
       {
           {"Ramipril 5 mg", "1 tgl.", "29", "12.01.2027", "3", "09.01.2027", "ja", "0"},
           {"Vitamin D", "½ tgl.", "9", "31.12.2026", "14", "17.12.2026", "nein", "4"},
           {"Schmerzmittel", "2 tgl.", "14", "21.12.2026", "7", "14.12.2026", "nein", "36"},
           {"Magnesium", "¼ tgl.", "7", "10.01.2027", "0", "10.01.2027", "ja", "0"},
           {"Eisen", "3 tgl.", "81", "10.01.2027", "365", "10.01.2026", "ja", "0"},
           {"Kalium", "1 tgl.", "zwanzig", "???", "10", "", "", ""},
           {"Johanniskraut", "wählen", "30", "keine Einnahme gewählt", "7", "", "", ""},
       }},
      {"20.02.2027",
       {
           {"Ramipril 5 mg", "1 tgl.", "29", "12.01.2027", "3", "09.01.2027", "nein", "39"},
           {"Vitamin D", "½ tgl.", "9", "31.12.2026", "14", "17.12.2026", "nein", "26"},
           {"Schmerzmittel", "2 tgl.", "14", "21.12.2026", "7", "14.12.2026", "nein", "121"},
           {"Magnesium", "¼ tgl.", "7", "10.01.2027", "0", "10.01.2027", "nein", "11"},
           {"Eisen", "3 tgl.", "81", "10.01.2027", "365", "10.01.2026", "nein", "122"},
           {"Kalium", "1 tgl.", "zwanzig", "???", "10", "", "", ""},
           {"Johanniskraut", "wählen", "30", "keine Einnahme gewählt", "7", "", "", ""},
       }},
      {"12.01.2027",
       {
           {"Ramipril 5 mg", "1 tgl.", "29", "12.01.2027", "3", "09.01.2027", "ja", "0"},
           {"Vitamin D", "½ tgl.", "9", "31.12.2026", "14", "17.12.2026", "nein", "6"},
           {"Schmerzmittel", "2 tgl.", "14", "21.12.2026", "7", "14.12.2026", "nein", "44"},
           {"Magnesium", "¼ tgl.", "7", "10.01.2027", "0", "10.01.2027", "nein", "1"},
           {"Eisen", "3 tgl.", "81", "10.01.2027", "365", "10.01.2026", "nein", "5"},
           {"Kalium", "1 tgl.", "zwanzig", "???", "10", "", "", ""},
           {"Johanniskraut", "wählen", "30", "keine Einnahme gewählt", "7", "", "", ""},
       }},
      {"01.12.2026",
       {
           {"Ramipril 5 mg", "1 tgl.", "29", "12.01.2027", "3", "09.01.2027", "ja", "0"},
           {"Vitamin D", "½ tgl.", "9", "31.12.2026", "14", "17.12.2026", "ja", "0"},
           {"Schmerzmittel", "2 tgl.", "14", "21.12.2026", "7", "14.12.2026", "ja", "0"},
           {"Magnesium", "¼ tgl.", "7", "10.01.2027", "0", "10.01.2027", "ja", "0"},
           {"Eisen", "3 tgl.", "81", "10.01.2027", "365", "10.01.2026", "ja", "0"},
           {"Kalium", "1 tgl.", "zwanzig", "???", "10", "", "", ""},
           {"Johanniskraut", "wählen", "30", "keine Einnahme gewählt", "7", "", "", ""},
       }},
  };
  return rows;
}

TEST_F(PlanningTest, the_dialog_shows_the_plan_of_every_named_row_for_the_day_chosen) {
  write_supply_file(fixture("planning.ini"));
  auto& w = open();
  struct Case {
    char const* how;
    std::function<void(GtkWidget*)> choose;  // empty: the day the dialog starts with
    std::string shown;                       // the date field's text
    std::string day;                         // the day it stands for
  };
  std::vector<Case> const cases = {
      {"default: four weeks on", {}, "11.01.2027", "11.01.2027"},
      {"typed", [](GtkWidget* dialog) { type_into(dialog, "PlanBox_until_text", "8.1.2027"); }, "8.1.2027",
       "08.01.2027"},
      {"calendar",
       [](GtkWidget* dialog) {
         GtkCalendar* calendar = GTK_CALENDAR(find_widget(dialog, "PlanBox_until_calendar"));
         gtk_calendar_select_month(calendar, 1, 2027);  // February
         gtk_calendar_select_day(calendar, 20);
       },
       "20.02.2027", "20.02.2027"},
      {"the boundary of row 1", [](GtkWidget* dialog) { type_into(dialog, "PlanBox_until_text", "12.01.2027"); },
       "12.01.2027", "12.01.2027"},
      {"a day before today", [](GtkWidget* dialog) { type_into(dialog, "PlanBox_until_text", "01.12.2026"); },
       "01.12.2026", "01.12.2026"},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.how);
    std::vector<TableRow> const& rows = planning_rows().at(c.day);
    EXPECT_TRUE(use_plan_box(w, [&](GtkWidget* dialog) {
      if (c.choose) c.choose(dialog);
      EXPECT_EQ(field_text(dialog, "PlanBox_until_text"), c.shown);
      EXPECT_EQ(cell(dialog, static_cast<int>(rows.size()) + 1, 0), "<none>") << "only named rows";
      for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(table_row(dialog, static_cast<int>(i) + 1), rows[i]) << "row " << i + 1;
      }
    }));
  }
  EXPECT_TRUE(messages.empty());
  expect_viewing(w);
}

// The terminal's "Reicht es bis …?" says, row for row, what the dialog says for the same file and
// day: name, dose, stock, the last day and the tablets missing.
TEST_F(PlanningTest, the_dialog_and_bis_on_the_terminal_agree_on_every_row) {
  write_supply_file(fixture("planning.ini"));
  auto& w = open();
  // A table line's columns stand two blanks or more apart; a name holds single blanks.
  auto const columns = [](std::string const& line) {
    std::vector<std::string> found;
    std::size_t start = 0;
    while (start < line.size()) {
      std::size_t const gap = line.find("  ", start);
      found.push_back(line.substr(start, gap - start));
      if (gap == std::string::npos) break;
      start = line.find_first_not_of(' ', gap);
    }
    return found;
  };
  for (std::string const day : {"11.01.2027", "12.01.2027", "31.03.2027"}) {
    SCOPED_TRACE(day);
    program::OpenedSupply const opened = program::open_supply(box.path("Tabletten.ini"), today);
    std::istringstream terminal(cli::plan_list_text(opened, *supply::parse_date(day)));
    std::vector<std::vector<std::string>> table;
    for (std::string line; std::getline(terminal, line);) {
      if (line.starts_with("Medikament") || (!table.empty() && !line.empty())) table.push_back(columns(line));
      if (!table.empty() && line.empty()) break;
    }
    ASSERT_EQ(table.size(), 8U) << "the heading and one line for each of the seven named rows";
    EXPECT_TRUE(use_plan_box(w, [&](GtkWidget* dialog) {
      type_into(dialog, "PlanBox_until_text", day);
      for (std::size_t i = 1; i < table.size(); ++i) {
        std::vector<std::string> const& line = table[i];
        ASSERT_EQ(line.size(), 5U) << "row " << i;
        int const r = static_cast<int>(i);
        std::vector<std::string> const shown = {cell(dialog, r, 0), cell(dialog, r, 1), cell(dialog, r, 2),
                                                cell(dialog, r, 3)};
        EXPECT_EQ(shown, std::vector<std::string>(line.begin(), line.begin() + 4)) << "row " << i;
        // A row without a plan has no figure to miss: the terminal says "???", the dialog nothing.
        EXPECT_EQ(cell(dialog, r, 7), line[4] == supply::kNoFigure ? "" : line[4]) << "row " << i;
      }
    }));
  }
  expect_viewing(w);
}

// The first line of a terminal table that starts with "Medikament", cut at its gaps of two
// spaces or more.
std::vector<std::string> terminal_heads(std::string const& text) {
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (!line.starts_with("Medikament")) continue;
    std::vector<std::string> heads;
    std::size_t start = 0;
    while (start < line.size()) {
      std::size_t const gap = line.find("  ", start);
      heads.push_back(line.substr(start, gap - start));
      if (gap == std::string::npos) break;
      start = line.find_first_not_of(' ', gap);
    }
    return heads;
  }
  return {};
}

// A column carries one head, spelt alike in the dialog and on the terminal.
TEST_F(PlanningTest, the_dialog_and_the_terminal_give_a_column_one_head) {
  write_supply_file(fixture("planning.ini"));
  auto& w = open();
  std::vector<std::string> dialog_heads;
  EXPECT_TRUE(use_plan_box(w, [&](GtkWidget* dialog) {
    for (int column = 0; column < 8; ++column) dialog_heads.push_back(cell(dialog, 0, column));
  }));
  EXPECT_EQ(dialog_heads, (std::vector<std::string>{"Medikament", "Einnahme", "Vorrat heute", "Reicht bis",
                                                    "Vorlauf (Tage)", "Bestellen bis", "Reicht es?", "Fehlen"}));
  program::OpenedSupply const opened = program::open_supply(box.path("Tabletten.ini"), today);
  EXPECT_EQ(terminal_heads(cli::supply_list_text(opened)),
            (std::vector<std::string>{"Medikament", "Einnahme", "Vorrat", "Tage", "Datum", "Ampel", "Bestellen bis"}));
  EXPECT_EQ(terminal_heads(cli::plan_list_text(opened, date(2027, 1, 8))),
            (std::vector<std::string>{"Medikament", "Einnahme", "Vorrat", "Reicht bis", "Fehlen"}));
}

TEST_F(PlanningTest, a_typed_text_that_is_no_day_is_told_in_the_dialog_and_answers_nothing) {
  write_supply_file(fixture("planning.ini"));
  auto& w = open();
  for (std::string const typed : {"31.02.2027", "morgen", ""}) {
    SCOPED_TRACE(typed);
    EXPECT_TRUE(use_plan_box(w, [&](GtkWidget* dialog) {
      GtkWidget* note = find_widget(dialog, "PlanBox_until_note");
      ASSERT_NE(note, nullptr);
      EXPECT_FALSE(gtk_widget_get_visible(note));
      type_into(dialog, "PlanBox_until_text", typed);
      EXPECT_TRUE(gtk_widget_get_visible(note));
      EXPECT_NE(std::string(gtk_label_get_text(GTK_LABEL(note))).find("„" + typed + "“"), std::string::npos);
      EXPECT_EQ(cell(dialog, 1, 6), "");
      EXPECT_EQ(cell(dialog, 1, 7), "");
      EXPECT_EQ(cell(dialog, 1, 3), "12.01.2027") << "the rest of the plan stays";
      type_into(dialog, "PlanBox_until_text", "08.01.2027");
      EXPECT_FALSE(gtk_widget_get_visible(note));
      EXPECT_EQ(cell(dialog, 1, 7), "0");
      EXPECT_EQ(cell(dialog, 2, 7), "4");
    }));
  }
  EXPECT_TRUE(messages.empty()) << "told in the dialog, without a box";
}

// A lead time changed in the dialog is input: the window edits, the order-by date follows at
// once, Speichern writes it, it moves with its row, and OK asks before it is lost.
TEST_F(PlanningTest, a_changed_lead_time_is_input_that_is_saved_moves_with_its_row_and_is_asked_about) {
  write_supply_file(fixture("filled.ini"));  // a file without lead times, whose input passes the check
  auto& w = open();
  EXPECT_TRUE(use_plan_box(w, [&](GtkWidget* dialog) {
    // Row 1 runs out on 12.01.2027: ordered seven days ahead by default, ten once typed.
    EXPECT_EQ(cell(dialog, 1, 5), "05.01.2027");
    type_into(dialog, "PlanBox_Vorlauf1", "10");
    EXPECT_EQ(cell(dialog, 1, 5), "02.01.2027");
  }));
  expect_editing(w);
  EXPECT_EQ(supply_file(), fixture("filled.ini")) << "nothing saved yet";

  // OK asks; "Abbrechen" keeps the window and the input.
  std::vector<std::string> asked;
  widgets::set_question_box_recorder(
      [&](std::string_view /*caption*/, std::string_view text, std::vector<std::string_view> const& buttons) {
        asked.emplace_back(text);
        return chosen_button(buttons, KeepEditing);
      });
  EXPECT_FALSE(ends_the_loop(w, Ending::Ok));
  EXPECT_EQ(asked, std::vector<std::string>{"Die Änderungen sind noch nicht gespeichert."});

  // Row 1 moves down: its lead time goes with it, and Vitamin D's comes up.
  w.row(1).Edit_M.set_focus();
  w.Button_runterClick();
  ASSERT_EQ(w.row(2).Edit_M.text(), "Blutdruck 5 mg");
  w.Button_Bearbeiten.click();  // Speichern
  EXPECT_TRUE(messages.empty()) << messages.front();
  expect_viewing(w);
  std::string const saved = supply_file();
  EXPECT_NE(saved.find("Medikament2=Blutdruck 5 mg\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("Vorlauf2=10\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("Vorlauf1=7\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("Vorlauf3=7\n"), std::string::npos) << "every named row is written with its lead time";

  // Saved, the window ends without asking, and the dialog reads the lead time where it went.
  EXPECT_TRUE(use_plan_box(w, [&](GtkWidget* dialog) {
    EXPECT_EQ(field_text(dialog, "PlanBox_Vorlauf2"), "10");
    EXPECT_EQ(field_text(dialog, "PlanBox_Vorlauf1"), "7");
  }));
  asked.clear();
  EXPECT_TRUE(ends_the_loop(w, Ending::Ok));
  EXPECT_TRUE(asked.empty());
}

// Closing the dialog without a change leaves the window viewing; a text that is no lead time
// stays as typed, and the input check refuses it at Speichern.
TEST_F(PlanningTest, an_unchanged_dialog_leaves_the_window_viewing_and_a_bad_lead_time_is_refused_by_the_check) {
  write_supply_file(fixture("planning.ini"));
  auto& w = open();
  EXPECT_TRUE(use_plan_box(w, [](GtkWidget* dialog) { EXPECT_EQ(field_text(dialog, "PlanBox_Vorlauf1"), "3"); }));
  expect_viewing(w);
  EXPECT_TRUE(use_plan_box(w, [](GtkWidget* dialog) {
    type_into(dialog, "PlanBox_Vorlauf2", "400");
    // Leaving the field lets GTK read it: the text stays as typed.
    gtk_widget_grab_focus(find_widget(dialog, "PlanBox_until_text"));
    EXPECT_EQ(field_text(dialog, "PlanBox_Vorlauf2"), "400");
    EXPECT_EQ(cell(dialog, 2, 5), supply::kNoFigure);
  }));
  expect_editing(w);
  w.Button_Bearbeiten.click();
  expect_editing(w);
  ASSERT_EQ(messages.size(), 1U);
  EXPECT_EQ(messages[0].caption, "Fehler");
  EXPECT_NE(messages[0].text.find("Vitamin D"), std::string::npos) << messages[0];
  EXPECT_EQ(supply_file(), fixture("planning.ini"));
  EXPECT_TRUE(w.Button_Planen.has_focus()) << "the check points at where the lead time is entered";
}

// A lead time typed in the dialog: the field shows the days a text stands for, and keeps one that
// stands for none as typed; the order-by date follows the days, and Speichern writes those days or the check refuses a
// text that is none.
struct TypedLead {
  std::string typed;
  std::string left;      // the field's text once left
  std::string order_by;  // row 1's, in the dialog
  std::string written;   // the file's line once saved; empty: the check refuses the save
  // the field's text when the dialog opens again: the days the window kept, or none
  std::string shown_next;
};

std::ostream& operator<<(std::ostream& out, TypedLead const& lead) { return out << "„" << lead.typed << "“"; }

class TypedLeadTest : public PlanningTest, public testing::WithParamInterface<TypedLead> {};

TEST_P(TypedLeadTest, is_planned_by_the_days_it_stands_for_and_saved_as_them) {
  TypedLead const& lead = GetParam();
  std::string const file =
      "LetztesDatum=14.12.2026\nMedikament1=Ramipril 5 mg\nEinnahme1=1 tgl.\nVorrat1=29\nVorlauf1=3\n";
  write_supply_file(file);
  auto& w = open();
  EXPECT_TRUE(use_plan_box(w, [&](GtkWidget* dialog) {
    ASSERT_EQ(cell(dialog, 1, 5), "09.01.2027") << "Vorlauf1=3 in the file";
    type_into(dialog, "PlanBox_Vorlauf1", lead.typed);
    gtk_widget_grab_focus(find_widget(dialog, "PlanBox_until_text"));
    EXPECT_EQ(field_text(dialog, "PlanBox_Vorlauf1"), lead.left);
    EXPECT_EQ(cell(dialog, 1, 3), "12.01.2027") << "the run-out date stays";
    EXPECT_EQ(cell(dialog, 1, 5), lead.order_by);
  }));
  expect_editing(w);
  w.Button_Bearbeiten.click();
  if (lead.written.empty()) {
    expect_editing(w);
    ASSERT_EQ(messages.size(), 1U);
    EXPECT_EQ(messages[0].text, "Keine gültige Vorlaufzeit für Ramipril 5 mg gewählt: erlaubt sind 0 bis 365 Tage\r\n");
    EXPECT_EQ(supply_file(), file);
  } else {
    expect_viewing(w);
    EXPECT_TRUE(messages.empty()) << messages.front();
    EXPECT_NE(supply_file().find("Vorrat1=29\n" + lead.written + "\n"), std::string::npos) << supply_file();
  }
  EXPECT_TRUE(
      use_plan_box(w, [&](GtkWidget* dialog) { EXPECT_EQ(field_text(dialog, "PlanBox_Vorlauf1"), lead.shown_next); }));
}

INSTANTIATE_TEST_SUITE_P(Typed, TypedLeadTest,
                         testing::Values(TypedLead{"007", "7", "05.01.2027", "Vorlauf1=7", "7"},
                                         TypedLead{"", "", std::string(supply::kNoFigure), "", ""},
                                         TypedLead{"400", "400", std::string(supply::kNoFigure), "", ""}));

// The arrow key over a lead time's field, pressed and let go: a spin button steps the further
// the longer its key is held.
void step_up(GtkWidget* dialog) {
  press_key(dialog, GDK_Up);
  GdkEvent* release = gdk_event_new(GDK_KEY_RELEASE);
  release->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(dialog)));
  release->key.send_event = TRUE;
  release->key.time = GDK_CURRENT_TIME;
  release->key.keyval = GDK_Up;
  gtk_main_do_event(release);
  gdk_event_free(release);
}

// The field reads a typed text as the supply file and --erinnern=TAGE do: the arrow key steps
// from the days a text stands for, and past a text that stands for none from the last days the
// field held.
TEST_F(PlanningTest, the_lead_time_field_steps_from_the_days_its_text_stands_for) {
  write_supply_file(fixture("planning.ini"));
  auto& w = open();
  EXPECT_TRUE(use_plan_box(w, [](GtkWidget* dialog) {
    for (auto const& [text, days] : testing_support::lead_time_cases()) {
      // A number to step from that no case stands for.
      type_into(dialog, "PlanBox_Vorlauf1", "100");
      step_up(dialog);
      ASSERT_EQ(field_text(dialog, "PlanBox_Vorlauf1"), "101");
      type_into(dialog, "PlanBox_Vorlauf1", text);
      step_up(dialog);
      std::string const stepped = days ? std::to_string(std::min(*days + 1, supply::kMostLeadDays)) : "102";
      EXPECT_EQ(field_text(dialog, "PlanBox_Vorlauf1"), stepped) << "„" << text << "“";
    }
  }));
}

TEST_F(PlanningTest, the_check_box_writes_and_removes_the_autostart_entry_and_tells_a_failure) {
  write_supply_file(fixture("planning.ini"));
  auto& w = open();
  auto const check_box = [](GtkWidget* dialog) { return GTK_TOGGLE_BUTTON(find_widget(dialog, "PlanBox_reminder")); };
  EXPECT_TRUE(use_plan_box(w, [&](GtkWidget* dialog) {
    ASSERT_NE(check_box(dialog), nullptr);
    EXPECT_FALSE(gtk_toggle_button_get_active(check_box(dialog)));
    gtk_button_clicked(GTK_BUTTON(check_box(dialog)));
    EXPECT_TRUE(gtk_toggle_button_get_active(check_box(dialog)));
  }));
  std::string const entry = read_file(user_entry);
  EXPECT_NE(entry.find("--erinnern"), std::string::npos) << entry;
  EXPECT_TRUE(program::reminder_at_login());

  EXPECT_TRUE(use_plan_box(w, [&](GtkWidget* dialog) {
    EXPECT_TRUE(gtk_toggle_button_get_active(check_box(dialog))) << "the box shows the entry's state";
    gtk_button_clicked(GTK_BUTTON(check_box(dialog)));
  }));
  EXPECT_EQ(read_file(user_entry), "<missing>");
  EXPECT_FALSE(program::reminder_at_login());
  EXPECT_TRUE(messages.empty());

  // A file where the entry's folder belongs: the switch fails, the box says why and goes back.
  ASSERT_EQ(::rmdir((config_home + "/autostart").c_str()), 0);
  home_box.write("konfig/autostart", "kein Ordner");
  EXPECT_TRUE(use_plan_box(w, [&](GtkWidget* dialog) {
    gtk_button_clicked(GTK_BUTTON(check_box(dialog)));
    EXPECT_FALSE(gtk_toggle_button_get_active(check_box(dialog)));
  }));
  ASSERT_EQ(messages.size(), 1U);
  EXPECT_EQ(messages[0].caption, "Fehler");
  EXPECT_FALSE(messages[0].text.empty());
  expect_viewing(w);
}

// Run from a folder whose name holds a "%", which a desktop reads as a field code, the box
// cannot switch the reminder on: the "Fehler" box says why, the box stays unticked and no entry
// is written. Only a program started from such a path has it as its own, so the test runs
// itself once more as a copy there, with this test alone, and takes that run's outcome.
constexpr char const* kCopyVariable = "TABLETTEN_PLANNING_TEST_COPY";

TEST_F(PlanningTest, a_program_path_an_entry_cannot_name_is_refused_in_the_error_box) {
  if (std::getenv(kCopyVariable) == nullptr) {
    std::string const copy = home_box.path("Programme 100%/window_test");
    std::filesystem::create_directories(home_box.path("Programme 100%"));
    std::filesystem::copy_file(program::program_file(), copy);
    std::string const filter =
        "--gtest_filter=PlanningTest.a_program_path_an_entry_cannot_name_is_refused_in_the_error_box";
    pid_t const pid = ::fork();
    if (pid == 0) {
      // The copy starts as this program did, with the rights it kept for that, so it can reach
      // the display before it runs as the ordinary user.
      (void)::setresgid(0, 0, 0);
      (void)::setresuid(0, 0, 0);
      ::setenv(kCopyVariable, "1", 1);
      ::execl(copy.c_str(), copy.c_str(), filter.c_str(), nullptr);
      ::_exit(127);
    }
    testing_support::ChildProcess child(pid);
    int const status = child.wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the copy's run failed: " << status;
    return;
  }
  std::string const program = program::program_file();
  ASSERT_NE(program.find('%'), std::string::npos) << program;
  write_supply_file(fixture("planning.ini"));
  auto& w = open();
  EXPECT_TRUE(use_plan_box(w, [&](GtkWidget* dialog) {
    auto* check_box = GTK_TOGGLE_BUTTON(find_widget(dialog, "PlanBox_reminder"));
    gtk_button_clicked(GTK_BUTTON(check_box));
    EXPECT_FALSE(gtk_toggle_button_get_active(check_box));
  }));
  EXPECT_EQ(messages,
            (std::vector<Message>{{"Fehler", "Der Pfad der Programmdatei „" + program +
                                                 "“ enthält das Zeichen „%“. Ein Autostart-Eintrag kann ihn "
                                                 "nicht sicher nennen. Bitte Tabletten in einen Ordner legen, "
                                                 "dessen Pfad keines der Zeichen % \" ` $ \\ und keinen "
                                                 "Zeilenumbruch enthält."}}));
  EXPECT_EQ(read_file(user_entry), "<missing>");
  EXPECT_FALSE(program::reminder_at_login());
  expect_viewing(w);
}

// Lead times in the file that are no number of days are named with their medications, once.
TEST_F(PlanningTest, the_warning_of_unusable_lead_times_names_each_medication) {
  write_supply_file(
      "LetztesDatum=14.12.2026\n"
      "Medikament1=Ramipril 5 mg\nEinnahme1=1 tgl.\nVorrat1=40\nVorlauf1=zehn\n"
      "Medikament2=Vitamin D\nEinnahme2=½ tgl.\nVorrat2=15\nVorlauf2=14\n"
      "Medikament3=Insulin\nEinnahme3=1 tgl.\nVorrat3=30\nVorlauf3=400\n");
  auto& w = open();
  EXPECT_EQ(messages, (std::vector<Message>{{"Fehler",
                                             "Keine gültige Vorlaufzeit in Tabletten.ini für Ramipril 5 mg, "
                                             "Insulin: es gelten 7 Tage."}}));
  switch_away_and_back();
  EXPECT_EQ(messages.size(), 1U) << "the same file warns once";
  expect_viewing(w);
}

// An autostart entry of the name without the program's marker is the user's own: the box shows
// it beside the row's buttons, which stay where they are, and a switch asks first; "_Nein"
// leaves the entry and the box as they were, "_Ja" switches as for the program's own entry.
TEST_F(PlanningTest, the_users_own_autostart_entry_is_shown_and_switched_only_when_agreed) {
  write_supply_file(fixture("planning.ini"));
  auto& w = open();
  auto const check_box = [](GtkWidget* dialog) { return GTK_TOGGLE_BUTTON(find_widget(dialog, "PlanBox_reminder")); };
  auto const note = [](GtkWidget* dialog) {
    GtkWidget* label = find_widget(dialog, "PlanBox_reminder_own");
    if (label == nullptr) return std::string("<none>");
    return gtk_widget_get_visible(label) != FALSE ? std::string(gtk_label_get_text(GTK_LABEL(label))) : std::string();
  };
  auto const print_place = [](GtkWidget* dialog) {
    GtkAllocation place{};
    gtk_widget_get_allocation(find_widget(dialog, "PlanBox_print"), &place);
    return std::pair{place.x, place.y};
  };
  std::pair<int, int> without_note{};
  EXPECT_TRUE(use_plan_box(w, [&](GtkWidget* dialog) {
    EXPECT_EQ(note(dialog), "");
    without_note = print_place(dialog);
  }));

  bool agree = false;
  widgets::set_question_box_recorder(
      [&](std::string_view caption, std::string_view text, std::vector<std::string_view> const& buttons) {
        questions.push_back({std::string(caption), std::string(text)});
        question_buttons.assign(buttons.begin(), buttons.end());
        return agree ? std::size_t{0} : std::size_t{1};
      });
  std::string const own_text =
      "Der Autostart-Eintrag „tabletten-erinnerung.desktop“ ist ein eigener Eintrag, nicht von "
      "Tabletten geschrieben.\n";
  struct Case {
    char const* entry;
    bool runs;
  };
  for (Case const& c : {Case{"[Desktop Entry]\nType=Application\nName=Meine\nExec=tabletten --erinnern=14\n", true},
                        Case{"[Desktop Entry]\nType=Application\nName=Meine\nExec=tabletten\nHidden=true\n", false}}) {
    SCOPED_TRACE(c.entry);
    std::filesystem::create_directories(config_home + "/autostart");
    home_box.write("konfig/autostart/" + std::string(program::kAutostartEntryName), c.entry);
    std::string const switched_to = c.runs ? "entfernen, sodass beim Anmelden keine Erinnerung mehr kommt?"
                                           : "durch seinen Eintrag ersetzen, der beim Anmelden erinnert?";
    for (bool const yes : {false, true}) {
      agree = yes;
      questions.clear();
      EXPECT_TRUE(use_plan_box(w, [&](GtkWidget* dialog) {
        EXPECT_EQ(gtk_toggle_button_get_active(check_box(dialog)) != FALSE, c.runs);
        EXPECT_EQ(note(dialog), "eigener Eintrag");
        EXPECT_EQ(atk_object_get_description(gtk_widget_get_accessible(GTK_WIDGET(check_box(dialog)))),
                  std::string("Der Autostart-Eintrag ist ein eigener, nicht von Tabletten geschrieben."));
        EXPECT_EQ(print_place(dialog), without_note) << "the note moves no button";
        gtk_button_clicked(GTK_BUTTON(check_box(dialog)));
        EXPECT_EQ(gtk_toggle_button_get_active(check_box(dialog)) != FALSE, c.runs != yes);
        EXPECT_EQ(note(dialog), yes ? "" : "eigener Eintrag");
      }));
      EXPECT_EQ(questions,
                (std::vector<Message>{{"Eigener Autostart-Eintrag", own_text + "Soll Tabletten ihn " + switched_to}}));
      EXPECT_EQ(question_buttons, (std::vector<std::string>{"_Ja", "_Nein"}));
      if (!yes) {
        EXPECT_EQ(read_file(user_entry), c.entry);
      } else if (c.runs) {
        EXPECT_EQ(read_file(user_entry), "<missing>");
      } else {
        EXPECT_NE(read_file(user_entry).find("X-Tabletten-Erinnerung=1"), std::string::npos) << read_file(user_entry);
        EXPECT_TRUE(program::reminder_at_login());
      }
    }
  }
  EXPECT_TRUE(messages.empty()) << messages.front();
  expect_viewing(w);
}

std::string pdf_text(std::string const& pdf) {
  std::string const command = "pdftotext -layout '" + pdf + "' -";
  std::string text;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return "<pdftotext did not start>";
  std::array<char, 4096> buffer{};
  for (std::size_t got = 0; (got = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;)
    text.append(buffer.data(), got);
  if (::pclose(pipe) != 0) return "<pdftotext failed>";
  return text;
}

// Prints the plan up to `until`, as typed into the dialog, through "Drucken …" into the PDF file
// `pdf`; returns its path.
std::string print_plan(ui::TForm_Tabletten& w, std::string pdf, char const* until) {
  widgets::set_print_export(pdf);
  EXPECT_TRUE(use_plan_box(w, [until](GtkWidget* dialog) {
    type_into(dialog, "PlanBox_until_text", until);
    GtkWidget* print = find_widget(dialog, "PlanBox_print");
    ASSERT_NE(print, nullptr);
    gtk_button_clicked(GTK_BUTTON(print));
  }));
  return pdf;
}

// Whether `words` come in this order on one line of `text`.
bool on_one_line_in_order(std::string const& text, std::vector<std::string> const& words) {
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::size_t at = 0;
    bool all = true;
    for (std::string const& word : words) {
      at = line.find(word, at);
      if (at == std::string::npos) {
        all = false;
        break;
      }
      at += word.size();
    }
    if (all) return true;
  }
  return false;
}

// The order list for 08.01.2027: the rows short by then, past their order-by date or without a
// plan first, each with what is to be ordered; those that last follow under the day.
TEST_F(PlanningTest, drucken_prints_one_page_with_the_rows_to_order_first_and_those_that_last_after_them) {
  write_supply_file(fixture("planning.ini"));
  auto& w = open();
  std::string const pdf = print_plan(w, box.path("plan.pdf"), "08.01.2027");
  EXPECT_TRUE(messages.empty()) << messages.front();
  std::string const text = pdf_text(pdf);
  SCOPED_TRACE(text);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\f'), 1) << "one page";
  EXPECT_NE(text.find("Bestellung vom 14.12.2026"), std::string::npos);
  EXPECT_EQ(text.find("für:"), std::string::npos) << "no name given, none printed";
  std::size_t const lasting = text.find("reicht bis 08.01.2027");
  ASSERT_NE(lasting, std::string::npos);
  // Vitamin D and Schmerzmittel lack tablets, Eisen's order-by date has passed, Kalium and
  // Johanniskraut have no plan that tells they last.
  for (std::vector<std::string> const& words : std::vector<std::vector<std::string>>{
           {"Vitamin D", "½ tgl.", "4 Tabletten"},
           {"Schmerzmittel", "2 tgl.", "36 Tabletten"},
           {"Eisen", "3 tgl.", "1 Packung"},
           {"Kalium", "1 tgl.", "???"},
           {"Johanniskraut", "wählen", "keine Einnahme gewählt"},
       }) {
    SCOPED_TRACE(words.front());
    EXPECT_TRUE(on_one_line_in_order(text, words));
    EXPECT_LT(text.find(words.front()), lasting);
  }
  for (std::string const line : {"Ramipril 5 mg, 1 tgl.: 12.01.2027", "Magnesium, ¼ tgl.: 10.01.2027"}) {
    EXPECT_GT(text.find(line), lasting) << line;
    EXPECT_NE(text.find(line), std::string::npos) << line;
  }

  // A text that is no day lists what is due today, and says that no day is chosen.
  std::string const no_day = pdf_text(print_plan(w, box.path("heute.pdf"), "irgendwann"));
  EXPECT_NE(no_day.find("reicht bis 14.12.2026"), std::string::npos) << no_day;
  EXPECT_NE(no_day.find("Für „Reicht es bis …?“ ist kein Tag gewählt."), std::string::npos) << no_day;
}

// Text as characters, so that a column of `pdftotext -layout` is an index whatever the script.
std::u32string characters(std::string const& utf8) {
  glong count = 0;
  handles::GFreePtr<gunichar> const chars(g_utf8_to_ucs4_fast(utf8.c_str(), -1, &count));
  return {reinterpret_cast<char32_t const*>(chars.get()), static_cast<std::size_t>(count)};
}

std::string utf8(std::u32string const& chars) {
  handles::GFreePtr<gchar> const text(g_ucs4_to_utf8(reinterpret_cast<gunichar const*>(chars.data()),
                                                     static_cast<glong>(chars.size()), nullptr, nullptr, nullptr));
  return text != nullptr ? std::string(text.get()) : std::string("<not UTF-8>");
}

// The lines of pdftotext's text, without the embedding marks it puts around each run of text read
// from right to left: they take no place on the page.
std::vector<std::u32string> text_lines(std::string const& text) {
  std::vector<std::u32string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    std::u32string chars = characters(line);
    std::erase_if(chars, [](char32_t c) { return c == U'\u202B' || c == U'\u202C'; });
    lines.push_back(std::move(chars));
  }
  return lines;
}

// The text of `line` from character `from` up to `to`, without the blanks and page breaks around it.
std::string slice(std::u32string const& line, std::size_t from, std::size_t to) {
  if (from >= line.size()) return {};
  std::u32string part = line.substr(from, to - from);
  std::u32string_view const blank = U" \f";
  part.erase(0, part.find_first_not_of(blank));
  part.erase(part.find_last_not_of(blank) + 1);
  return utf8(part);
}

// Names that steer the direction of text or hold a tab, in Arabic, Hebrew and one too long for its column.
constexpr std::string_view kPrintedNames =
    "LetztesDatum=01.12.2026\n"
    "Medikament1=Ramipril\t5 mg\nEinnahme1=1 tgl.\nVorrat1=42\nVorlauf1=3\n"
    "Medikament2=\u202EVitamin D\nEinnahme2=\u00BD tgl.\nVorrat2=90\nVorlauf2=14\n"
    "Medikament3=\u0623\u0633\u0628\u0631\u064A\u0646 100\nEinnahme3=2 tgl.\nVorrat3=40\nVorlauf3=5\n"
    "Medikament4=\u05D0\u05E7\u05DE\u05D5\u05DC 500\nEinnahme4=\u00BC tgl.\nVorrat4=10\nVorlauf4=0\n"
    "Medikament5=Acetylsalicyls\u00E4ure magensaftresistente Filmtabletten zur Vorbeugung von Herzinfarkt und "
    "Schlaganfall, 100 mg\nEinnahme5=3 tgl.\nVorrat5=120\nVorlauf5=365\n"
    "Medikament6=\u2067Kalium\u2069 \u202Dforte\nEinnahme6=1 tgl.\nVorrat6=75\nVorlauf6=10\n";

// The printed table's columns: the first word of the heading, and whether its cells line up on
// their first character or, as figures do in the window, on their last.
struct PrintedColumn {
  std::u32string_view first_word;
  bool right_aligned;
};
constexpr std::array<PrintedColumn, 6> kPrintedColumns = {{
    {U"Medikament", false},
    {U"Einnahme", false},
    {U"Notiz", false},
    {U"Packung", true},
    {U"Menge", true},
    {U"bestellt", false},
}};

// Every figure of the order list reads as typed in the column of its heading, however the names
// would steer the direction of the text, and a name holds to its column, wrapped within it when
// too long; the lines of the rows that last read as typed after a name in any script.
TEST_F(PlanningTest, the_printout_shows_every_figure_as_typed_in_its_column_whatever_the_names_hold) {
  write_supply_file(kPrintedNames);
  auto& w = open();
  std::string const pdf = print_plan(w, box.path("plan.pdf"), "08.01.2027");
  EXPECT_TRUE(messages.empty()) << messages.front();
  std::string const text = pdf_text(pdf);
  SCOPED_TRACE(text);
  std::vector<std::u32string> const lines = text_lines(text);

  // Where each column's cells begin, or for a figure column end, read off the heading line.
  auto const heading_line = std::find_if(lines.begin(), lines.end(), [](std::u32string const& line) {
    return line.find(U"Medikament") != std::u32string::npos && line.find(U"Einnahme") != std::u32string::npos;
  });
  ASSERT_NE(heading_line, lines.end());
  std::vector<std::size_t> starts;
  for (PrintedColumn const& column : kPrintedColumns) {
    std::size_t const at = heading_line->find(column.first_word, starts.empty() ? 0 : starts.back() + 1);
    ASSERT_NE(at, std::u32string::npos) << utf8(std::u32string(column.first_word));
    starts.push_back(at);
  }
  auto const column_end = [&](std::size_t c) {  // one past the heading's last character on its line
    std::size_t const next = c + 1 < starts.size() ? starts[c + 1] : heading_line->size();
    return heading_line->find_last_not_of(U' ', next - 1) + 1;
  };
  // A figure stands where its column's cells line up; pdftotext places a character to within one column.
  auto const stands_in_column = [&](std::u32string const& line, std::size_t c, std::string const& figure) {
    std::u32string const chars = characters(figure);
    std::size_t const anchor = kPrintedColumns[c].right_aligned ? column_end(c) - chars.size() : starts[c];
    for (std::size_t at : {anchor, anchor - 1, anchor + 1}) {
      if (at <= line.size() && line.compare(at, chars.size(), chars) == 0) return true;
    }
    return false;
  };

  // The rows due by 08.01.2027, their dose and what is to be ordered: the Arabic name lacks 36
  // tablets, the long one is past its order-by date.
  std::vector<std::array<std::string, 2>> const printed_figures = {{"2 tgl.", "36 Tabletten"}, {"3 tgl.", "1 Packung"}};
  auto row_line = heading_line + 1;
  std::vector<std::string> names;
  for (std::array<std::string, 2> const& figures : printed_figures) {
    std::string const& dose = figures[0];
    std::string const& amount = figures[1];
    SCOPED_TRACE(names.size() + 1);
    row_line = std::find_if(row_line, lines.end(),
                            [&](std::u32string const& printed) { return stands_in_column(printed, 1, dose); });
    ASSERT_NE(row_line, lines.end()) << "no line with the dose " << dose << " in its column";
    // pdftotext places the text after right-to-left letters less exactly: there the amount is on the line.
    EXPECT_TRUE(names.empty() ? row_line->find(characters(amount)) != std::u32string::npos
                              : stands_in_column(*row_line, 4, amount))
        << amount << " under Menge";
    // The name's lines: this one and those after it that hold nothing in the other columns.
    std::string name = slice(*row_line, 0, starts[1]);
    for (auto more = row_line + 1;
         more != lines.end() && !slice(*more, 0, starts[1]).empty() && slice(*more, starts[1], more->size()).empty();
         ++more) {
      name += " " + slice(*more, 0, starts[1]);
    }
    names.push_back(name);
    ++row_line;
  }
  // pdftotext reads right-to-left letters in the order they were typed, with blanks between those
  // it finds apart on the page.
  auto const without_blanks = [](std::string letters) {
    std::erase(letters, ' ');
    return letters;
  };
  EXPECT_NE(without_blanks(names[0]).find("\u0623\u0633\u0628\u0631\u064A\u0646"), std::string::npos) << names[0];
  EXPECT_NE(names[0].find("100"), std::string::npos) << names[0];
  EXPECT_EQ(
      names[1],
      "Acetylsalicylsäure magensaftresistente Filmtabletten zur Vorbeugung von Herzinfarkt und Schlaganfall, 100 mg");

  // The rows that last, as --liste shows their names: no tab or direction mark acts on the line.
  for (std::string const line : {"Ramipril\uFFFD5 mg, 1 tgl.: 12.01.2027", "\uFFFDVitamin D, ½ tgl.: 30.05.2027",
                                 "\uFFFDKalium\uFFFD \uFFFDforte, 1 tgl.: 14.02.2027"}) {
    EXPECT_NE(text.find(line), std::string::npos) << line;
  }
  // After a Hebrew name the dose and the day read as typed, left to right.
  auto const hebrew = std::find_if(lines.begin(), lines.end(), [](std::u32string const& line) {
    return line.find(U'\u05D0') != std::u32string::npos;
  });
  ASSERT_NE(hebrew, lines.end());
  EXPECT_NE(hebrew->find(U", ¼ tgl.: 10.01.2027"), std::u32string::npos) << utf8(*hebrew);
}

// Ten names too long for a page: the table goes on under its headings on the next, and no row is lost.
TEST_F(PlanningTest, a_printout_longer_than_a_page_goes_on_under_the_headings_on_the_next) {
  std::string file = "LetztesDatum=01.12.2026\n";
  std::string words;
  for (int i = 0; i < 60; ++i) words += " Wort" + std::to_string(i);
  for (int n = 1; n <= 10; ++n) {
    file += "Medikament" + std::to_string(n) + "=Name" + std::to_string(n) + words + " Ende" + std::to_string(n) +
            ".\nEinnahme" + std::to_string(n) + "=1 tgl.\nVorrat" + std::to_string(n) + "=" + std::to_string(n * 11) +
            "\n";
  }
  write_supply_file(file);
  auto& w = open();
  std::string const pdf = print_plan(w, box.path("plan.pdf"), "01.06.2027");
  EXPECT_TRUE(messages.empty()) << messages.front();
  std::string const text = pdf_text(pdf);
  SCOPED_TRACE(text);
  std::vector<std::string> pages;
  for (std::size_t start = 0, end = 0; (end = text.find('\f', start)) != std::string::npos; start = end + 1) {
    pages.push_back(text.substr(start, end - start));
  }
  ASSERT_GE(pages.size(), 2U);
  EXPECT_NE(pages[0].find("Bestellung vom 14.12.2026"), std::string::npos);
  for (std::string const& page : pages) EXPECT_TRUE(on_one_line_in_order(page, {"Medikament", "Einnahme"}));
  EXPECT_EQ(text.find("reicht bis"), std::string::npos) << "every row is due by 01.06.2027";
  // Row n lacks the 169 tablets of one a day up to 01.06.2027 less its stock today, 11 n - 13.
  for (int n = 1; n <= 10; ++n) {
    std::string const missing = std::to_string(169 - ((n * 11) - 13)) + " Tabletten";
    std::string const name = "Name" + std::to_string(n) + " ";
    auto const count = [&](std::string const& word) {
      std::size_t found = 0;
      for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++found;
      return found;
    };
    EXPECT_EQ(count(name), 1U) << name;
    EXPECT_EQ(count("Ende" + std::to_string(n) + "."), 1U) << n;
    EXPECT_TRUE(on_one_line_in_order(text, {name, "1 tgl.", missing})) << missing;
  }
}

// What `pdftohtml -xml` tells of a PDF's first page, in points: the sizes of its type, and where
// its texts begin and end across the page.
struct PageText {
  double width = 0;
  std::vector<double> type_sizes;
  double left = 0;
  double right = 0;
};

double attribute(std::string const& element, std::string const& name) {
  std::size_t const at = element.find(" " + name + "=\"");
  return at == std::string::npos ? -1.0 : std::stod(element.substr(at + name.size() + 3));
}

PageText page_text(std::string const& pdf) {
  std::string const command = "pdftohtml -xml -stdout -i -zoom 1 -l 1 '" + pdf + "'";
  std::string text;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return {};
  std::array<char, 4096> buffer{};
  for (std::size_t got = 0; (got = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;)
    text.append(buffer.data(), got);
  if (::pclose(pipe) != 0) return {};
  PageText page;
  page.left = std::numeric_limits<double>::max();
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("<page ")) page.width = attribute(line, "width");
    if (line.find("<fontspec ") != std::string::npos) page.type_sizes.push_back(attribute(line, "size"));
    if (line.starts_with("<text ")) {
      page.left = std::min(page.left, attribute(line, "left"));
      page.right = std::max(page.right, attribute(line, "left") + attribute(line, "width"));
    }
  }
  return page;
}

// A page a reader can read across a counter: no text is set below 12 pt, and the table spans the
// page rather than a corner of it.
TEST_F(PlanningTest, the_printout_is_set_in_readable_type_across_the_width_of_the_page) {
  write_supply_file(kPrintedNames);
  auto& w = open();
  std::string const pdf = print_plan(w, box.path("plan.pdf"), "08.01.2027");
  PageText const page = page_text(pdf);
  EXPECT_GT(page.width, 500.0) << "A4 or letter, in points";
  ASSERT_FALSE(page.type_sizes.empty());
  for (double size : page.type_sizes) EXPECT_GE(size, 12.0);
  EXPECT_GE(page.right - page.left, 0.85 * page.width) << "from " << page.left << " to " << page.right;
  EXPECT_LE(page.right, page.width) << "nothing beyond the paper";
}

}  // namespace
}  // namespace window_testing
