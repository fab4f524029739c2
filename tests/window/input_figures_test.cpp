#include <gdk/gdkkeysyms.h>
#include <gtk/gtk.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "window/UserActions.h"
#include "window/WindowFixture.h"

namespace window_testing {
namespace {

// What the window shows is what it computes with: a stock the file cannot count stays its text
// and keeps the save from writing another, no row's input is dropped without a word, and the
// figures follow the input before it is saved.
class InputFiguresTest : public WindowTest {
 protected:
  // Saved today, so no days are taken off: 40 tablets of "A" last 40 days.
  void write_one_row(std::string const& stock_line = "Vorrat1=40") {
    write_supply_file("LetztesDatum=14.12.2026\nMedikament1=A\nEinnahme1=1 tgl.\n" + stock_line + "\n");
  }
};

TEST_F(InputFiguresTest, a_stock_the_file_cannot_count_is_kept_and_a_save_refuses_it_instead_of_writing_0) {
  struct Case {
    std::string stock_line;
    ShownRow row1;
    std::string lamp_description;
    std::string message;  // empty: the save of row 2 passes and writes row 1's stock as shown
  };
  std::vector<Case> const cases = {
      {"Vorrat1=100 ",
       {"Aspirin", "1 tgl.", "100", "100", "24.03.2027", clGreen},
       "grün: Vorrat reicht mehr als 30 Tage",
       ""},
      {"Vorrat1 = 100",
       {"Aspirin", "1 tgl.", "100", "100", "24.03.2027", clGreen},
       "grün: Vorrat reicht mehr als 30 Tage",
       ""},
      {"Vorrat1=1.000",
       {"Aspirin", "1 tgl.", "1.000", "???", "???", clRed},
       "Vorrat ist keine Zahl",
       "Kein gültiger Vorrat für Aspirin gewählt\r\n"},
      {"Vorrat1=12+50",
       {"Aspirin", "1 tgl.", "12+50", "???", "???", clRed},
       "Vorrat ist keine Zahl",
       "Kein gültiger Vorrat für Aspirin gewählt\r\n"},
      {"Vorrat1=4294967396",
       {"Aspirin", "1 tgl.", "4294967396", "???", "???", clRed},
       "Vorrat ist keine Zahl",
       "Kein gültiger Vorrat für Aspirin gewählt\r\n"},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.stock_line);
    std::string const file = "LetztesDatum=14.12.2026\nMedikament1=Aspirin\nEinnahme1=1 tgl.\n" + c.stock_line +
                             "\nMedikament2 = B\nEinnahme2=1 tgl.\nVorrat2=20\nVorlauf2=7\n";
    write_supply_file(file);
    auto& w = open();
    EXPECT_EQ(shown(w, 1), c.row1);
    EXPECT_EQ(w.row(1).Shape.accessible_description(), c.lamp_description);
    EXPECT_EQ(w.row(2).Edit_M.text(), "B");

    w.Button_Bearbeiten.click();
    w.row(2).Edit_Vorrat.set_text("30");
    messages.clear();
    w.Button_Bearbeiten.click();
    if (c.message.empty()) {
      EXPECT_TRUE(messages.empty());
      EXPECT_EQ(supply_file(),
                "LetztesDatum=14.12.2026\nMedikament1=Aspirin\nEinnahme1=1 tgl.\nVorrat1=" + c.row1.stock +
                    "\nVorlauf1=7\nMedikament2=B\nEinnahme2=1 tgl.\nVorrat2=30\nVorlauf2=7\n");
    } else {
      EXPECT_EQ(messages, (std::vector<Message>{{"Fehler", c.message}}));
      EXPECT_EQ(supply_file(), file);
      EXPECT_TRUE(w.EditMode());
      // The field the report names holds the focus, its text selected for the correction.
      EXPECT_TRUE(w.row(1).Edit_Vorrat.has_focus());
      EXPECT_EQ(w.row(1).Edit_Vorrat.selection_length(), static_cast<int>(c.row1.stock.size()));
      EXPECT_EQ(w.row(1).Edit_Vorrat.text(), c.row1.stock);
    }
    TearDown();
    SetUp();
  }
}

TEST_F(InputFiguresTest, a_row_without_a_name_is_refused_while_it_holds_a_dose_or_a_stock) {
  write_one_row();
  auto& w = open();
  w.Button_Bearbeiten.click();
  w.row(2).ListBox_M.select(3);
  w.row(2).Edit_Vorrat.set_text("50");
  messages.clear();
  w.Button_Bearbeiten.click();
  EXPECT_EQ(messages, (std::vector<Message>{{"Fehler", "Kein Name in Zeile 2 eingetragen\r\n"}}));
  EXPECT_EQ(supply_file(), "LetztesDatum=14.12.2026\nMedikament1=A\nEinnahme1=1 tgl.\nVorrat1=40\n");
  EXPECT_TRUE(w.EditMode());
  EXPECT_TRUE(w.row(2).Edit_M.has_focus());

  // Named, it is saved.
  w.row(2).Edit_M.set_text("B");
  messages.clear();
  w.Button_Bearbeiten.click();
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(supply_file(),
            "LetztesDatum=14.12.2026\nMedikament1=A\nEinnahme1=1 tgl.\nVorrat1=40\nVorlauf1=7\n"
            "Medikament2=B\nEinnahme2=1 tgl.\nVorrat2=50\nVorlauf2=7\n");
}

// Two bad rows: the focus goes to the part the report's first line names.
TEST_F(InputFiguresTest, after_a_refused_save_the_focus_is_on_what_the_first_line_names) {
  write_one_row();
  auto& w = open();
  w.Button_Bearbeiten.click();
  w.row(3).Edit_M.set_text("C");
  w.row(3).ListBox_M.select(3);
  w.row(3).Edit_Vorrat.set_text("drei");
  w.row(5).Edit_M.set_text("E");
  w.row(5).Edit_Vorrat.set_text("5");
  w.row(5).Edit_M.set_focus();
  messages.clear();
  w.Button_Bearbeiten.click();
  EXPECT_EQ(messages, (std::vector<Message>{{"Fehler",
                                             "Kein gültiger Vorrat für C gewählt\r\n"
                                             "Keine Dosis für E gewählt\r\n"}}));
  EXPECT_TRUE(w.row(3).Edit_Vorrat.has_focus());
  EXPECT_EQ(w.row(3).Edit_Vorrat.selection_length(), 4);
  EXPECT_EQ(w.CurrentRow(), 3);

  w.row(3).Edit_Vorrat.set_text("3");
  messages.clear();
  w.Button_Bearbeiten.click();
  EXPECT_EQ(messages, (std::vector<Message>{{"Fehler", "Keine Dosis für E gewählt\r\n"}}));
  EXPECT_TRUE(w.row(5).ListBox_M.has_focus());
}

// While a row's input differs from what was read or saved, its days, date and lamp are those a
// save of that input shows; Speichern then changes none of them, but for a sum it works out.
TEST_F(InputFiguresTest, the_figures_follow_the_input_and_a_save_keeps_them) {
  struct Case {
    std::string what;
    std::function<void(ui::TForm_Tabletten&)> change;
    ShownRow row1;
    bool saves;
    // What the row shows after Speichern, where that works out a sum: else row1.
    std::optional<ShownRow> saved_row1 = std::nullopt;
  };
  std::vector<Case> const cases = {
      {"a pack added",
       [](ui::TForm_Tabletten& w) { EXPECT_TRUE(add_pack(w, 1, "50").answered); },
       {"A", "1 tgl.", "70", "70", "22.02.2027", clGreen},
       true},
      {"a sum typed, the field not yet left",
       [](ui::TForm_Tabletten& w) {
         w.Button_Bearbeiten.click();
         w.row(1).Edit_Vorrat.set_text("20+50");
       },
       {"A", "1 tgl.", "20+50", "???", "???", clDefault},
       true,
       ShownRow{"A", "1 tgl.", "70", "70", "22.02.2027", clGreen}},
      {"a sum typed, the field left",
       [](ui::TForm_Tabletten& w) {
         w.Button_Bearbeiten.click();
         w.row(1).Edit_Vorrat.set_text("20+50");
         w.Edit_VorratExit(1);
       },
       {"A", "1 tgl.", "70", "70", "22.02.2027", clGreen},
       true},
      {"the dose changed from 1 to ½",
       [](ui::TForm_Tabletten& w) { w.row(1).ListBox_M.select(2); },
       {"A", "½ tgl.", "20", "40", "23.01.2027", clGreen},
       true},
      {"the stock typed as a word",
       [](ui::TForm_Tabletten& w) {
         w.Button_Bearbeiten.click();
         w.row(1).Edit_Vorrat.set_text("zwanzig");
       },
       {"A", "1 tgl.", "zwanzig", "???", "???", clDefault},
       false},
      {"the name emptied",
       [](ui::TForm_Tabletten& w) {
         w.Button_Bearbeiten.click();
         w.row(1).Edit_M.set_text("");
       },
       {"", "1 tgl.", "20", "???", "???", clDefault},
       false},
      {"the stock lowered to 5",
       [](ui::TForm_Tabletten& w) {
         w.Button_Bearbeiten.click();
         w.row(1).Edit_Vorrat.set_text("5");
       },
       {"A", "1 tgl.", "5", "5", "19.12.2026", clRed},
       true},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    write_one_row("Vorrat1=20");
    auto& w = open();
    ASSERT_EQ(shown(w, 1), (ShownRow{"A", "1 tgl.", "20", "20", "03.01.2027", clYellow}));
    c.change(w);
    EXPECT_TRUE(w.EditMode());
    EXPECT_EQ(shown(w, 1), c.row1);
    messages.clear();
    w.Button_Bearbeiten.click();
    EXPECT_EQ(messages.empty(), c.saves);
    EXPECT_EQ(!w.EditMode(), c.saves);
    EXPECT_EQ(shown(w, 1), c.saved_row1.value_or(c.row1)) << "Speichern changed what the row showed";
    TearDown();
    SetUp();
  }
}

// Input undone shows the figures of the opening again, days passed and all.
TEST_F(InputFiguresTest, input_changed_back_shows_the_figures_of_the_opening) {
  write_supply_file(fixture("filled.ini"));
  auto& w = open();
  w.Button_Bearbeiten.click();
  w.row(2).Edit_Vorrat.set_text("90");
  // The half tablet begun stays taken: the stock counts it whole.
  EXPECT_EQ(shown(w, 2), (ShownRow{"Vitamin D", "½ tgl.", "90", "179", "11.06.2027", clGreen}));
  w.row(2).Edit_Vorrat.set_text("9");
  EXPECT_EQ(shown(w, 2), filled_row(2));
  EXPECT_EQ(w.row(2).Shape.accessible_description(), "gelb: Vorrat reicht 8 bis 30 Tage");
}

// In viewing mode a key that would change a field's text enters the edit mode, and the text
// stands in the field; keys that only move do not. Alt+Down moves the row, as the arrow button
// does, edit mode included, and types nothing.
TEST_F(InputFiguresTest, typing_in_viewing_mode_enters_the_edit_mode_and_the_text_stands) {
  struct Case {
    std::string what;
    guint keyval;
    guint modifiers;
    bool edits;
    std::string text;  // the stock field's text, in the row that holds "A" afterwards
    int row_after = 1;
  };
  std::vector<Case> const cases = {
      {"a letter", GDK_x, 0, true, "40x"},        {"a capital", GDK_X, GDK_SHIFT_MASK, true, "40X"},
      {"Backspace", GDK_BackSpace, 0, true, "4"}, {"Tab", GDK_Tab, 0, false, "40"},
      {"an arrow", GDK_Left, 0, false, "40"},     {"Alt+Down", GDK_Down, GDK_MOD1_MASK, true, "40", 2},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    write_one_row();
    auto& w = open();
    w.row(1).Edit_Vorrat.set_focus();
    w.row(1).Edit_Vorrat.clear_selection();
    gtk_editable_set_position(GTK_EDITABLE(w.row(1).Edit_Vorrat.widget()), -1);
    press_key(GTK_WIDGET(w.Form.window()), c.keyval, c.modifiers);
    EXPECT_EQ(w.EditMode(), c.edits);
    EXPECT_EQ(w.row(c.row_after).Edit_M.text(), "A");
    EXPECT_EQ(w.row(c.row_after).Edit_Vorrat.text(), c.text);
    TearDown();
    SetUp();
  }

  // A paste from the clipboard, into a name field.
  write_one_row();
  auto& w = open();
  gtk_clipboard_set_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), "Zink", -1);
  w.row(2).Edit_M.set_focus();
  g_signal_emit_by_name(w.row(2).Edit_M.widget(), "paste-clipboard");
  EXPECT_TRUE(w.EditMode());
  EXPECT_TRUE(pump_until([&w] { return w.row(2).Edit_M.text() == "Zink"; }));
}

}  // namespace
}  // namespace window_testing
