#include <gtk/gtk.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "window/WindowFixture.h"

namespace window_testing {
namespace {

// Bearbeiten, the input and its check, and Speichern.
class EditingTest : public WindowTest {};

TEST_F(EditingTest, editing_and_saving_writes_the_file_and_shows_today) {
  write_supply_file(fixture("filled.ini"));
  auto& w = open();
  w.Button_Bearbeiten.click();
  expect_editing(w);
  EXPECT_EQ(w.Panel_Speichern.color(), clGreen);
  EXPECT_EQ(w.Label_Mitteilung.caption(), "nach Änderung der Daten Speichern drücken");

  w.row(4).Edit_M.set_text("Eisen");
  w.row(4).ListBox_M.select(3);
  w.row(4).Edit_Vorrat.set_text("007");
  // An emptied row is left out of the file.
  w.row(6).Edit_M.set_text("");
  w.row(6).ListBox_M.select(0);
  w.row(6).Edit_Vorrat.set_text("");
  w.Button_Bearbeiten.click();

  EXPECT_TRUE(messages.empty());
  expect_viewing(w);
  EXPECT_EQ(supply_file(),
            "LetztesDatum=14.12.2026\n"
            "Medikament1=Blutdruck 5 mg\nEinnahme1=1 tgl.\nVorrat1=29\nVorlauf1=7\n"
            "Medikament2=Vitamin D\nEinnahme2=½ tgl.\nVorrat2=9\nAnbruch2=2\nVorlauf2=7\n"
            "Medikament3=Schmerzmittel\nEinnahme3=2 tgl.\nVorrat3=14\nVorlauf3=7\n"
            "Medikament4=Eisen\nEinnahme4=1 tgl.\nVorrat4=007\nVorlauf4=7\n"
            "Medikament5=Magnesium\nEinnahme5=¼ tgl.\nVorrat5=7\nAnbruch5=1\nVorlauf5=7\n");
  EXPECT_EQ(w.Label_Altdatum.caption(), "14.12.2026");
  EXPECT_EQ(w.Label_Tage.caption(), "0");
  EXPECT_EQ(w.SavedValues().LetztesDatum(), "01.12.2026");  // still the date read last
  EXPECT_EQ(shown(w, 4), (ShownRow{"Eisen", "1 tgl.", "7", "7", "21.12.2026", clRed}));
  EXPECT_EQ(shown(w, 1), filled_row(1));
  // Evaluated against the date read last, with the doses just saved.
  EXPECT_EQ(w.Label_Speichermitteilung.caption(), "(optimaler Zeitpunkt: in 3 Tagen)");

  // Re-opening the same day takes the saved stocks as they are.
  switch_away_and_back();
  EXPECT_EQ(w.Label_Tage.caption(), "0");
  EXPECT_EQ(w.row(1).Edit_Vorrat.text(), "29");
  EXPECT_EQ(w.row(4).Edit_Vorrat.text(), "7");
}

TEST_F(EditingTest, first_save_creates_the_file_and_advice_stays_hidden) {
  auto& w = open();
  messages.clear();
  w.row(2).Edit_M.set_text("Aspirin");
  w.row(2).ListBox_M.select(2);
  w.row(2).Edit_Vorrat.set_text("10");
  w.Button_Bearbeiten.click();
  expect_viewing(w);
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(supply_file(), "LetztesDatum=14.12.2026\nMedikament2=Aspirin\nEinnahme2=½ tgl.\nVorrat2=10\nVorlauf2=7\n");
  EXPECT_FALSE(w.Label_Speichermitteilung.visible());
  EXPECT_EQ(shown(w, 2), (ShownRow{"Aspirin", "½ tgl.", "10", "20", "03.01.2027", clYellow}));
  struct stat status {};
  ASSERT_EQ(::stat(box.path("Tabletten.ini").c_str(), &status), 0);
  mode_t const mask = ::umask(0);
  ::umask(mask);
  EXPECT_EQ(status.st_mode & 0777, 0666 & ~mask);
}

TEST_F(EditingTest, the_input_check_lists_every_problem_and_keeps_the_input) {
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
  EXPECT_NE(supply_file().find("Medikament7=Neu\nEinnahme7=2 tgl.\nVorrat7=12\nVorlauf7=7\n"), std::string::npos);
}

TEST_F(EditingTest, choosing_a_new_dose_while_viewing_starts_editing) {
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

// Text pasted into a name field cannot carry a line break, and with it keys of its own, into the file.
TEST_F(EditingTest, a_pasted_name_keeps_its_first_line) {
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
  EXPECT_NE(saved.find("Medikament4=Aspirin\nEinnahme4=1 tgl.\nVorrat4=20\nVorlauf4=7\n"), std::string::npos) << saved;
  EXPECT_EQ(saved.find("01.01.2000"), std::string::npos) << saved;
  EXPECT_NE(saved.find("Vorrat1=29\nVorlauf1=7\n"), std::string::npos) << saved;
}

// A typed sum is taken in when the stock field is left; a text that is no sum, or a sum beyond
// 32 bits, stays as typed.
TEST_F(EditingTest, a_typed_sum_shows_its_value_on_leaving_the_field) {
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
  EXPECT_EQ(supply_file(), fixture("filled.ini"));
}

// Speichern takes a stock of 0, and a typed sum by its value, also with the focus still in the
// field; a word, or a sum beyond 32 bits, is refused by the input check and stays as typed.
TEST_F(EditingTest, speichern_saves_a_stock_by_its_value_and_refuses_one_that_is_no_number) {
  write_supply_file(fixture("filled.ini"));
  auto& w = open();
  struct Case {
    std::string typed;
    bool focused;  // whether Speichern is pressed with the focus in the stock field
    bool saved;
    std::string shown;  // the stock field after Speichern
    Color lamp;         // once saved
  };
  std::vector<Case> const cases = {
      {"null", false, false, "null", {}},
      {"0", false, true, "0", clRed},
      {"2147483647+1", false, false, "2147483647+1", {}},
      {"29 + 50", true, true, "79", clGreen},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.typed);
    messages.clear();
    std::string const file_before = supply_file();
    if (!w.EditMode()) w.Button_Bearbeiten.click();
    if (c.focused) {
      w.row(1).Edit_Vorrat.set_focus();
    } else {
      w.row(1).Edit_M.set_focus();
    }
    w.row(1).Edit_Vorrat.set_text(c.typed);
    w.Button_Bearbeiten.click();
    EXPECT_EQ(w.row(1).Edit_Vorrat.text(), c.shown);
    if (c.focused) {
      EXPECT_TRUE(w.row(1).Edit_Vorrat.has_focus()) << "the focus left the field; the test proves nothing";
    }
    if (!c.saved) {
      EXPECT_EQ(messages, (std::vector<Message>{{"Fehler", "Kein gültiger Vorrat für Blutdruck 5 mg gewählt\r\n"}}));
      expect_editing(w);
      EXPECT_EQ(supply_file(), file_before);
      continue;
    }
    EXPECT_TRUE(messages.empty()) << messages.front();
    expect_viewing(w);
    std::string const saved = supply_file();
    EXPECT_NE(saved.find("Vorrat1=" + c.shown + "\n"), std::string::npos) << saved;
    EXPECT_EQ(shown(w, 1).lamp, c.lamp);
  }
}

}  // namespace
}  // namespace window_testing
