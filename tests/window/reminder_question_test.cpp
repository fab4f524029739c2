#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "program/Autostart.h"
#include "window/WindowFixture.h"

namespace window_testing {
namespace {

using ui::texts::ReminderAnswer;

Message reminder_question() {
  return {std::string(ui::texts::kReminderCaption), std::string(ui::texts::kReminderText)};
}

// After the first save into the user's data folder, the window asks once whether to remind at
// login; the answer is the user's autostart entry, which keeps the question from coming again.
class ReminderQuestionTest : public WindowTest {
 protected:
  [[nodiscard]] std::string entry() const {
    return home_box.path("einstellungen/autostart/") + std::string(program::kAutostartEntryName);
  }

  // Opens the window as a program whose folder the user may not write, which sends the file to
  // the data folder, and saves one row.
  ui::TForm_Tabletten& save_first_row(bool data_folder) {
    if (data_folder) ::chmod(box.dir().c_str(), 0555);
    auto& w = open();
    messages.clear();
    w.row(1).Edit_M.set_text("Eisen");
    w.row(1).ListBox_M.select(3);
    w.row(1).Edit_Vorrat.set_text("20");
    w.Button_Bearbeiten.click();
    return w;
  }
  void TearDown() override {
    ::chmod(box.dir().c_str(), 0777);
    WindowTest::TearDown();
  }
};

TEST_F(ReminderQuestionTest, the_first_save_into_the_data_folder_asks_once_and_keeps_the_answer) {
  struct Case {
    ReminderAnswer answer;
    bool hidden;  // the entry hides itself
  };
  for (Case const c : {Case{Yes, false}, Case{No, true}}) {
    std::filesystem::remove_all(home_box.path("daten"));
    std::filesystem::remove_all(home_box.path("einstellungen"));
    questions.clear();
    reminder_answer = c.answer;
    auto& w = save_first_row(true);
    expect_viewing(w);
    EXPECT_TRUE(messages.empty()) << messages.front();
    ASSERT_EQ(questions, std::vector<Message>{reminder_question()});
    EXPECT_EQ(question_buttons, (std::vector<std::string>{"Ja", "Nein"}));
    std::string const text = read_file(entry());
    EXPECT_NE(text.find("Exec="), std::string::npos) << text;
    EXPECT_EQ(text.find("Hidden=true\n") != std::string::npos, c.hidden) << text;
    EXPECT_EQ(program::reminder_at_login(), !c.hidden);

    // A later save asks nothing, nor does a first save again once the file is gone.
    w.Button_Bearbeiten.click();
    w.row(1).Edit_Vorrat.set_text("19");
    w.Button_Bearbeiten.click();
    std::filesystem::remove(data_home + "/tabletten/Tabletten.ini");
    auto& again = save_first_row(true);
    expect_viewing(again);
    EXPECT_EQ(questions.size(), 1U);
    EXPECT_EQ(read_file(entry()), text);
  }
}

// An entry of the user's own, also a link that leads nowhere, is the user's choice: the first
// save asks nothing and leaves it as it is.
TEST_F(ReminderQuestionTest, the_users_own_entry_keeps_the_first_save_from_asking) {
  for (bool const link : {false, true}) {
    SCOPED_TRACE(link ? "a link" : "an entry");
    std::filesystem::remove_all(home_box.path("daten"));
    std::filesystem::remove_all(home_box.path("einstellungen"));
    std::filesystem::create_directories(home_box.path("einstellungen/autostart"));
    if (link) {
      std::filesystem::create_symlink(home_box.path("nirgends"), entry());
    } else {
      home_box.write("einstellungen/autostart/" + std::string(program::kAutostartEntryName),
                     "[Desktop Entry]\nType=Application\nName=Meine\nExec=tabletten --erinnern=14\n");
    }
    std::string const before = read_file(entry());
    questions.clear();
    reminder_answer = No;
    auto& w = save_first_row(true);
    expect_viewing(w);
    EXPECT_TRUE(questions.empty()) << questions.front();
    EXPECT_EQ(std::filesystem::is_symlink(entry()), link);
    EXPECT_EQ(read_file(entry()), before);
    EXPECT_NE(read_file(data_home + "/tabletten/Tabletten.ini"), "<missing>");
  }
}

// A program that keeps its file beside itself is one the user runs from its folder: it asks
// nothing and writes no entry.
TEST_F(ReminderQuestionTest, a_file_beside_the_program_never_asks) {
  auto& w = save_first_row(false);
  expect_viewing(w);
  EXPECT_TRUE(messages.empty()) << messages.front();
  EXPECT_TRUE(questions.empty()) << questions.front();
  EXPECT_EQ(box.listing(), "Tabletten-Verlauf.txt Tabletten.ini ");
  EXPECT_EQ(read_file(entry()), "<missing>");
}

// An entry that cannot be written is told in the "Fehler" box with the folder and the reason;
// the file is saved all the same.
TEST_F(ReminderQuestionTest, an_entry_that_cannot_be_written_is_told_with_the_reason) {
  std::filesystem::create_directories(home_box.path("einstellungen"));
  ::chmod(home_box.path("einstellungen").c_str(), 0555);
  reminder_answer = Yes;
  auto& w = save_first_row(true);
  ::chmod(home_box.path("einstellungen").c_str(), 0755);
  expect_viewing(w);
  EXPECT_EQ(questions.size(), 1U);
  EXPECT_EQ(messages,
            (std::vector<Message>{{"Fehler", std::string(ui::texts::kReminderFailure) +
                                                 home_box.path("einstellungen/autostart") + ": Keine Berechtigung"}}));
  EXPECT_NE(read_file(data_home + "/tabletten/Tabletten.ini"), "<missing>");
}

}  // namespace
}  // namespace window_testing
