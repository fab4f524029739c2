// A row marked ordered: its day kept beside the row, the mark gone with the pack that comes, and
// the history telling both.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "program/OrderMark.h"
#include "program/SupplySession.h"
#include "program/UnaskedQuestions.h"
#include "supply/CalendarDay.h"
#include "supply/DateTime.h"
#include "supply/Planning.h"
#include "support/Sandbox.h"
#include "support/ScopedEnvironment.h"

namespace {

using program::RowEntry;
using program::RowField;
using program::WriteEnd;
using testing_support::no_change_question;
using testing_support::Sandbox;

using supply_testing::date;

TEST(OrderPending, an_order_waits_until_its_arrival_has_passed_or_two_days_before_the_run_out) {
  struct Case {
    int today;    // days after the order
    int lead;     // days
    int run_out;  // days after the order
    bool pending;
  };
  std::vector<Case> const cases = {
      {0, 7, 30, true},  {7, 7, 30, true},  {8, 7, 30, false},  // arrival passed
      {5, 7, 8, true},   {6, 7, 8, false},  {7, 7, 8, false},   // two days before the run-out
      {0, 0, 30, true},  {1, 0, 30, false}, {0, 7, 2, false},   // run out too soon to wait at all
      {-1, 7, 30, true},
  };
  supply::DateTime const ordered = date(2027, 2, 27);
  for (Case const& c : cases) {
    EXPECT_EQ(supply::order_pending(ordered + 0.3, c.lead, supply::add_days(ordered, c.run_out),
                                    supply::add_days(ordered, c.today) + 0.7),
              c.pending)
        << "day " << c.today << ", lead " << c.lead << ", run-out " << c.run_out;
  }
}

struct OrderMark : testing::Test {
  Sandbox box;
  Sandbox data_box;
  testing_support::ScopedEnvironment data_home{"XDG_DATA_HOME", data_box.path("daten").c_str()};
  supply::DateTime now = date(2027, 2, 27) + 9.0 / 24.0;
  program::SupplySession session{[this] { return now; }, box.dir()};

  void open() { ASSERT_EQ(session.open().found, program::FileKind::Read); }
  std::vector<RowEntry> rows_shown() {
    std::vector<RowEntry> rows(10);
    for (program::OpenedSupply::Row const& row : session.shown().rows) {
      rows[static_cast<std::size_t>(row.n - 1)] = {row.name,
                                                   row.dose,
                                                   row.figures.stock_text,
                                                   row.lead_days,
                                                   row.figures.begun_quarters,
                                                   row.figures.next_intake,
                                                   row.ordered_on};
    }
    return rows;
  }
  void save(std::vector<RowEntry> const& rows) {
    ASSERT_EQ(session
                  .save(
                      rows, [](auto const&) { return true; }, no_change_question)
                  .end,
              WriteEnd::Written);
  }
  [[nodiscard]] std::vector<std::string> last_changes() const {
    program::History const history = session.history();
    return history.records.empty() ? std::vector<std::string>{} : history.records.back().changes;
  }
};

constexpr char const* kFile =
    "LetztesDatum=27.02.2027\n"
    "Medikament1=Ramipril 5 mg\nEinnahme1=1 tgl.\nVorrat1=10\nVorlauf1=7\n"
    "Medikament2=ASS 100\nEinnahme2=1 tgl.\nVorrat2=40\nVorlauf2=7\nBestellt2= 20.02.2027 \n";

TEST_F(OrderMark, a_mark_is_kept_beside_its_row_until_a_pack_comes_and_the_history_tells_both) {
  box.write("Tabletten.ini", kFile);
  open();
  EXPECT_FALSE(session.shown().rows[0].ordered_on);
  EXPECT_EQ(session.shown().rows[1].ordered_on, date(2027, 2, 20));

  std::vector<RowEntry> rows = rows_shown();
  rows[0].ordered_on = date(2027, 2, 27);
  save(rows);
  EXPECT_EQ(last_changes(), (std::vector<std::string>{"Ramipril 5 mg: bestellt"}));
  EXPECT_EQ(box.read("Tabletten.ini"),
            "LetztesDatum=27.02.2027\n"
            "Medikament1=Ramipril 5 mg\nEinnahme1=1 tgl.\nVorrat1=10\nVorlauf1=7\nBestellt1=27.02.2027\n"
            "Medikament2=ASS 100\nEinnahme2=1 tgl.\nVorrat2=40\nVorlauf2=7\nBestellt2=20.02.2027\n");

  // Three days on, the pack of 50 comes for Ramipril: the mark goes; ASS falls and keeps its own.
  now = date(2027, 3, 2) + 9.0 / 24.0;
  open();
  rows = rows_shown();
  rows[0].stock = "57";
  rows[1].stock = "36";
  save(rows);
  EXPECT_EQ(last_changes(), (std::vector<std::string>{"Ramipril 5 mg: Vorrat 7 → 57 (+50)",
                                                      "Ramipril 5 mg: Packung eingetragen, Bestellung erledigt",
                                                      "ASS 100: Vorrat 37 → 36 (-1)"}));
  EXPECT_FALSE(session.shown().rows[0].ordered_on);
  EXPECT_EQ(session.shown().rows[1].ordered_on, date(2027, 2, 20));
  EXPECT_EQ(session.values().at(1, RowField::Bestellt), "");
  EXPECT_EQ(session.values().at(2, RowField::Bestellt), "20.02.2027");

  // A mark taken back without a pack says so.
  rows = rows_shown();
  rows[1].ordered_on.reset();
  save(rows);
  EXPECT_EQ(last_changes(), (std::vector<std::string>{"ASS 100: Bestellung zurückgenommen"}));
}

TEST_F(OrderMark, an_order_day_that_is_no_date_is_no_mark) {
  box.write("Tabletten.ini",
            "LetztesDatum=27.02.2027\nMedikament1=A\nEinnahme1=1 tgl.\nVorrat1=10\nBestellt1=gestern\n"
            "Bestellt2=27.02.2027\n");
  open();
  EXPECT_FALSE(session.shown().rows[0].ordered_on);
  save(rows_shown());
  EXPECT_EQ(box.read("Tabletten.ini"),
            "LetztesDatum=27.02.2027\nMedikament1=A\nEinnahme1=1 tgl.\nVorrat1=10\nVorlauf1=7\n");
}

TEST_F(OrderMark, marking_outside_the_window_saves_only_over_the_file_as_read) {
  box.write("Tabletten.ini", kFile);
  open();
  program::OrderMarking const marked = program::mark_ordered(session, {"Ramipril 5 mg"});
  EXPECT_TRUE(marked.written) << marked.reason;
  EXPECT_NE(box.read("Tabletten.ini").find("Vorlauf1=7\nBestellt1=27.02.2027\n"), std::string::npos)
      << box.read("Tabletten.ini");
  EXPECT_NE(box.read("Tabletten.ini").find("Bestellt2=20.02.2027\n"), std::string::npos) << "the other mark stays";
  EXPECT_EQ(last_changes(), (std::vector<std::string>{"Ramipril 5 mg: bestellt"}));

  // A file changed since the session read it is left to the window.
  open();
  box.write("Tabletten.ini", std::string(kFile) + "Medikament3=Neu\nEinnahme3=1 tgl.\nVorrat3=3\n");
  std::string const changed = box.read("Tabletten.ini");
  program::OrderMarking const refused = program::mark_ordered(session, {"ASS 100"});
  EXPECT_FALSE(refused.written);
  EXPECT_EQ(
      refused.reason,
      "Tabletten.ini wurde inzwischen geändert. Die Bestellung bitte im Fenster vermerken (Planen …, „bestellt“).");
  EXPECT_EQ(box.read("Tabletten.ini"), changed);

  // So is a file whose rows the window's check would refuse.
  box.write("Tabletten.ini", "LetztesDatum=27.02.2027\nMedikament1=A\nEinnahme1=5 tgl.\nVorrat1=10\n");
  open();
  program::OrderMarking const unchecked = program::mark_ordered(session, {"A"});
  EXPECT_FALSE(unchecked.written);
  EXPECT_NE(unchecked.reason.find("erst im Fenster zu prüfen"), std::string::npos) << unchecked.reason;
  EXPECT_EQ(box.read("Tabletten.ini"), "LetztesDatum=27.02.2027\nMedikament1=A\nEinnahme1=5 tgl.\nVorrat1=10\n");
}

}  // namespace
