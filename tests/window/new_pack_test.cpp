#include <string>

#include "window/UserActions.h"
#include "window/WindowFixture.h"

namespace window_testing {
namespace {

// "Packung hinzufügen …" in a stock field's context menu.
class NewPackTest : public WindowTest {};

// The box offers the amount last added to the same medication, wherever its row has moved.
TEST_F(NewPackTest, the_amount_last_added_is_offered_again_for_the_same_medication_after_its_row_moved) {
  write_supply_file(fixture("filled.ini"));
  auto& w = open();
  EXPECT_EQ(add_pack(w, 2, "50").initial, "");
  EXPECT_EQ(add_pack(w, 3, "20").initial, "");
  EXPECT_EQ(w.row(2).Edit_Vorrat.text(), "59");
  EXPECT_EQ(w.row(3).Edit_Vorrat.text(), "34");

  w.row(2).Edit_M.set_focus();
  w.Button_runterClick();
  ASSERT_EQ(w.row(3).Edit_M.text(), "Vitamin D");
  ASSERT_EQ(w.row(2).Edit_M.text(), "Schmerzmittel");

  PackBoxSeen const again = add_pack(w, 3, "");  // Return takes the amount offered
  EXPECT_EQ(again.initial, "50");
  EXPECT_EQ(again.preview_before, "Vorrat: 59 → 109");
  EXPECT_EQ(w.row(3).Edit_Vorrat.text(), "109");
  EXPECT_EQ(add_pack(w, 2, "").initial, "20");
  EXPECT_EQ(w.row(2).Edit_Vorrat.text(), "54");
  EXPECT_EQ(add_pack(w, 1, "5").initial, "") << "Blutdruck 5 mg has had no pack added";
  EXPECT_EQ(supply_file(), fixture("filled.ini"));
}

// A field that holds no number takes the amount in its place; a row without a name offers no pack.
TEST_F(NewPackTest, a_pack_replaces_a_field_without_a_number_and_an_unnamed_row_offers_none) {
  write_supply_file(fixture("filled.ini"));
  auto& w = open();
  w.Button_Bearbeiten.click();
  w.row(1).Edit_Vorrat.set_text("viele");
  PackBoxSeen const replaced = add_pack(w, 1, "30");
  EXPECT_EQ(replaced.preview_before, "Im Feld Vorrat steht keine Zahl, die Anzahl tritt an ihre Stelle.\nVorrat: ?");
  EXPECT_EQ(replaced.preview, "Im Feld Vorrat steht keine Zahl, die Anzahl tritt an ihre Stelle.\nVorrat: ? → 30");
  EXPECT_EQ(w.row(1).Edit_Vorrat.text(), "30");

  ASSERT_TRUE(w.row(4).Edit_M.text().empty());
  EXPECT_FALSE(add_pack(w, 4, "5").offered);
  EXPECT_EQ(w.row(4).Edit_Vorrat.text(), "");
  w.row(4).Edit_M.set_text("Eisen");
  EXPECT_TRUE(add_pack(w, 4, "5").offered);
  EXPECT_EQ(w.row(4).Edit_Vorrat.text(), "5");
  EXPECT_EQ(supply_file(), fixture("filled.ini"));
}

}  // namespace
}  // namespace window_testing
