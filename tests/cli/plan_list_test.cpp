// The terminal's "Reicht es bis …?" (--bis) and the reminder by lead times, on real files.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "cli/PlanList.h"
#include "cli/ReminderText.h"
#include "cli/SupplyList.h"
#include "program/OpenedSupply.h"
#include "program/Plan.h"
#include "supply/DateTime.h"
#include "support/Fixtures.h"
#include "support/Sandbox.h"

namespace {

using testing_support::Sandbox;

supply::DateTime day(int y, unsigned m, unsigned d) {
  return supply::to_date_time(std::chrono::year{y} / std::chrono::month{m} / std::chrono::day{d});
}

// The window opens at some time of the day.
supply::DateTime const today = day(2026, 12, 14) + 0.4;

struct Opened {
  Sandbox box;
  std::string path = box.path("Tabletten.ini");
  program::OpenedSupply supply;
  explicit Opened(std::string const& text)
      : supply((box.write("Tabletten.ini", text), program::open_supply(path, today))) {}
};

TEST(PlanList, shows_per_medication_whether_it_lasts_and_the_tablets_missing) {
  Opened const opened(testing_support::read_fixture("planning.ini"));
  cli::CommandOutput const output = cli::plan_list(opened.supply, opened.path, day(2027, 1, 11));
  EXPECT_EQ(output.exit_code, program::ExitCode::NotEverythingLasts);
  EXPECT_EQ(output.err, "");
  EXPECT_EQ(output.out,
            "Heutiges Datum: 14.12.2026   Reicht es bis 11.01.2027?\n"
            "\n"
            "Medikament     Einnahme   Vorrat  Reicht bis              Fehlen\n"
            "Ramipril 5 mg  1 tgl.         29  12.01.2027                   0\n"
            "Vitamin D      ½ tgl.          9  31.12.2026                   6\n"
            "Schmerzmittel  2 tgl.         14  21.12.2026                  41\n"
            "Magnesium      ¼ tgl.          7  10.01.2027                   1\n"
            "Eisen          3 tgl.         81  10.01.2027                   2\n"
            "Kalium         1 tgl.    zwanzig  ???                        ???\n"
            "Johanniskraut  wählen         30  keine Einnahme gewählt     ???\n"
            "\n"
            "Nicht alles reicht bis 11.01.2027.\n");
}

TEST(PlanList, ends_with_0_when_everything_lasts_and_with_2_for_a_day_gone_or_no_file) {
  Opened const lasting("LetztesDatum=14.12.2026\nMedikament1=A\nEinnahme1=1 tgl.\nVorrat1=28\n");
  for (supply::DateTime const until : {day(2026, 12, 14), day(2027, 1, 11)}) {
    cli::CommandOutput const output = cli::plan_list(lasting.supply, lasting.path, until);
    EXPECT_EQ(output.exit_code, program::ExitCode::Ok) << supply::format_date(until);
    EXPECT_TRUE(output.out.ends_with("\nAlles reicht bis " + supply::format_date(until) + ".\n")) << output.out;
  }
  cli::CommandOutput const one_day_more = cli::plan_list(lasting.supply, lasting.path, day(2027, 1, 12));
  EXPECT_EQ(one_day_more.exit_code, program::ExitCode::NotEverythingLasts);
  EXPECT_NE(one_day_more.out.find("\nA           1 tgl.        28  11.01.2027       1\n"), std::string::npos)
      << one_day_more.out;

  cli::CommandOutput const yesterday = cli::plan_list(lasting.supply, lasting.path, day(2026, 12, 13));
  EXPECT_EQ(yesterday.exit_code, program::ExitCode::UsageOrSupplyError);
  EXPECT_EQ(yesterday.out, "");
  EXPECT_TRUE(yesterday.err.starts_with("der Tag „13.12.2026“ für --bis liegt vor dem heutigen (14.12.2026)\n"))
      << yesterday.err;

  Sandbox empty;
  program::OpenedSupply const missing = program::open_supply(empty.path("Tabletten.ini"), today);
  cli::CommandOutput const no_file = cli::plan_list(missing, empty.path("Tabletten.ini"), day(2027, 1, 11));
  EXPECT_EQ(no_file.exit_code, program::ExitCode::UsageOrSupplyError);
  EXPECT_EQ(no_file.out, "");
  EXPECT_TRUE(no_file.err.starts_with("Tabletten.ini nicht gefunden")) << no_file.err;
}

// Each medication is due from its own order-by date on; asked for a number of days, every
// medication is due that lasts at most as many, whatever its lead time.
TEST(ReminderByLeadTime, each_medication_is_due_from_its_own_order_by_date) {
  Opened const opened(
      "LetztesDatum=14.12.2026\n"
      "Medikament1=Ramipril\nEinnahme1=1 tgl.\nVorrat1=5\nVorlauf1=7\n"   // runs out 19.12., order by 12.12.
      "Medikament2=Insulin\nEinnahme2=1 tgl.\nVorrat2=30\nVorlauf2=30\n"  // 13.01.2027, order by 14.12.
      "Medikament3=Eisen\nEinnahme3=1 tgl.\nVorrat3=3\nVorlauf3=0\n"      // 17.12., not yet
      "Medikament4=Zink\nEinnahme4=1 tgl.\nVorrat4=40\nVorlauf4=7\n"      // 23.01.2027, not yet
      "Medikament5=Salbe\nEinnahme5=1 tgl.\nVorrat5=0\nVorlauf5=0\n"      // run out today
      "Medikament6=Jahr\nEinnahme6=1 tgl.\nVorrat6=40\nVorlauf6=365\n");  // 23.01.2027, order by 23.01.2026
  std::optional<cli::ReminderMessage> const by_lead = cli::reminder_message(opened.supply, opened.path, std::nullopt);
  ASSERT_TRUE(by_lead.has_value());
  EXPECT_EQ(by_lead->body,
            "Salbe: aufgebraucht seit 14.12.2026\n"
            "Ramipril: überfällig seit 12.12., reicht noch 5 Tage (bis 19.12.2026)\n"
            "Insulin: heute bestellen, reicht bis 13.01.2027\n"
            "Jahr: überfällig seit 23.01.2026, reicht noch 40 Tage (bis 23.01.2027)");
  EXPECT_EQ(by_lead->urgency, cli::ReminderUrgency::Critical);

  std::optional<cli::ReminderMessage> const by_days = cli::reminder_message(opened.supply, opened.path, 3);
  ASSERT_TRUE(by_days.has_value());
  EXPECT_EQ(by_days->body,
            "Salbe: aufgebraucht seit 14.12.2026\n"
            "Eisen: noch 3 Tage, bis 17.12.2026");
}

// An order-by date a year back or ahead is never shown without its year: --liste, the plan that
// --bis and the planning dialog show, and the reminder each give it whole.
TEST(ReminderByLeadTime, order_by_dates_carry_their_year_everywhere) {
  Opened const opened(
      "LetztesDatum=14.12.2026\n"
      "Medikament1=Jahr\nEinnahme1=1 tgl.\nVorrat1=40\nVorlauf1=365\n"     // order by 23.01.2026
      "Medikament2=Vorrat\nEinnahme2=1 tgl.\nVorrat2=400\nVorlauf2=7\n");  // order by 11.01.2028
  std::string const list = cli::supply_list_text(opened.supply);
  EXPECT_NE(list.find("23.01.2026"), std::string::npos) << list;
  EXPECT_NE(list.find("11.01.2028"), std::string::npos) << list;
  std::vector<program::PlannedRow> const rows = program::planned_rows(opened.supply);
  std::vector<program::PlanLine> const plan = program::plan_lines(rows, today, day(2027, 1, 11));
  ASSERT_EQ(plan.size(), 2U);
  EXPECT_EQ(plan[0].order_by, "23.01.2026");
  EXPECT_EQ(plan[1].order_by, "11.01.2028");
  std::optional<cli::ReminderMessage> const by_lead = cli::reminder_message(opened.supply, opened.path, std::nullopt);
  ASSERT_TRUE(by_lead.has_value());
  EXPECT_EQ(by_lead->body, "Jahr: überfällig seit 23.01.2026, reicht noch 40 Tage (bis 23.01.2027)");
}

// A file without lead times reminds of the very medications the reminder's default days name.
TEST(ReminderByLeadTime, default_lead_times_name_the_same_medications_as_the_default_days) {
  std::string file = "LetztesDatum=14.12.2026\n";
  for (int n = 1; n <= 10; ++n) {
    file += "Medikament" + std::to_string(n) + "=M" + std::to_string(n) + "\nEinnahme" + std::to_string(n) +
            "=½ tgl.\nVorrat" + std::to_string(n) + "=" + std::to_string(n) + "\n";
  }
  Opened const opened(file);
  std::optional<cli::ReminderMessage> const by_lead = cli::reminder_message(opened.supply, opened.path, std::nullopt);
  std::optional<cli::ReminderMessage> const by_days = cli::reminder_message(opened.supply, opened.path, 7);
  ASSERT_TRUE(by_lead.has_value());
  ASSERT_TRUE(by_days.has_value());
  auto const names = [](std::string const& body) {
    std::vector<std::string> found;
    for (std::size_t start = 0; start < body.size();) {
      std::size_t const end = std::min(body.find('\n', start), body.size());
      std::string const line = body.substr(start, end - start);
      found.push_back(line.substr(0, line.find(':')));
      start = end + 1;
    }
    return found;
  };
  EXPECT_EQ(names(by_lead->body), (std::vector<std::string>{"M1", "M2", "M3"}));
  EXPECT_EQ(names(by_lead->body), names(by_days->body));
  EXPECT_EQ(by_lead->urgency, by_days->urgency);
}

}  // namespace
