// The file's life of the doses beyond the daily ones: the next intake day kept beside its row
// and carried forward by an opening on a later day, a pause across saves, and a save on each
// day that keeps a weekly dose's run-out date.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "program/OpenedSupply.h"
#include "program/Plan.h"
#include "program/SupplySession.h"
#include "program/UnaskedQuestions.h"
#include "program/UseEstimates.h"
#include "supply/CalendarDay.h"
#include "supply/DateTime.h"
#include "support/Sandbox.h"
#include "support/ScopedEnvironment.h"

namespace {

using program::RowEntry;
using program::RowField;
using program::WriteEnd;
using testing_support::Sandbox;

using supply_testing::date;

// Monday 04.01.2027, in the morning.
supply::DateTime const monday = date(2027, 1, 4);

using testing_support::no_change_question;
using testing_support::no_large_change_question;

// The rows a window would send for what the session shows, as a user who changes nothing.
std::vector<RowEntry> rows_shown(program::SupplySession const& session) {
  std::vector<RowEntry> rows(10);
  for (program::OpenedSupply::Row const& row : session.shown().rows) {
    rows[static_cast<std::size_t>(row.n - 1)] = {
        row.name, row.dose, row.figures.stock_text, row.lead_days, row.figures.begun_quarters, row.figures.next_intake};
  }
  return rows;
}

struct DoseKindsSession : testing::Test {
  Sandbox box;
  Sandbox data_box;
  testing_support::ScopedEnvironment data_home{"XDG_DATA_HOME", data_box.path("daten").c_str()};
  supply::DateTime now = monday + 9.0 / 24.0;
  program::SupplySession session{[this] { return now; }, box.dir()};

  void open() {
    program::SupplySession::Opening const opening = session.open();
    ASSERT_EQ(opening.found, program::FileKind::Read) << opening.failure;
  }
  program::OpenedSupply::Row const& row(int n) {
    for (program::OpenedSupply::Row const& shown : session.shown().rows) {
      if (shown.n == n) return shown;
    }
    throw std::out_of_range("no row " + std::to_string(n));
  }
};

constexpr char const* kFile =
    "LetztesDatum=04.01.2027\n"
    "Medikament1=Vitamin D\nEinnahme1=1 wöchentl.\nEinnahmetag1= 04.01.2027 \nVorrat1=12\nVorlauf1=7\n"
    "Medikament2=Aspirin\nEinnahme2=pausiert\nVorrat2=20\nVorlauf2=7\n"
    "Medikament3=Ibuprofen\nEinnahme3=bei Bedarf\nVorrat3=30\nVorlauf3=7\n"
    "Medikament4=Ramipril\nEinnahme4=1 tgl.\nEinnahmetag4=01.01.2027\nVorrat4=40\nVorlauf4=7\n";

TEST_F(DoseKindsSession, a_later_opening_takes_the_intake_days_passed_and_moves_the_next_one_on) {
  box.write("Tabletten.ini", kFile);
  now = date(2027, 1, 12) + 9.0 / 24.0;  // the intakes of 04.01. and 11.01. are past
  open();
  EXPECT_EQ(row(1).figures.stock_text, "10");
  EXPECT_EQ(row(1).figures.date_text, "29.03.2027");
  EXPECT_EQ(session.values().at(1, RowField::Einnahmetag), "18.01.2027");
  // A pause and a dose taken as needed keep their stocks over the 8 days.
  EXPECT_EQ(row(2).figures.stock_text, "20");
  EXPECT_EQ(row(2).figures.days_text, "pausiert");
  EXPECT_EQ(row(3).figures.stock_text, "30");
  EXPECT_EQ(row(3).figures.days_text, "bei Bedarf");
  // A daily dose has no next intake day, whatever the file holds.
  EXPECT_EQ(row(4).figures.stock_text, "32");
  EXPECT_EQ(session.values().at(4, RowField::Einnahmetag), "");

  ASSERT_EQ(session.save(rows_shown(session), no_large_change_question, no_change_question).end, WriteEnd::Written);
  EXPECT_EQ(box.read("Tabletten.ini"),
            "LetztesDatum=12.01.2027\n"
            "Medikament1=Vitamin D\nEinnahme1=1 wöchentl.\nEinnahmetag1=18.01.2027\nVorrat1=10\nVorlauf1=7\n"
            "Medikament2=Aspirin\nEinnahme2=pausiert\nVorrat2=20\nVorlauf2=7\n"
            "Medikament3=Ibuprofen\nEinnahme3=bei Bedarf\nVorrat3=30\nVorlauf3=7\n"
            "Medikament4=Ramipril\nEinnahme4=1 tgl.\nVorrat4=32\nVorlauf4=7\n");
}

TEST_F(DoseKindsSession, a_save_on_each_of_twenty_days_keeps_the_weekly_run_out_date_and_the_pause) {
  box.write("Tabletten.ini", kFile);
  open();
  ASSERT_EQ(row(1).figures.date_text, "29.03.2027");
  for (int day = 1; day <= 20; ++day) {
    now = supply::add_days(monday, day) + 9.0 / 24.0;
    open();
    EXPECT_EQ(row(1).figures.date_text, "29.03.2027") << "day " << day;
    EXPECT_EQ(row(2).figures.stock_text, "20") << "day " << day;
    ASSERT_EQ(session.save(rows_shown(session), no_large_change_question, no_change_question).end, WriteEnd::Written);
  }
  now = date(2027, 1, 25) + 9.0 / 24.0;
  open();
  EXPECT_EQ(row(1).figures.stock_text, "9");
  EXPECT_EQ(row(1).figures.date_text, "29.03.2027");
  EXPECT_EQ(session.values().at(1, RowField::Einnahmetag), "25.01.2027");
}

TEST_F(DoseKindsSession, a_dose_on_intake_days_without_a_usable_next_intake_day_keeps_its_stock_and_has_no_figure) {
  box.write("Tabletten.ini",
            "LetztesDatum=04.01.2027\n"
            "Medikament1=Pflaster\nEinnahme1=1 alle 3 Tage\nEinnahmetag1=31.02.2027\nVorrat1=5\n"
            "Medikament2=Methotrexat\nEinnahme2=1 wöchentl.\nVorrat2=4\n");
  now = date(2027, 1, 10) + 9.0 / 24.0;
  open();
  for (int n : {1, 2}) {
    EXPECT_EQ(row(n).figures.days_text, "???") << n;
    EXPECT_FALSE(row(n).plan.planned) << n;
  }
  EXPECT_EQ(row(1).figures.stock_text, "5");
  EXPECT_EQ(row(2).figures.stock_text, "4");
}

TEST_F(DoseKindsSession, the_history_tells_a_pause_and_the_intake_days_taken_in_words) {
  box.write("Tabletten.ini", kFile);
  now = date(2027, 1, 12) + 9.0 / 24.0;
  open();
  std::vector<RowEntry> rows = rows_shown(session);
  rows[3].dose = "pausiert";
  rows[0].next_intake = date(2027, 1, 19);
  ASSERT_EQ(session.save(rows, no_large_change_question, no_change_question).end, WriteEnd::Written);
  program::History const recorded = session.history();
  ASSERT_EQ(recorded.records.size(), 1U);
  EXPECT_EQ(recorded.records[0].changes,
            (std::vector<std::string>{"Vitamin D: nächste Einnahme 18.01.2027 → 19.01.2027",
                                      "Ramipril: Einnahme 1 tgl. → pausiert"}));
  // The pause and the dose taken as needed took nothing; the weekly dose two intake days.
  EXPECT_EQ(recorded.records[0].taken, (std::vector<std::string>{"Vitamin D: 8 Tage, 2 Einnahmetage, 2 Tabletten",
                                                                 "Ramipril: 8 Tage, 8 Tabletten"}));
  // The row paused keeps its stock on the next day.
  now = date(2027, 1, 13) + 9.0 / 24.0;
  open();
  EXPECT_EQ(row(4).figures.stock_text, "32");
  EXPECT_EQ(row(4).figures.days_text, "pausiert");
  EXPECT_EQ(row(1).figures.next_intake, date(2027, 1, 19));
}

TEST_F(DoseKindsSession, the_plan_counts_intake_days_and_passes_over_a_pause_and_as_needed) {
  box.write("Tabletten.ini", kFile);
  now = date(2027, 1, 12) + 9.0 / 24.0;
  open();
  std::vector<program::PlannedRow> const rows = program::planned_rows(session.shown());
  // Until 01.02.: Vitamin D's intakes on 18.01. and 25.01. are covered by its 10 tablets.
  std::vector<program::PlanLine> const lines = program::plan_lines(rows, now, date(2027, 4, 12));
  ASSERT_EQ(lines.size(), 4U);
  EXPECT_EQ(lines[0].run_out, "29.03.2027");
  EXPECT_EQ(lines[0].order_by, "22.03.2027");
  // 12 intakes from 18.01. to 05.04. before 12.04.: two more than the 10 tablets.
  EXPECT_FALSE(lines[0].covered);
  EXPECT_EQ(lines[0].missing_tablets, 2);
  for (std::size_t i : {1U, 2U}) {
    EXPECT_FALSE(lines[i].planned) << lines[i].name;
    EXPECT_FALSE(lines[i].counted) << lines[i].name;
    EXPECT_EQ(lines[i].order_by, "") << lines[i].name;
    EXPECT_EQ(lines[i].missing_tablets, 0) << lines[i].name;
  }
  EXPECT_EQ(lines[1].run_out, "pausiert");
  // The run-out date's own description names the order-by date; a row without a plan has none.
  EXPECT_EQ(program::run_out_description(row(1).figures, row(1).plan),
            "reicht bis 29.03.2027, bestellen bis 22.03.2027");
  EXPECT_EQ(program::run_out_description(row(2).figures, row(2).plan), "");
  program::PlannedRow const typed = program::planned_row(1, "Vitamin D", "1 wöchentl.", row(1).figures, std::nullopt);
  EXPECT_EQ(program::run_out_description(typed.figures, typed.plan), "reicht bis 29.03.2027");
  EXPECT_EQ(lines[2].run_out, "bei Bedarf");
  // Only the counted rows decide whether everything lasts.
  EXPECT_FALSE(program::everything_lasts(lines));
  EXPECT_TRUE(program::everything_lasts(program::plan_lines(rows, now, date(2027, 1, 20))));
  EXPECT_TRUE(program::everything_lasts(std::vector<program::PlanLine>{lines[1], lines[2]}));
}

// Saves of an as-needed row, each on its day, as the history keeps them.
TEST_F(DoseKindsSession, an_as_needed_row_is_estimated_from_the_stocks_its_saves_kept) {
  box.write("Tabletten.ini",
            "LetztesDatum=04.12.2026\nMedikament1=Ibuprofen\nEinnahme1=bei Bedarf\nVorrat1=20\nVorlauf1=7\n");
  now = date(2026, 12, 4) + 9.0 / 24.0;
  open();
  EXPECT_TRUE(program::has_as_needed_row(session.shown()));
  EXPECT_FALSE(session.estimate_as_needed());  // one stock tells no use
  struct Save {
    supply::DateTime day;
    std::string stock;
  };
  // 20 → 14, a pack of 16 added (30), → 18 over 30 days: 6 + 12 tablets used.
  for (Save const& save :
       std::vector<Save>{{date(2026, 12, 14), "14"}, {date(2026, 12, 20), "30"}, {date(2027, 1, 3), "18"}}) {
    now = save.day + 9.0 / 24.0;
    open();
    std::vector<RowEntry> rows = rows_shown(session);
    rows[0].stock = save.stock;
    ASSERT_EQ(session
                  .save(
                      rows, [](auto const&) { return true; }, no_change_question)
                  .end,
              WriteEnd::Written);
  }
  // Right after the last save its stock counts as of that day.
  ASSERT_TRUE(session.estimate_as_needed());
  EXPECT_EQ(row(1).figures.days_text, "≈30");
  EXPECT_EQ(row(1).figures.date_text, "02.02.2027");
  now = monday + 9.0 / 24.0;
  open();
  EXPECT_EQ(row(1).figures.days_text, "bei Bedarf");  // before the history is read
  ASSERT_TRUE(session.estimate_as_needed());
  // 0,6 tablets a day: the 18 saved on 03.01. last 30 days from then.
  EXPECT_EQ(row(1).figures.days_text, "≈29");
  EXPECT_EQ(row(1).figures.date_text, "02.02.2027");
  ASSERT_TRUE(row(1).figures.estimate);
  EXPECT_EQ(supply::estimate_description(*row(1).figures.estimate),
            "geschätzt aus dem Verbrauch vom 04.12. bis 03.01.2027 (0,6 Tabletten am Tag)");
  EXPECT_TRUE(row(1).plan.planned);
  ASSERT_TRUE(row(1).plan.order_by);
  EXPECT_EQ(supply::format_date(*row(1).plan.order_by), "26.01.2027");
  // Planning counts by the estimate and says so: 40 days from 03.01. take 24 tablets, 6 more.
  std::vector<program::PlanLine> const lines =
      program::plan_lines(program::planned_rows(session.shown()), now, date(2027, 2, 12));
  ASSERT_EQ(lines.size(), 1U);
  EXPECT_TRUE(lines[0].estimated);
  EXPECT_EQ(lines[0].run_out, "02.02.2027 geschätzt");
  EXPECT_EQ(program::run_out_description(row(1).figures, row(1).plan),
            "reicht geschätzt bis 02.02.2027, bestellen bis 26.01.2027");
  EXPECT_FALSE(lines[0].covered);
  EXPECT_EQ(lines[0].missing_tablets, 6);
}

}  // namespace
