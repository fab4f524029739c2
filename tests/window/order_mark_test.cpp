#include <gtk/gtk.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "storage/History.h"
#include "supply/DateTime.h"
#include "window/UserActions.h"
#include "window/WindowFixture.h"

namespace window_testing {
namespace {

// A row marked ordered in the planning dialog: input like a lead time, saved beside its row,
// moved with it, and gone with the pack that comes.
class OrderMarkWindowTest : public WindowTest {
 protected:
  // Opens the planning dialog and toggles row n's "bestellt" box as a click does; gives the box's
  // state and description after that.
  std::pair<bool, std::string> toggle_ordered(ui::TForm_Tabletten& w, int n) {
    std::pair<bool, std::string> after{false, "<no box>"};
    bool const seen = use_dialog(
        "PlanBox", [&w] { w.Button_Planen.click(); },
        [n, &after](GtkWidget* dialog) {
          GtkWidget* check = find_widget(dialog, "PlanBox_Bestellt" + std::to_string(n));
          if (check == nullptr) return;
          gtk_button_clicked(GTK_BUTTON(check));
          AtkObject* reader = gtk_widget_get_accessible(check);
          char const* description = atk_object_get_description(reader);
          after = {gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(check)) != FALSE,
                   std::string(atk_object_get_name(reader)) + " | " + (description != nullptr ? description : "")};
        });
    EXPECT_TRUE(seen);
    return after;
  }
  std::vector<std::string> last_changes() {
    storage::History const history = storage::read_history(storage::history_path(box.path("Tabletten.ini")));
    return history.records.empty() ? std::vector<std::string>{} : history.records.back().changes;
  }
};

TEST_F(OrderMarkWindowTest, a_row_marked_ordered_in_the_dialog_is_saved_moved_and_cleared_by_its_pack) {
  today = supply::to_date_time(std::chrono::year{2027} / 2 / 27) + 9.0 / 24.0;
  write_supply_file(
      "LetztesDatum=27.02.2027\n"
      "Medikament1=Ramipril 5 mg\nEinnahme1=1 tgl.\nVorrat1=5\nVorlauf1=7\n"
      "Medikament2=ASS 100\nEinnahme2=1 tgl.\nVorrat2=40\nVorlauf2=7\n");
  auto& w = open();
  EXPECT_EQ(toggle_ordered(w, 1),
            (std::pair<bool, std::string>{true, "bestellt: Ramipril 5 mg | bestellt am 27.02.2027"}));
  expect_editing(w);
  w.Button_Bearbeiten.click();
  ASSERT_TRUE(messages.empty()) << messages.front();
  EXPECT_NE(supply_file().find("Vorlauf1=7\nBestellt1=27.02.2027\n"), std::string::npos) << supply_file();
  EXPECT_EQ(last_changes(), (std::vector<std::string>{"Ramipril 5 mg: bestellt"}));

  // Two days later the row moves down with its mark, and a pack entered takes the mark away.
  today = supply::add_days(today, 2);
  auto& later = open();
  later.Button_Bearbeiten.click();
  later.row(1).Edit_M.set_focus();
  later.Button_runterClick();
  EXPECT_EQ(later.row(2).Edit_M.text(), "Ramipril 5 mg");
  later.Button_Bearbeiten.click();
  ASSERT_TRUE(messages.empty()) << messages.front();
  EXPECT_NE(
      supply_file().find("Medikament2=Ramipril 5 mg\nEinnahme2=1 tgl.\nVorrat2=3\nVorlauf2=7\nBestellt2=27.02.2027\n"),
      std::string::npos)
      << supply_file();
  later.Button_Bearbeiten.click();
  later.row(2).Edit_Vorrat.set_text("53");
  later.Button_Bearbeiten.click();
  ASSERT_TRUE(messages.empty()) << messages.front();
  EXPECT_EQ(supply_file().find("Bestellt"), std::string::npos) << supply_file();
  EXPECT_EQ(last_changes(), (std::vector<std::string>{"Ramipril 5 mg: Vorrat 3 → 53 (+50)",
                                                      "Ramipril 5 mg: Packung eingetragen, Bestellung erledigt"}));
  // The box is clear again; ticking it and unticking it leaves nothing to save.
  EXPECT_EQ(toggle_ordered(later, 2),
            (std::pair<bool, std::string>{true, "bestellt: Ramipril 5 mg | bestellt am 01.03.2027"}));
  EXPECT_EQ(toggle_ordered(later, 2), (std::pair<bool, std::string>{false, "bestellt: Ramipril 5 mg | "}));
  expect_editing(later);
}

}  // namespace
}  // namespace window_testing
