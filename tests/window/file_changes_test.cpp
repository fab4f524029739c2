#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/LockHolder.h"
#include "window/WindowFixture.h"

namespace window_testing {
namespace {

using namespace std::chrono_literals;

// What the window shows and saves when the file changes beside it: another program writes,
// removes or holds it between the window's readings and its saves.
class FileChangeTest : public WindowTest {};

// Someone else changed the file between reading and saving: a save asks before it replaces
// that change, and each answer does what it says.
TEST_F(FileChangeTest, a_file_changed_since_it_was_read_is_not_replaced_without_asking) {
  std::string const path = box.path("Tabletten.ini");
  std::string const elsewhere = "LetztesDatum=14.12.2026\nMedikament1=Von anderswo\nEinnahme1=2 tgl.\nVorrat1=50\n";
  auto const write_filled = [&] { write_supply_file(fixture("filled.ini")); };
  auto const shows_elsewhere = [&](ui::TForm_Tabletten& w) {
    expect_viewing(w);
    // The file carries the test's own day, so no days come off: 50 at 2 a day last 25 days, from
    // 14.12.2026 to 08.01.2027.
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
         // A second window on the same directory and the same day, living only for this change. It
         // reads the file in FormActivate and saves with the second click on Button_Bearbeiten.
         ui::TForm_Tabletten second({[this] { return today; }, directory, 1.0});
         second.FormActivate();
         second.Button_Bearbeiten.click();
         second.row(2).Edit_Vorrat.set_text("99");
         second.Button_Bearbeiten.click();
         // Still editing would mean that nothing was saved and the first window had no change to
         // find. A failing ASSERT leaves just this lambda, not the test.
         ASSERT_FALSE(second.EditMode());
       },
       "Ein anderes Programm hat die Datei geändert, seit sie eingelesen wurde.",
       [](ui::TForm_Tabletten& w) {
         expect_viewing(w);
         EXPECT_EQ(w.row(2).Edit_Vorrat.text(), "99");
         // Eisen was typed into row 4 of the first window, so an empty name shows that the input
         // was discarded.
         EXPECT_EQ(w.row(4).Edit_M.text(), "");
       }},
      {"written by an editor", write_filled, [&] { write_supply_file(elsewhere); },
       "Ein anderes Programm hat die Datei geändert, seit sie eingelesen wurde.", shows_elsewhere},
      {"removed", write_filled, [&] { std::filesystem::remove(path); },
       "Die Datei ist gelöscht worden, seit sie eingelesen wurde.",
       [&](ui::TForm_Tabletten& w) {
         // The last message is the one from reading again; opening gave none in this case, as the
         // file was still there.
         EXPECT_EQ(messages.back().text, "Tabletten.ini nicht gefunden\nBitte Daten eingeben und speichern");
         expect_editing(w);
         EXPECT_EQ(w.Panel_Speichern.color(), clLime);
       }},
      {"created", [] {}, [&] { write_supply_file(elsewhere); }, "Die Datei ist angelegt worden, seit sie fehlte.",
       shows_elsewhere},
      {"readable again",
       [&] {
         // Written first and then stripped of its permissions, so that opening finds a file it may
         // not read. This needs a user bound by permission bits; root reads a file of mode 0 all
         // the same.
         write_filled();
         ::chmod(path.c_str(), 0);
       },
       [&] { ::chmod(path.c_str(), 0644); }, "Die Datei konnte nicht gelesen werden und ist jetzt lesbar.",
       [](ui::TForm_Tabletten& w) {
         expect_viewing(w);
         EXPECT_EQ(shown(w, 1), filled_row(1));
       }},
  };
  for (auto const& [what, before_opening, change, what_happened, expect_reread] : cases) {
    // Each change is tried with each of the three answers, which makes 15 runs, each with a file
    // and a window of its own.
    for (Answer const given : {Overwrite, Reread, Cancel}) {
      SCOPED_TRACE(std::string(what) + ", answer " + std::string(Reply(given).button));
      // Clears what the run before left, so that the case "created" really opens without a file.
      // Removing a file that does not exist is no error here.
      std::filesystem::remove(path);
      before_opening();
      auto& w = open();
      // Without a file the window is already in edit mode after opening, and a click would then
      // save instead of starting to edit.
      if (!w.EditMode()) w.Button_Bearbeiten.click();
      w.row(4).Edit_M.set_text("Eisen");
      w.row(4).ListBox_M.select(3);
      w.row(4).Edit_Vorrat.set_text("12");
      change();
      // Taken after the change and before the save: Neu einlesen and Abbrechen must leave the file
      // exactly like this.
      std::string const changed = supply_file();
      std::size_t const messages_before = messages.size();
      questions.clear();
      answer = given;
      w.Button_Bearbeiten.click();

      // Stops here if nothing was asked, as the next lines read questions[0].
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
          // The number of messages is left unchecked for this answer, since reading a removed file
          // again gives one.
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

TEST_F(FileChangeTest, a_file_saved_again_or_only_touched_is_no_change) {
  write_supply_file(fixture("filled.ini"));
  auto& w = open();
  // The second round shows that the window's own first save counts as known to it and raises no
  // question.
  for (int save = 0; save < 2; ++save) {
    w.Button_Bearbeiten.click();
    // 60 and then 61, so finding the number in the file proves that this round's save wrote it.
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

// Each reading shows exactly what the file holds, whether an activation or "Neu einlesen" reads
// it: a row removed from the file is gone, a row added is there, a removed date takes no days
// off, and a stock is lowered by the days passed once, however often the window is activated.
// While the file cannot be read, the window keeps its values and the last rows; the file's
// return is read through the change question.
TEST_F(FileChangeTest, each_reading_shows_exactly_the_file_and_a_failed_one_keeps_the_last_rows) {
  std::string const filled = fixture("filled.ini");
  // Lines that do not occur leave the text as it was; the two ASSERT_NE below catch that, as a
  // step without a change would prove nothing.
  auto const without = [](std::string text, std::string_view lines) {
    std::size_t const at = text.find(lines);
    if (at != std::string::npos) text.erase(at, lines.size());
    return text;
  };
  std::string const row_3_removed = without(filled, "Medikament3=Schmerzmittel\nEinnahme3=2 tgl.\nVorrat3=40\n");
  // Each version builds on the one before, so a step differs from its predecessor by a single
  // change.
  std::string const row_4_added = row_3_removed + "Medikament4=Eisen\nEinnahme4=1 tgl.\nVorrat4=20\n";
  std::string const date_removed = without(row_4_added, "LetztesDatum=01.12.2026\n");
  ASSERT_NE(row_3_removed, filled);
  ASSERT_NE(date_removed, row_4_added);

  ShownRow const& empty = empty_row();
  std::vector<ShownRow> row_3_removed_rows = filled_rows();
  // The vector counts from 0 and the window's rows from 1, so index 2 is row 3.
  row_3_removed_rows[2] = empty;
  std::vector<ShownRow> row_4_added_rows = row_3_removed_rows;
  // The file says 20 on 01.12.2026; 13 days at 1 a day leave 7 on 14.12.2026, enough until
  // 21.12.2026. Without the date the same row keeps its 20 and lasts until 03.01.2027.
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
    // An empty optional also switches the checks below: rows and saved_date are then not looked
    // at, and the last reading must have been kept instead.
    std::optional<std::string> file;  // nothing: removed
    std::vector<ShownRow> rows;       // once read
    std::string saved_date;           // once read
    std::string told;                 // the box the reading gives, if any
    std::string change;               // how the change question tells the step
  };
  // The order matters, because each step starts from the file and the window state that the one
  // before left behind.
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
      {"file restored", filled, filled_rows(), "01.12.2026", "", "Die Datei ist angelegt worden, seit sie fehlte."},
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
    // The text starts with the path and the line telling the change; without a question there
    // would be no element to read.
    ASSERT_EQ(questions.size(), 1U);
    EXPECT_TRUE(questions[0].text.starts_with(box.path("Tabletten.ini") + "\n" + step.change + "\n"))
        << questions[0].text;
  };
  enum class Reading { OnActivation, ThroughNeuEinlesen };
  // Both passes start from the full file in a newly opened window and take the same steps, so the
  // two ways of reading are held to the same results.
  for (Reading const reading : {Reading::OnActivation, Reading::ThroughNeuEinlesen}) {
    bool const on_activation = reading == Reading::OnActivation;
    SCOPED_TRACE(on_activation ? "read on activation" : "Neu einlesen");
    write_supply_file(filled);
    auto& w = open();
    ASSERT_EQ(rows_shown(w), filled_rows());
    for (Step const& step : steps) {
      SCOPED_TRACE(step.what);
      // Taken before any input is typed and before the file changes, so these are the results of
      // the last reading alone.
      std::vector<ShownRow> const last_rows = rows_shown(w);
      storage::SavedValues const last_values = w.SavedValues();
      std::string const last_saved_date = w.Label_Altdatum.caption();
      if (!on_activation) {
        // Input that the reading discards.
        if (!w.EditMode()) w.Button_Bearbeiten.click();
        w.row(7).Edit_M.set_text("Eingabe");
        w.row(7).ListBox_M.select(3);
        w.row(7).Edit_Vorrat.set_text("5");
      }
      std::size_t const messages_before = messages.size();
      put_file(step);
      // While editing, as a missing file leaves the window, only a save reads again.
      if (w.EditMode()) {
        // The activation pass comes here too: once the file was removed the window is editing, so
        // "file restored" is read through the question.
        reread_through_the_question(w, step);
      } else {
        switch_away_and_back();
      }

      // The messages since this step began; comparing the whole list finds a box too many as well
      // as one missing.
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
      // The rest holds for activation alone, as last_rows was taken before the input in row 7 of
      // the other pass.
      if (!on_activation) continue;
      if (!step.file) {
        EXPECT_EQ(rows_shown(w), last_rows);
        continue;
      }
      // If a reading took the days off a stock already lowered, row 1 would go from 42 to 29 and
      // then to 16.
      switch_away_and_back();
      switch_away_and_back();
      EXPECT_EQ(rows_shown(w), step.rows) << "another activation changed what the same file shows";
      // The box about the missing date came with the first reading and must not come again with
      // the two activations since.
      EXPECT_EQ(messages.size(), messages_before + (step.told.empty() ? 0U : 1U));
    }
  }
}

// A program holding Tabletten.ini for long holds the window 2 s at most: the save then says
// why it failed and keeps the input in edit mode, and a reading says why it could not read.
TEST_F(FileChangeTest, another_program_holding_the_file_holds_the_window_two_seconds_at_most) {
  std::string const path = box.path("Tabletten.ini");
  std::string const in_use = path + ": Tabletten.ini wird gerade von einem anderen Programm benutzt";
  write_supply_file(fixture("filled.ini"));
  auto& w = open();
  w.Button_Bearbeiten.click();
  w.row(1).Edit_Vorrat.set_text("55");
  {
    // Held for 10 s, well beyond the 3 s allowed below, so the window cannot pass by simply
    // waiting until the lock is gone.
    testing_support::LockHolder held(path, testing_support::LockHolder::Kind::Exclusive, 10s);
    ASSERT_TRUE(held.holding());
    auto const start = std::chrono::steady_clock::now();
    w.Button_Bearbeiten.click();
    // Leaves a second on top of the two for the rest of the work; steady_clock is not moved by
    // changes to the system time.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
    ASSERT_EQ(messages.size(), 1U);
    EXPECT_EQ(messages[0], (Message{"Fehler", "Tabletten.ini kann nicht gespeichert werden:\n" + in_use}));
    expect_editing(w);
    EXPECT_EQ(w.row(1).Edit_Vorrat.text(), "55");
    EXPECT_EQ(supply_file(), fixture("filled.ini"));

    held.let_go();
    // The same input is saved without typing it again, which shows that the refused save lost
    // nothing. The count of messages stays at 1.
    w.Button_Bearbeiten.click();
    EXPECT_EQ(messages.size(), 1U);
    expect_viewing(w);
    EXPECT_NE(supply_file().find("Vorrat1=55\n"), std::string::npos);
  }

  // The first holder ended with the block above, so this is a new lock on the file as just saved.
  testing_support::LockHolder held(path, testing_support::LockHolder::Kind::Exclusive, 10s);
  ASSERT_TRUE(held.holding());
  auto const start = std::chrono::steady_clock::now();
  // Called directly, since the window is viewing after the save and an activation then reads the
  // file.
  w.FormActivate();
  EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
  ASSERT_EQ(messages.size(), 2U);
  EXPECT_EQ(messages[1], (Message{"Fehler", "Tabletten.ini kann nicht gelesen werden:\n" + in_use}));
  expect_viewing(w);
  // The 55 comes from the save before; a reading that fails must neither empty the rows nor start
  // editing.
  EXPECT_EQ(w.row(1).Edit_Vorrat.text(), "55");
}

}  // namespace
}  // namespace window_testing
