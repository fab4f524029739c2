#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "cli/OpenedSupply.h"
#include "cli/ReminderText.h"
#include "supply/DoseText.h"
#include "supply/Evaluation.h"

namespace {

using cli::ReminderUrgency;

// What a test states about one row. Days and date are given independently and nothing here checks
// one against the other, so keep them consistent by hand: the rows count from 14.12.2026, so 8
// days go with 22.12.2026 and -2 with 12.12.2026.
struct RowGiven {
  std::string name;
  std::string dose;
  // Zero or negative means the stock has run out; the message then gives the date as the day since
  // when.
  std::int32_t days_of_supply;
  std::string date_text;
};

cli::OpenedSupply opened_with(std::vector<RowGiven> const& rows) {
  cli::OpenedSupply opened;
  int n = 0;
  for (auto const& [name, dose, days, date_text] : rows) {
    cli::OpenedSupply::Row row{++n, name, dose, {}};
    row.figures.has_medication = true;
    row.figures.dose_chosen = dose != supply::kNoDose;
    row.figures.days_of_supply = days;
    row.figures.date_text = date_text;
    opened.rows.push_back(row);
  }
  return opened;
}

TEST(ReminderMessage, lists_the_medications_lasting_at_most_the_days_asked_with_the_red_lamp_as_critical) {
  std::vector<RowGiven> const rows = {
      {"Blutdruck", "1 tgl.", 100, "24.03.2027"}, {"Vitamine", "1 tgl.", 20, "03.01.2027"},
      {"Magnesium", "½ tgl.", 8, "22.12.2026"},   {"Schmerzmittel", "2 tgl.", 5, "19.12.2026"},
      {"Salbe", "1 tgl.", 1, "15.12.2026"},       {"Eisen", "1 tgl.", 0, "14.12.2026"},
      {"Zink", "¼ tgl.", -2, "12.12.2026"},       {"Pflaster", "wählen", 0, "14.12.2026"},
  };
  struct Case {
    int days;
    std::optional<std::string> body;  // empty: no notification
    ReminderUrgency urgency;
  };
  std::vector<Case> const cases = {
      {365,
       "Blutdruck: noch 100 Tage, bis 24.03.2027\nVitamine: noch 20 Tage, bis 03.01.2027\n"
       "Magnesium: noch 8 Tage, bis 22.12.2026\nSchmerzmittel: noch 5 Tage, bis 19.12.2026\n"
       "Salbe: noch 1 Tag, bis 15.12.2026\nEisen: aufgebraucht seit 14.12.2026\n"
       "Zink: aufgebraucht seit 12.12.2026\nPflaster: keine Einnahme gewählt",
       ReminderUrgency::Critical},
      {7,
       "Schmerzmittel: noch 5 Tage, bis 19.12.2026\nSalbe: noch 1 Tag, bis 15.12.2026\n"
       "Eisen: aufgebraucht seit 14.12.2026\nZink: aufgebraucht seit 12.12.2026\nPflaster: keine Einnahme gewählt",
       ReminderUrgency::Critical},
      {0, "Eisen: aufgebraucht seit 14.12.2026\nZink: aufgebraucht seit 12.12.2026\nPflaster: keine Einnahme gewählt",
       ReminderUrgency::Critical},
  };
  cli::OpenedSupply const opened = opened_with(rows);
  for (auto const& [days, body, urgency] : cases) {
    std::optional<cli::ReminderMessage> const message = cli::reminder_message(opened, "/x/Tabletten.ini", days);
    ASSERT_TRUE(message) << days;
    EXPECT_EQ(message->summary, "Tabletten: Vorrat geht zu Ende");
    EXPECT_EQ(message->body, body) << days;
    EXPECT_EQ(message->urgency, urgency) << days;
    EXPECT_TRUE(message->supply_checked);
  }
}

TEST(ReminderMessage, is_normal_when_all_due_outlast_the_red_lamp_and_absent_when_nothing_is_due) {
  cli::OpenedSupply const opened =
      opened_with({{"Vitamine", "1 tgl.", 20, "03.01.2027"}, {"Magnesium", "½ tgl.", 8, "22.12.2026"}});
  struct Case {
    int days;
    std::optional<std::string> body;
  };
  std::vector<Case> const cases = {
      {20, "Vitamine: noch 20 Tage, bis 03.01.2027\nMagnesium: noch 8 Tage, bis 22.12.2026"},
      {8, "Magnesium: noch 8 Tage, bis 22.12.2026"},
      {7, std::nullopt},
      {0, std::nullopt},
  };
  for (auto const& [days, body] : cases) {
    std::optional<cli::ReminderMessage> const message = cli::reminder_message(opened, "/x/Tabletten.ini", days);
    EXPECT_EQ(message ? std::optional<std::string>(message->body) : std::nullopt, body) << days;
    if (message) {
      EXPECT_EQ(message->urgency, ReminderUrgency::Normal) << days;
    }
  }
  EXPECT_FALSE(cli::reminder_message(opened_with({}), "/x/Tabletten.ini", 365));
}

// Nobody knows how long a stock lasts without a dose, so such a row counts as run out.
TEST(ReminderMessage, names_a_medication_without_a_chosen_dose_as_critical_whatever_the_days_asked) {
  cli::OpenedSupply const opened = opened_with({{"Vitamine", "1 tgl.", 100, "24.03.2027"},
                                                {"Herzmittel", "wählen", 0, "14.12.2026"},
                                                {"Magnesium", "½ tgl.", 20, "03.01.2027"}});
  struct Case {
    int days;
    std::string body;
  };
  std::vector<Case> const cases = {
      {0, "Herzmittel: keine Einnahme gewählt"},
      {7, "Herzmittel: keine Einnahme gewählt"},
      {20, "Herzmittel: keine Einnahme gewählt\nMagnesium: noch 20 Tage, bis 03.01.2027"},
      {365,
       "Vitamine: noch 100 Tage, bis 24.03.2027\nHerzmittel: keine Einnahme gewählt\n"
       "Magnesium: noch 20 Tage, bis 03.01.2027"},
  };
  for (auto const& [days, body] : cases) {
    std::optional<cli::ReminderMessage> const message = cli::reminder_message(opened, "/x/Tabletten.ini", days);
    ASSERT_TRUE(message) << days;
    EXPECT_EQ(message->summary, "Tabletten: Vorrat geht zu Ende");
    EXPECT_EQ(message->body, body) << days;
    EXPECT_EQ(message->urgency, ReminderUrgency::Critical) << days;
    EXPECT_TRUE(message->supply_checked);
  }
}

TEST(ReminderMessage, says_why_the_supply_cannot_be_checked) {
  cli::OpenedSupply missing;
  missing.loaded.status = storage::LoadStatus::Missing;
  cli::OpenedSupply unreadable;
  unreadable.loaded.status = storage::LoadStatus::Unreadable;
  unreadable.loaded.reason = "Keine Berechtigung";
  // A due row beside the fault: its days are not trusted, so it is not listed.
  cli::OpenedSupply faulted = opened_with({{"Eisen", "1 tgl.", 0, "14.12.2026"}});
  faulted.fault = supply::SavedDateFault::NoCalendarDay;
  faulted.values.LetztesDatum() = "31.02.2026";
  struct Case {
    cli::OpenedSupply const& opened;
    std::string body;
  };
  std::vector<Case> const cases = {
      {missing, "Tabletten.ini nicht gefunden:\n/x & y/Tabletten.ini"},
      {unreadable, "Tabletten.ini kann nicht gelesen werden:\n/x & y/Tabletten.ini: Keine Berechtigung"},
      {faulted, supply::saved_date_warning(supply::SavedDateFault::NoCalendarDay, "31.02.2026")},
  };
  for (auto const& [opened, body] : cases) {
    std::optional<cli::ReminderMessage> const message = cli::reminder_message(opened, "/x & y/Tabletten.ini", 0);
    ASSERT_TRUE(message) << body;
    EXPECT_EQ(message->summary, "Tabletten: Vorrat kann nicht geprüft werden");
    EXPECT_EQ(message->body, body);
    EXPECT_EQ(message->urgency, ReminderUrgency::Critical);
    EXPECT_FALSE(message->supply_checked);
  }
}

TEST(ReminderMessage, escapes_markup_for_the_server_and_shows_names_as_typed_on_a_terminal) {
  std::optional<cli::ReminderMessage> const message =
      cli::reminder_message(opened_with({{"Salbe & <Creme> \"B\"", "1 tgl.", 1, "15.12.2026"}}), "/x", 7);
  ASSERT_TRUE(message);
  // Each special character is escaped exactly once: the ampersands that begin "&lt;" and "&quot;"
  // must not be escaped again.
  EXPECT_EQ(cli::markup_body(*message), "Salbe &amp; &lt;Creme&gt; &quot;B&quot;: noch 1 Tag, bis 15.12.2026");
  // The same message rendered after the markup still has the name as typed, so the body itself is
  // kept unescaped. Here the summary becomes the first line and the text ends with a line break.
  EXPECT_EQ(cli::terminal_text(*message),
            "Tabletten: Vorrat geht zu Ende\nSalbe & <Creme> \"B\": noch 1 Tag, bis 15.12.2026\n");
}

}  // namespace
