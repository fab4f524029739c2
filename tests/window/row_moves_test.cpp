#include <gtk/gtk.h>

#include <memory>
#include <string>
#include <vector>

#include "window/WindowFixture.h"

namespace window_testing {
namespace {

// The marked row, and moving it with the arrow buttons.
class RowMoveTest : public WindowTest {
 protected:
  // A window opened without ever being shown: no field has had the focus.
  ui::TForm_Tabletten& open_unshown() {
    unshown_ = std::make_unique<ui::TForm_Tabletten>(ui::Environment{[this] { return today; }, box.dir(), 1.0});
    unshown_->FormActivate();
    return *unshown_;
  }

 private:
  std::unique_ptr<ui::TForm_Tabletten> unshown_;
};

TEST_F(RowMoveTest, moving_a_row_exchanges_all_six_values_and_the_mark_follows) {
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
    Color const expected = n == 2 ? clYellow : clDefault;
    EXPECT_EQ(w.row(n).Edit_M.color(), expected) << n;
    EXPECT_EQ(w.row(n).Edit_Vorrat.color(), expected) << n;
    std::string const mark = n == 2 ? "markierte Zeile" : "";
    EXPECT_EQ(w.row(n).Edit_M.accessible_description(), mark) << n;
    EXPECT_EQ(w.row(n).Edit_Vorrat.accessible_description(), mark) << n;
  }
  EXPECT_EQ(w.Panel_HochRunter.color(), clYellow);
  EXPECT_EQ(w.row(2).Shape.accessible_description(), "gelb: Vorrat reicht 8 bis 30 Tage");
  EXPECT_EQ(w.row(2).Shape.accessible_name(), "Ampel 2: gelb, Vorrat reicht 8 bis 30 Tage");
  EXPECT_EQ(w.row(5).Shape.accessible_description(), "leere Zeile");
  EXPECT_EQ(w.row(5).Shape.accessible_name(), "Ampel 5: leere Zeile");

  w.Button_runter.click();
  w.Button_hoch.click();
  EXPECT_EQ(shown(w, 2), row5);
  EXPECT_EQ(shown(w, 3), row2);

  w.Button_Bearbeiten.click();
  // The begun tablet moves with its row.
  EXPECT_NE(supply_file().find("Medikament2=Magnesium\nEinnahme2=¼ tgl.\nVorrat2=7\nAnbruch2=1\nVorlauf2=7\n"
                               "Medikament3=Vitamin D\nEinnahme3=½ tgl.\nVorrat3=9\nAnbruch3=2\nVorlauf3=7\n"
                               "Medikament4=Schmerzmittel\n"),
            std::string::npos)
      << supply_file();
}

// An arrow moves nothing at the ends, from a row without a name, or without a marked row, but
// it starts editing all the same.
TEST_F(RowMoveTest, moving_nothing_at_the_ends_without_a_mark_or_name_still_starts_editing) {
  struct Case {
    char const* what;
    bool shown;   // a window never shown has had no focus to mark a row
    int focused;  // the row whose name field is given the focus; 0 for none
    int marked;
    bool upwards;
  };
  std::vector<Case> const cases = {
      // The first focus of the window marks row 1; the paint took its yellow.
      {"the top row upwards", true, 0, 1, true},
      {"the bottom row downwards", true, 10, 10, false},
      {"a row without a name, below a named one", true, 4, 4, true},
      {"no row marked", false, 0, 0, false},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    write_supply_file(fixture("filled.ini"));
    auto& w = c.shown ? open() : open_unshown();
    if (c.focused != 0) w.row(c.focused).Edit_M.set_focus();
    ASSERT_EQ(w.CurrentRow(), c.marked);
    std::vector<ShownRow> const before = rows_shown(w);
    (c.upwards ? w.Button_hoch : w.Button_runter).click();
    expect_editing(w);
    EXPECT_EQ(rows_shown(w), before);
    EXPECT_EQ(w.CurrentRow(), c.marked);
  }
}

// A name of one blank is a name and moves; a list without a selection gives its neighbour "wählen".
TEST_F(RowMoveTest, a_name_of_one_blank_moves_and_a_list_without_a_choice_arrives_as_waehlen) {
  write_supply_file(fixture("filled.ini"));
  auto& w = open();
  w.row(4).Edit_M.set_focus();
  w.row(4).Edit_M.set_text(" ");
  w.row(4).ListBox_M.select(-1);
  w.Button_runter.click();
  EXPECT_EQ(w.row(5).Edit_M.text(), " ");
  EXPECT_EQ(w.row(5).ListBox_M.selected_text(), "wählen");
  EXPECT_EQ(w.row(4).Edit_M.text(), "Magnesium");
  EXPECT_EQ(w.CurrentRow(), 5);
}

// Focus given in code marks the row at once, though the window holds no X focus.
TEST_F(RowMoveTest, focus_given_in_code_marks_the_row_of_a_window_without_the_x_focus) {
  write_supply_file(fixture("filled.ini"));
  auto& w = open_unshown();
  w.row(3).Edit_Vorrat.set_focus();
  EXPECT_EQ(w.CurrentRow(), 3);
  EXPECT_EQ(w.row(3).Edit_M.color(), clYellow);
}

TEST_F(RowMoveTest, painting_takes_the_yellow_from_row_one_only) {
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

}  // namespace
}  // namespace window_testing
