#include <gdk/gdkkeysyms.h>
#include <gtk/gtk.h>

#include <functional>
#include <string>
#include <vector>

#include "ui/WindowTexts.h"
#include "widgets/MessageBox.h"
#include "window/UserActions.h"
#include "window/WindowFixture.h"

namespace window_testing {
namespace {

// Speichern asks once before it writes stocks that change by more than a count or a new pack
// explains; "Zurück" keeps the input and points at the first stock named.
using LargeChangeTest = WindowTest;

std::string question_text(std::vector<std::string> const& lines) {
  std::string text = std::string(ui::texts::kLargeChangeText) + "\n";
  for (std::string const& line : lines) text += "\n" + line;
  return text + "\n\n" + std::string(ui::texts::kLargeChangeChoicesExplained);
}

TEST_F(LargeChangeTest, only_a_change_no_count_or_pack_explains_is_asked_about_and_zurueck_keeps_it) {
  // filled.ini on 14.12.2026 shows Blutdruck 5 mg 29 at "1 tgl.", Magnesium 7 at "¼ tgl." and
  // Schilddrüse 50 µg 87 at "1 tgl.".
  struct Case {
    char const* what;
    std::function<void(ui::TForm_Tabletten& w)> input;
    std::vector<std::string> asked;  // the rows the question lists; none: no question
    int focused = 0;                 // the stock field "Zurück" leaves the focus in
  };
  auto const typed = [](int n, std::string const& stock) {
    return [n, stock](ui::TForm_Tabletten& w) { w.row(n).Edit_Vorrat.set_text(stock); };
  };
  std::vector<Case> const cases = {
      {"a small correction", typed(1, "25"), {}},
      {"a digit typed before the stock", typed(1, "529"), {"Blutdruck 5 mg: Vorrat 29 → 529 (+500)"}, 1},
      {"a digit lost", typed(6, "8"), {"Schilddrüse 50 µg: Vorrat 87 → 8 (-79)"}, 6},
      {"a pack through the box", [](ui::TForm_Tabletten& w) { add_pack(w, 1, "500"); }, {}},
      {"a typed sum", typed(1, "29+500"), {}},
      {"a pack through the box, then a digit more typed",
       [](ui::TForm_Tabletten& w) {
         add_pack(w, 1, "500");
         w.row(1).Edit_Vorrat.set_text("5290");
       },
       {"Blutdruck 5 mg: Vorrat 29 → 5290 (+5261)"},
       1},
      {"a typed sum, then a pack through the box",
       [](ui::TForm_Tabletten& w) {
         w.row(1).Edit_Vorrat.set_text("29+300");
         add_pack(w, 1, "200");
       },
       {}},
      {"a dose changed with the stock: 120 at ¼ tgl. lasts 480 days",
       [](ui::TForm_Tabletten& w) {
         w.row(1).ListBox_M.select(1);
         w.row(1).Edit_Vorrat.set_text("120");
       },
       {"Blutdruck 5 mg: Vorrat 29 → 120 (+91)"},
       1},
      {"120 at 1 tgl. lasts 120 days", typed(1, "120"), {}},
      {"two rows, listed from the top, the focus in the first",
       [](ui::TForm_Tabletten& w) {
         w.row(6).Edit_Vorrat.set_text("5");
         w.row(5).Edit_Vorrat.set_text("102");
       },
       {"Magnesium: Vorrat 7 → 102 (+95)", "Schilddrüse 50 µg: Vorrat 87 → 5 (-82)"},
       5},
      {"a new row",
       [](ui::TForm_Tabletten& w) {
         w.row(4).Edit_M.set_text("Metformin");
         w.row(4).ListBox_M.select(3);
         w.row(4).Edit_Vorrat.set_text("1000");
       },
       {"Metformin: neu, Vorrat 1000"},
       4},
  };
  for (Case const& c : cases) {
    for (ui::texts::LargeChangeAnswer const given : {Back, SaveAsEntered}) {
      SCOPED_TRACE(std::string(c.what) + ", answer " + Reply(given).button);
      if (c.asked.empty() && given == Back) continue;
      write_supply_file(fixture("filled.ini"));
      auto& w = open();
      w.Button_Bearbeiten.click();
      c.input(w);
      std::vector<std::string> const stocks_typed = [&w] {
        std::vector<std::string> stocks;
        for (int n = 1; n <= 10; ++n) stocks.push_back(w.row(n).Edit_Vorrat.text());
        return stocks;
      }();
      questions.clear();
      large_change_answer = given;
      w.Button_Bearbeiten.click();
      if (c.asked.empty()) {
        EXPECT_TRUE(questions.empty()) << questions.front();
      } else {
        ASSERT_EQ(questions.size(), 1U);
        EXPECT_EQ(questions[0].caption, ui::texts::kLargeChangeCaption);
        EXPECT_EQ(questions[0].text, question_text(c.asked));
        EXPECT_EQ(question_buttons, (std::vector<std::string>{"Speichern", "Zurück"}));
      }
      if (c.asked.empty() || given == SaveAsEntered) {
        expect_viewing(w);
        EXPECT_NE(supply_file(), fixture("filled.ini"));
      } else {
        expect_editing(w);
        EXPECT_EQ(supply_file(), fixture("filled.ini"));
        for (int n = 1; n <= 10; ++n) {
          EXPECT_EQ(w.row(n).Edit_Vorrat.text(), stocks_typed[static_cast<std::size_t>(n - 1)]) << n;
        }
        EXPECT_TRUE(w.row(c.focused).Edit_Vorrat.has_focus());
        EXPECT_EQ(w.row(c.focused).Edit_Vorrat.selection_length(),
                  static_cast<int>(w.row(c.focused).Edit_Vorrat.text().size()));
      }
    }
  }
  EXPECT_TRUE(messages.empty()) << messages.front();
}

// Asked once per Speichern: answered "Zurück", the same input is asked about again at the next
// Speichern; answered "Speichern", what was written is what the next save compares with.
TEST_F(LargeChangeTest, the_next_save_compares_with_what_the_last_one_wrote) {
  write_supply_file(fixture("filled.ini"));
  auto& w = open();
  w.Button_Bearbeiten.click();
  w.row(1).Edit_Vorrat.set_text("529");
  large_change_answer = Back;
  w.Button_Bearbeiten.click();
  w.Button_Bearbeiten.click();
  EXPECT_EQ(questions.size(), 2U);
  large_change_answer = SaveAsEntered;
  w.Button_Bearbeiten.click();
  EXPECT_EQ(questions.size(), 3U);
  expect_viewing(w);
  EXPECT_NE(supply_file().find("Vorrat1=529\n"), std::string::npos) << supply_file();

  questions.clear();
  w.Button_Bearbeiten.click();
  w.row(1).Edit_Vorrat.set_text("530");
  w.Button_Bearbeiten.click();
  ASSERT_EQ(questions.size(), 1U);
  EXPECT_EQ(questions[0].text, question_text({"Blutdruck 5 mg: Vorrat 529 → 530 (+1)"}));
  EXPECT_NE(supply_file().find("Vorrat1=530\n"), std::string::npos) << supply_file();

  questions.clear();
  w.Button_Bearbeiten.click();
  w.row(1).Edit_Vorrat.set_text("53");
  w.Button_Bearbeiten.click();
  ASSERT_EQ(questions.size(), 1U);
  EXPECT_EQ(questions[0].text, question_text({"Blutdruck 5 mg: Vorrat 530 → 53 (-477)"}));
}

// OK with unsaved input, answered "Speichern", asks about the change as well; "Zurück" keeps the
// program and the input.
TEST_F(LargeChangeTest, zurueck_after_speichern_at_ok_keeps_the_program_open) {
  write_supply_file(fixture("filled.ini"));
  auto& w = open();
  w.Button_Bearbeiten.click();
  w.row(1).Edit_Vorrat.set_text("529");
  answer = Cancel;
  widgets::set_question_box_recorder(
      [this](std::string_view caption, std::string_view text, std::vector<std::string_view> const& buttons) {
        questions.push_back({std::string(caption), std::string(text)});
        return caption == ui::texts::kLargeChangeCaption ? chosen_button(buttons, Back) : chosen_button(buttons, Save);
      });
  EXPECT_FALSE(ends_the_loop(w, Ending::Ok));
  ASSERT_EQ(questions.size(), 2U);
  EXPECT_EQ(questions[0].caption, ui::texts::kUnsavedCaption);
  EXPECT_EQ(questions[1].caption, ui::texts::kLargeChangeCaption);
  expect_editing(w);
  EXPECT_EQ(w.row(1).Edit_Vorrat.text(), "529");
  EXPECT_EQ(supply_file(), fixture("filled.ini"));
}

}  // namespace
}  // namespace window_testing
