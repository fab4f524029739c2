// The terminal and the reminder on a file with the doses beyond the daily ones: a weekly dose
// due by its order-by date, a pause never due, and a dose taken as needed due by the estimate
// its saves give, or never without one.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "cli/PlanList.h"
#include "cli/ReminderText.h"
#include "cli/SupplyList.h"
#include "program/SupplySession.h"
#include "program/UseEstimates.h"
#include "supply/CalendarDay.h"
#include "supply/DateTime.h"
#include "support/Sandbox.h"
#include "support/ScopedEnvironment.h"

namespace {

using testing_support::Sandbox;

using supply_testing::date;

constexpr char const* kFile =
    "LetztesDatum=04.12.2026\n"
    "Medikament1=Vitamin D\nEinnahme1=1 wöchentl.\nEinnahmetag1=07.12.2026\nVorrat1=6\nVorlauf1=7\n"
    "Medikament2=Aspirin\nEinnahme2=pausiert\nVorrat2=0\nVorlauf2=7\n"
    "Medikament3=Ibuprofen\nEinnahme3=bei Bedarf\nVorrat3=20\nVorlauf3=7\n";

struct DoseKindsTerminal : testing::Test {
  Sandbox box;
  Sandbox data_box;
  testing_support::ScopedEnvironment data_home{"XDG_DATA_HOME", data_box.path("daten").c_str()};
  supply::DateTime now = date(2026, 12, 4) + 9.0 / 24.0;

  // Saves Ibuprofen's stock on the day `day` through the normal save path, the other rows as shown.
  void save_as_needed_stock(supply::DateTime day, std::string const& stock) {
    now = day + 9.0 / 24.0;
    program::SupplySession session{[this] { return now; }, box.dir()};
    ASSERT_EQ(session.open().found, program::FileKind::Read);
    std::vector<program::RowEntry> rows(10);
    for (program::OpenedSupply::Row const& row : session.shown().rows) {
      rows[static_cast<std::size_t>(row.n - 1)] = {row.name,
                                                   row.dose,
                                                   row.figures.stock_text,
                                                   row.lead_days,
                                                   row.figures.begun_quarters,
                                                   row.figures.next_intake};
    }
    rows[2].stock = stock;
    program::WriteOutcome const outcome = session.save(
        rows, [](auto const&) { return true; }, [](program::FileChange) { return program::ChangeChoice::Cancel; });
    ASSERT_EQ(outcome.end, program::WriteEnd::Written) << outcome.error;
  }
};

TEST_F(DoseKindsTerminal, without_an_estimate_only_the_weekly_dose_is_due) {
  box.write("Tabletten.ini", kFile);
  // 11.01.2027: the intakes from 07.12. to 04.01. took 5 tablets; the sixth, taken today, lasts
  // to 18.01., a lead time later than today.
  program::OpenedSupply const opened = program::open_supply_estimated(box.path("Tabletten.ini"), date(2027, 1, 11));
  std::optional<cli::ReminderMessage> const message = cli::reminder_message(opened, "Tabletten.ini", std::nullopt);
  ASSERT_TRUE(message);
  EXPECT_EQ(message->body, "Vitamin D: heute bestellen, reicht bis 18.01.2027");
  // A pause is never due, not even for the days asked: its stock of 0 is no emergency.
  std::optional<cli::ReminderMessage> const within = cli::reminder_message(opened, "Tabletten.ini", 365);
  ASSERT_TRUE(within);
  EXPECT_EQ(within->body, "Vitamin D: noch 7 Tage, bis 18.01.2027");

  std::string const list = cli::supply_list_text(opened);
  // The pause and the dose taken as needed light no lamp and have no order-by date to miss.
  EXPECT_NE(list.find("Medikament  Einnahme     Vorrat        Tage  Datum       Ampel  Bestellen bis\n"
                      "Vitamin D   1 wöchentl.       1           7  18.01.2027  rot    11.01.2027\n"
                      "Aspirin     pausiert          0    pausiert  pausiert    keine\n"
                      "Ibuprofen   bei Bedarf       20  bei Bedarf  bei Bedarf  keine\n"),
            std::string::npos)
      << list;
}

TEST_F(DoseKindsTerminal, an_as_needed_row_is_due_by_its_estimate_and_told_as_estimated) {
  box.write("Tabletten.ini", kFile);
  save_as_needed_stock(date(2026, 12, 19), "14");
  save_as_needed_stock(date(2027, 1, 3), "8");
  // 20 → 8 over 30 days: 0,4 a day, so the 8 tablets of 03.01. last to 23.01.; due from 16.01.
  program::OpenedSupply const opened = program::open_supply_estimated(box.path("Tabletten.ini"), date(2027, 1, 17));
  std::optional<cli::ReminderMessage> const message = cli::reminder_message(opened, "Tabletten.ini", std::nullopt);
  ASSERT_TRUE(message);
  EXPECT_EQ(message->body,
            "Vitamin D: überfällig seit 11.01., reicht noch 1 Tag (bis 18.01.2027)\n"
            "Ibuprofen: bei Bedarf, reicht geschätzt bis 23.01.2027");
  std::string const list = cli::supply_list_text(opened);
  EXPECT_NE(list.find("Ibuprofen   bei Bedarf        8        ≈6  23.01.2027  rot    16.01.2027\n"), std::string::npos)
      << list;
}

TEST_F(DoseKindsTerminal, bis_succeeds_when_only_a_pause_and_as_needed_lack_a_figure) {
  box.write("Tabletten.ini",
            "LetztesDatum=04.01.2027\n"
            "Medikament1=Aspirin\nEinnahme1=pausiert\nVorrat1=0\nVorlauf1=7\n"
            "Medikament2=Ibuprofen\nEinnahme2=bei Bedarf\nVorrat2=20\nVorlauf2=7\n"
            "Medikament3=Vitamin D\nEinnahme3=1 wöchentl.\nEinnahmetag3=04.01.2027\nVorrat3=12\nVorlauf3=7\n");
  std::string const path = box.path("Tabletten.ini");
  program::OpenedSupply const opened = program::open_supply_estimated(path, date(2027, 1, 4) + 0.4);
  cli::CommandOutput const lasting = cli::plan_list(opened, path, date(2027, 3, 29));
  EXPECT_EQ(lasting.exit_code, program::ExitCode::Ok);
  EXPECT_NE(lasting.out.find("Aspirin     pausiert          0  pausiert         0\n"), std::string::npos)
      << lasting.out;
  EXPECT_NE(lasting.out.find("Ibuprofen   bei Bedarf       20  bei Bedarf       0\n"), std::string::npos)
      << lasting.out;
  EXPECT_NE(lasting.out.find("Alles reicht bis 29.03.2027."), std::string::npos) << lasting.out;
  // A day later the weekly dose lacks its thirteenth tablet.
  cli::CommandOutput const short_one = cli::plan_list(opened, path, date(2027, 3, 30));
  EXPECT_EQ(short_one.exit_code, program::ExitCode::NotEverythingLasts);
  EXPECT_NE(short_one.out.find("Vitamin D   1 wöchentl.      12  29.03.2027       1\n"), std::string::npos)
      << short_one.out;
}

}  // namespace
