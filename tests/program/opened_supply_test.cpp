// What an opening makes of the lead times a supply file holds, and the plan built from it.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "program/OpenedSupply.h"
#include "program/Plan.h"
#include "supply/DateTime.h"
#include "supply/Planning.h"
#include "support/Sandbox.h"

namespace {

using testing_support::Sandbox;

supply::DateTime const today =
    supply::to_date_time(std::chrono::year{2026} / std::chrono::December / std::chrono::day{14});

program::OpenedSupply open_file(Sandbox const& box, std::string const& text) {
  box.write("Tabletten.ini", text);
  return program::open_supply(box.path("Tabletten.ini"), today);
}

TEST(OpenedSupply, a_file_without_lead_times_reads_as_the_default_and_warns_of_nothing) {
  Sandbox box;
  program::OpenedSupply const opened = open_file(
      box, "LetztesDatum=14.12.2026\nMedikament1=A\nEinnahme1=1 tgl.\nVorrat1=30\nMedikament4=B\nEinnahme4=wählen\n");
  ASSERT_EQ(opened.rows.size(), 2U);
  for (program::OpenedSupply::Row const& row : opened.rows) EXPECT_EQ(row.lead_days, 7) << row.name;
  EXPECT_EQ(opened.values.at(1, storage::RowField::Vorlauf), "7");
  EXPECT_TRUE(opened.unusable_lead_times.empty());
  EXPECT_EQ(program::unusable_lead_time_warning(opened), "");
  EXPECT_EQ(supply::format_date(opened.rows[0].plan.order_by.value_or(supply::kZeroDate)), "06.01.2027");
}

// A value that is none counts as the default, and the opening names each medication it is
// for; an unnamed row's lead time is nobody's concern.
TEST(OpenedSupply, a_lead_time_that_is_none_reads_as_the_default_and_is_named) {
  Sandbox box;
  program::OpenedSupply const opened = open_file(box,
                                                 "LetztesDatum=14.12.2026\n"
                                                 "Medikament1=A\nEinnahme1=1 tgl.\nVorrat1=30\nVorlauf1=-1\n"
                                                 "Medikament2=B\nEinnahme2=1 tgl.\nVorrat2=30\nVorlauf2=366\n"
                                                 "Medikament3=C\nEinnahme3=1 tgl.\nVorrat3=30\nVorlauf3=abc\n"
                                                 "Medikament4=D\nEinnahme4=1 tgl.\nVorrat4=30\nVorlauf4=\n"
                                                 "Medikament5=E\nEinnahme5=1 tgl.\nVorrat5=30\nVorlauf5= 21 \n"
                                                 "Medikament6=F\nEinnahme6=1 tgl.\nVorrat6=30\nVorlauf6=0\n"
                                                 "Vorlauf7=x\n");
  ASSERT_EQ(opened.rows.size(), 6U);
  std::vector<int> leads;
  for (program::OpenedSupply::Row const& row : opened.rows) leads.push_back(row.lead_days);
  EXPECT_EQ(leads, (std::vector<int>{7, 7, 7, 7, 21, 0}));
  EXPECT_EQ(opened.unusable_lead_times, (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(program::unusable_lead_time_warning(opened),
            "Keine gültige Vorlaufzeit in Tabletten.ini für A, B, C, D: es gelten 7 Tage.");
}

TEST(Plan, lines_follow_the_rows_and_say_which_have_no_plan) {
  Sandbox box;
  program::OpenedSupply const opened = open_file(box,
                                                 "LetztesDatum=11.12.2026\n"
                                                 "Medikament1=A\nEinnahme1=1 tgl.\nVorrat1=13\nVorlauf1=3\n"
                                                 "Medikament2=B\nEinnahme2=wählen\nVorrat2=30\n"
                                                 "Medikament3=C\nEinnahme3=½ tgl.\nVorrat3=1.000\n"
                                                 "Medikament5=E\nEinnahme5=½ tgl.\nVorrat5=100\nVorlauf5=30\n");
  std::vector<program::PlannedRow> const rows = program::planned_rows(opened);
  std::vector<program::PlanLine> const lines = program::plan_lines(rows, today, supply::add_days(today, 28));
  ASSERT_EQ(lines.size(), 4U);
  // 3 days passed: A has 10 tablets left, for 10 days.
  EXPECT_EQ(lines[0].stock, "10");
  EXPECT_EQ(lines[0].run_out, "24.12.2026");
  EXPECT_EQ(lines[0].order_by, "21.12.2026");
  EXPECT_FALSE(lines[0].covered);
  EXPECT_EQ(lines[0].missing_tablets, 18);
  for (std::size_t i : {1U, 2U}) {
    EXPECT_FALSE(lines[i].planned) << lines[i].name;
    EXPECT_TRUE(lines[i].counted) << lines[i].name;
    EXPECT_EQ(lines[i].missing_tablets, 0);
  }
  // In place of the run-out date: no dose chosen, or a stock that is no number, as the window shows it.
  EXPECT_EQ(lines[1].run_out, "keine Einnahme gewählt");
  EXPECT_EQ(lines[2].run_out, "???");
  EXPECT_EQ(lines[3].n, 5);
  EXPECT_TRUE(lines[3].covered);
  EXPECT_EQ(lines[3].missing_tablets, 0);
  EXPECT_FALSE(program::everything_lasts(lines));
  EXPECT_TRUE(program::everything_lasts(std::vector<program::PlanLine>{lines[3]}));
  // Beside a row that lasts, a row without a dose and one whose stock is no number each keep
  // everything from lasting on their own.
  EXPECT_FALSE(program::everything_lasts(std::vector<program::PlanLine>{lines[1], lines[3]}));
  EXPECT_FALSE(program::everything_lasts(std::vector<program::PlanLine>{lines[2], lines[3]}));
}

// One row, its lead time read from the file and typed in the dialog: a text that is none
// counts as the default where the file holds it, and gives no order-by date where it is typed;
// the run-out date is the row's in both. A row planned unchanged keeps the plan it opened with.
TEST(Plan, a_lead_time_that_is_none_has_one_rule_read_or_typed) {
  struct Case {
    std::string text;
    std::string order_by_read;   // from the file
    std::string order_by_typed;  // typed in the dialog
  };
  std::vector<Case> const cases = {
      {"007", "06.01.2027", "06.01.2027"}, {"3", "10.01.2027", "10.01.2027"}, {"400", "06.01.2027", "???"},
      {"", "06.01.2027", "???"},           {"abc", "06.01.2027", "???"},      {"-1", "06.01.2027", "???"},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE("Vorlauf1=" + c.text);
    Sandbox box;
    program::OpenedSupply const opened = open_file(
        box, "LetztesDatum=14.12.2026\nMedikament1=A\nEinnahme1=1 tgl.\nVorrat1=30\nVorlauf1=" + c.text + "\n");
    ASSERT_EQ(opened.rows.size(), 1U);
    program::OpenedSupply::Row const& row = opened.rows[0];
    std::vector<program::PlannedRow> const read = program::planned_rows(opened);
    ASSERT_EQ(read.size(), 1U);
    EXPECT_EQ(read[0].plan.order_by, row.plan.order_by);
    std::vector<program::PlannedRow> const typed = {
        program::planned_row(row.n, row.name, row.dose, row.figures, supply::lead_days(c.text))};
    for (auto const& [rows, order_by] : {std::pair{read, c.order_by_read}, std::pair{typed, c.order_by_typed}}) {
      std::vector<program::PlanLine> const lines = program::plan_lines(rows, today, today);
      ASSERT_EQ(lines.size(), 1U);
      EXPECT_TRUE(lines[0].planned);
      EXPECT_EQ(lines[0].run_out, "13.01.2027");
      EXPECT_EQ(lines[0].order_by, order_by);
    }
  }
}

}  // namespace
