// The reminder and a row marked ordered: quiet while the pack may still come, due again once it
// is late or the stock nearly gone, and told as ordered.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "cli/ReminderText.h"
#include "program/OpenedSupply.h"
#include "supply/CalendarDay.h"
#include "supply/DateTime.h"
#include "support/Sandbox.h"

namespace {

using supply_testing::date;

// Saved on 27.02.2027: Ramipril lasts to 04.03., to be ordered 7 days ahead, so by 25.02.;
// ordered on 27.02., its pack is expected by 06.03.
std::string file(std::string const& order_mark) {
  return "LetztesDatum=27.02.2027\nMedikament1=Ramipril 5 mg\nEinnahme1=1 tgl.\nVorrat1=5\nVorlauf1=7\n" + order_mark;
}

TEST(OrderMarkReminder, an_order_is_quiet_until_two_days_before_the_run_out_and_then_told_as_ordered) {
  testing_support::Sandbox box;
  struct Case {
    std::string mark;
    supply::DateTime day;
    std::optional<std::string> body;  // nothing: no notification
    cli::ReminderUrgency urgency;
  };
  std::vector<Case> const cases = {
      {"", date(2027, 2, 28), "Ramipril 5 mg: überfällig seit 25.02., reicht noch 4 Tage (bis 04.03.2027)",
       cli::ReminderUrgency::Critical},
      {"Bestellt1=27.02.2027\n", date(2027, 2, 27), std::nullopt, cli::ReminderUrgency::Normal},
      {"Bestellt1=27.02.2027\n", date(2027, 3, 1), std::nullopt, cli::ReminderUrgency::Normal},
      {"Bestellt1=27.02.2027\n", date(2027, 3, 2), "Ramipril 5 mg: bestellt am 27.02., noch nicht eingetragen",
       cli::ReminderUrgency::Critical},
      // A mark that is no date is no mark.
      {"Bestellt1=irgendwann\n", date(2027, 2, 28),
       "Ramipril 5 mg: überfällig seit 25.02., reicht noch 4 Tage (bis 04.03.2027)", cli::ReminderUrgency::Critical},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.mark + " on " + supply::format_date(c.day));
    box.write("Tabletten.ini", file(c.mark));
    program::OpenedSupply const opened = program::open_supply(box.path("Tabletten.ini"), c.day + 9.0 / 24.0);
    std::optional<cli::ReminderMessage> const message = cli::reminder_message(opened, "Tabletten.ini", std::nullopt);
    ASSERT_EQ(message.has_value(), c.body.has_value()) << (message ? message->body : "");
    if (!message) continue;
    EXPECT_EQ(message->body, *c.body);
    EXPECT_EQ(message->urgency, c.urgency);
  }
}

TEST(OrderMarkReminder, a_long_lead_time_waits_for_the_run_out_and_a_short_one_for_the_arrival) {
  testing_support::Sandbox box;
  // 40 tablets last to 08.04.; ordered on 27.02. with a lead time of 40 days, the row is quiet
  // until two days before it runs out.
  box.write("Tabletten.ini",
            "LetztesDatum=27.02.2027\nMedikament1=ASS 100\nEinnahme1=1 tgl.\nVorrat1=40\nVorlauf1=40\n"
            "Bestellt1=27.02.2027\n");
  for (auto const& [day, due] :
       std::vector<std::pair<supply::DateTime, bool>>{{date(2027, 3, 1), false}, {date(2027, 3, 2), false}}) {
    program::OpenedSupply const opened = program::open_supply(box.path("Tabletten.ini"), day + 0.4);
    EXPECT_EQ(cli::reminder_message(opened, "Tabletten.ini", std::nullopt).has_value(), due)
        << supply::format_date(day);
  }
  box.write("Tabletten.ini",
            "LetztesDatum=27.02.2027\nMedikament1=ASS 100\nEinnahme1=1 tgl.\nVorrat1=30\nVorlauf1=2\n"
            "Bestellt1=27.02.2027\n");
  // Not due by its order-by date (27.03.) yet, but the pack expected by 01.03. is late on 02.03.:
  // it is to be entered.
  program::OpenedSupply const late = program::open_supply(box.path("Tabletten.ini"), date(2027, 3, 2) + 0.4);
  std::optional<cli::ReminderMessage> const message = cli::reminder_message(late, "Tabletten.ini", std::nullopt);
  ASSERT_TRUE(message);
  EXPECT_EQ(message->body, "ASS 100: bestellt am 27.02., noch nicht eingetragen");
  program::OpenedSupply const in_time = program::open_supply(box.path("Tabletten.ini"), date(2027, 3, 1) + 0.4);
  EXPECT_FALSE(cli::reminder_message(in_time, "Tabletten.ini", std::nullopt));
}

}  // namespace
