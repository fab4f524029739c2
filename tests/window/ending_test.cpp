#include <gtk/gtk.h>

#include <cerrno>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "storage/FileOperations.h"
#include "widgets/Form.h"
#include "widgets/MessageBox.h"
#include "window/UserActions.h"
#include "window/WindowFixture.h"

namespace window_testing {
namespace {

// Ending the program: OK and the window's close request, with and without unsaved input.
class EndingTest : public WindowTest {};

TEST_F(EndingTest, ok_ends_the_program_without_saving) {
  write_supply_file(fixture("filled.ini"));
  auto& w = open();
  w.Button_Bearbeiten.click();
  // The stock read is 29 on the test's day, so 1000 is input that differs from the file.
  w.row(1).Edit_Vorrat.set_text("1000");
  // Asked about the unsaved input, the answer is "Verwerfen".
  widgets::set_question_box_recorder(
      [](auto, auto, std::vector<std::string_view> const& buttons) { return chosen_button(buttons, Discard); });
  // Queued instead of clicked directly, because the click has to end a loop that starts running
  // only at gtk_main below.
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
  // A deadline that fired has removed its own source, and GLib warns about removing an unknown id.
  // One still pending must go, or it would later write to timed_out after this test has returned.
  if (!timed_out) g_source_remove(deadline);
  ASSERT_FALSE(timed_out) << "OK did not end the loop";
  EXPECT_EQ(supply_file(), fixture("filled.ini"));
}

// OK and the window manager's close request end at once while the rows show what was last read
// or saved; otherwise they ask, and only "Verwerfen" or a save that succeeds ends the program.
TEST_F(EndingTest, ending_with_unsaved_input_asks_and_ends_only_once_it_is_saved_or_discarded) {
  std::vector<Reply> replies;                           // to the questions in turn
  std::vector<std::vector<std::string>> buttons_asked;  // as shown, without their mnemonics' marks
  widgets::set_question_box_recorder(
      [&](std::string_view caption, std::string_view text, std::vector<std::string_view> const& buttons) {
        questions.push_back({std::string(caption), std::string(text)});
        buttons_asked.emplace_back();
        for (std::string_view const button : buttons) buttons_asked.back().push_back(without_mnemonic(button));
        if (replies.empty()) {
          ADD_FAILURE() << "not expected: " << text;
          return buttons.size() - 1;
        }
        Reply const reply = replies.front();
        replies.erase(replies.begin());
        return chosen_button(buttons, reply);
      });
  std::optional<storage::ReplacedFileOperations> fault;
  auto const failing_save = [&fault] {
    storage::FileOperations faulty = storage::file_operations();
    faulty.fsync = [](int) { return errno = EIO, -1; };
    fault.emplace(faulty);
  };

  std::string const read = fixture("filled.ini");
  std::string const other = "LetztesDatum=14.12.2026\nMedikament2=Anders\nEinnahme2=1 tgl.\nVorrat2=3\nVorlauf2=7\n";
  // What a save on the test's day writes of the rows as read, and of them with one line changed.
  std::string const saved =
      "LetztesDatum=14.12.2026\n"
      "Medikament1=Blutdruck 5 mg\nEinnahme1=1 tgl.\nVorrat1=29\nVorlauf1=7\n"
      "Medikament2=Vitamin D\nEinnahme2=½ tgl.\nVorrat2=9\nAnbruch2=2\nVorlauf2=7\n"
      "Medikament3=Schmerzmittel\nEinnahme3=2 tgl.\nVorrat3=14\nVorlauf3=7\n"
      "Medikament5=Magnesium\nEinnahme5=¼ tgl.\nVorrat5=7\nAnbruch5=1\nVorlauf5=7\n"
      "Medikament6=Schilddrüse 50 µg\nEinnahme6=1 tgl.\nVorrat6=87\nVorlauf6=7\n";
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
    std::vector<Reply> replies;  // the first to the question about unsaved input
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
       saved_with("Medikament5=Magnesium\nEinnahme5=¼ tgl.\nVorrat5=7\nAnbruch5=1\nVorlauf5=7",
                  "Medikament4=Magnesium\nEinnahme4=¼ tgl.\nVorrat4=7\nAnbruch4=1\nVorlauf4=7"),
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

}  // namespace
}  // namespace window_testing
