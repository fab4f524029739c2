#include <string>
#include <vector>

#include "storage/History.h"
#include "supply/DateTime.h"
#include "window/WindowFixture.h"

namespace window_testing {
namespace {

// A save on a red day keeps the begun tablets: opened four days later, every row shows the
// run-out date it showed before the save, a pack's days added.
class BegunTabletTest : public WindowTest {};

TEST_F(BegunTabletTest, a_save_on_a_red_day_moves_no_run_out_date) {
  write_supply_file(fixture("filled.ini"));
  auto& w = open();
  ASSERT_EQ(w.Label_Speichermitteilung.caption(), "(optimaler Zeitpunkt: in 3 Tagen)");
  ASSERT_EQ(w.Shape11.brush_color(), clRed);
  std::vector<ShownRow> expected = filled_rows();

  // A pack of 10 for Vitamin D, whose half tablet is begun: 20 days more, and no day of the half.
  w.Button_Bearbeiten.click();
  w.row(2).Edit_Vorrat.set_text("19");
  expected[1] = {"Vitamin D", "½ tgl.", "19", "37", "20.01.2027", clGreen};
  EXPECT_EQ(shown(w, 2), expected[1]);
  w.Button_Bearbeiten.click();
  EXPECT_TRUE(messages.empty());
  expect_viewing(w);
  EXPECT_EQ(rows_shown(w), expected);
  std::string const saved = supply_file();
  EXPECT_NE(saved.find("Vorrat2=19\nAnbruch2=2\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("Vorrat5=7\nAnbruch5=1\n"), std::string::npos) << saved;
  std::vector<std::string> const taken =
      storage::read_history(storage::history_path(box.path("Tabletten.ini"))).records.back().taken;
  EXPECT_EQ(taken,
            (std::vector<std::string>{"Blutdruck 5 mg: 13 Tage, 13 Tabletten", "Vitamin D: 13 Tage, 6½ Tabletten",
                                      "Schmerzmittel: 13 Tage, 26 Tabletten", "Magnesium: 13 Tage, 3¼ Tabletten",
                                      "Schilddrüse 50 µg: 13 Tage, 13 Tabletten"}));

  today = supply::add_days(today, 4);
  switch_away_and_back();
  EXPECT_EQ(w.Label_Tage.caption(), "4");
  std::vector<ShownRow> const later = rows_shown(w);
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(later[i].name, expected[i].name);
    EXPECT_EQ(later[i].date, expected[i].date) << expected[i].name;
  }
  EXPECT_EQ(shown(w, 2), (ShownRow{"Vitamin D", "½ tgl.", "17", "33", "20.01.2027", clGreen}));
  EXPECT_EQ(shown(w, 5), (ShownRow{"Magnesium", "¼ tgl.", "6", "23", "10.01.2027", clYellow}));
}

}  // namespace
}  // namespace window_testing
