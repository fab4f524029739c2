// "Reicht es bis …?" on the terminal (--bis) says everything lasts only when every medication
// is planned and lasts: a row without a dose, or with a stock that is no number, never does,
// however much the rest has.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "cli/PlanList.h"
#include "program/OpenedSupply.h"
#include "program/Plan.h"
#include "supply/DateTime.h"
#include "support/Sandbox.h"

namespace {

using testing_support::Sandbox;

supply::DateTime day(int y, unsigned m, unsigned d) {
  return supply::to_date_time(std::chrono::year{y} / std::chrono::month{m} / std::chrono::day{d});
}

supply::DateTime const today = day(2026, 12, 14) + 0.4;
supply::DateTime const until = day(2027, 1, 11);

// Row 1 lasts until `until` with a day to spare; the second row is the one a case adds.
std::string const lasting_row = "LetztesDatum=14.12.2026\nMedikament1=A\nEinnahme1=1 tgl.\nVorrat1=29\n";

TEST(PlanLasting, a_row_that_cannot_be_planned_never_lasts) {
  struct Case {
    std::string second_row;  // lines of row 2, or none
    bool everything_lasts;
  };
  std::vector<Case> const cases = {
      {"", true},
      {"Medikament2=B\nEinnahme2=½ tgl.\nVorrat2=100\n", true},
      {"Medikament2=B\nEinnahme2=wählen\nVorrat2=100\n", false},
      {"Medikament2=B\nVorrat2=100\n", false},
      {"Medikament2=B\nEinnahme2=1 tgl.\nVorrat2=zwanzig\n", false},
      {"Medikament2=B\nEinnahme2=1 tgl.\nVorrat2=\n", false},
      {"Medikament2=B\nEinnahme2=1 tgl.\nVorrat2=99999999999\n", false},
      {"Medikament2=B\nEinnahme2=1 tgl.\nVorrat2=100 Stück\n", false},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.second_row);
    Sandbox box;
    std::string const path = box.path("Tabletten.ini");
    box.write("Tabletten.ini", lasting_row + c.second_row);
    program::OpenedSupply const opened = program::open_supply(path, today);

    std::vector<program::PlanLine> const lines = program::plan_lines(program::planned_rows(opened), today, until);
    ASSERT_EQ(lines.size(), c.second_row.empty() ? 1U : 2U);
    EXPECT_TRUE(lines[0].planned && lines[0].covered);
    if (lines.size() == 2 && !c.everything_lasts) {
      EXPECT_FALSE(lines[1].planned);
      EXPECT_FALSE(lines[1].covered);
    }
    EXPECT_EQ(program::everything_lasts(lines), c.everything_lasts);

    cli::CommandOutput const output = cli::plan_list(opened, path, until);
    EXPECT_EQ(output.exit_code, c.everything_lasts ? program::ExitCode::Ok : program::ExitCode::NotEverythingLasts);
    EXPECT_TRUE(output.out.ends_with(std::string(c.everything_lasts ? "\nAlles" : "\nNicht alles") +
                                     " reicht bis 11.01.2027.\n"))
        << output.out;
  }
}

}  // namespace
