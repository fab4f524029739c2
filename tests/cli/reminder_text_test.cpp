#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "cli/ReminderText.h"
#include "program/OpenedSupply.h"
#include "supply/DateTime.h"
#include "supply/DoseText.h"
#include "supply/Evaluation.h"
#include "supply/RowFigures.h"

namespace {

using cli::ReminderUrgency;

struct RowGiven {
  std::string name;
  std::string dose;
  std::int32_t days_of_supply;
  std::string date_text;
};

program::OpenedSupply opened_with(std::vector<RowGiven> const& rows) {
  program::OpenedSupply opened;
  int n = 0;
  for (auto const& [name, dose, days, date_text] : rows) {
    program::OpenedSupply::Row row{++n, name, dose, {}};
    row.figures.has_medication = true;
    row.figures.dose = supply::dose_of(dose);
    row.figures.dose_chosen = dose != supply::kNoDose;
    row.figures.has_days = row.figures.dose_chosen;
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
       "Zink: aufgebraucht seit 12.12.2026\nEisen: aufgebraucht seit 14.12.2026\n"
       "Pflaster: keine Einnahme gewählt\nSalbe: noch 1 Tag, bis 15.12.2026\n"
       "Schmerzmittel: noch 5 Tage, bis 19.12.2026\nMagnesium: noch 8 Tage, bis 22.12.2026\nund 2 weitere",
       ReminderUrgency::Critical},
      {7,
       "Zink: aufgebraucht seit 12.12.2026\nEisen: aufgebraucht seit 14.12.2026\nPflaster: keine Einnahme gewählt\n"
       "Salbe: noch 1 Tag, bis 15.12.2026\nSchmerzmittel: noch 5 Tage, bis 19.12.2026",
       ReminderUrgency::Critical},
      {0, "Zink: aufgebraucht seit 12.12.2026\nEisen: aufgebraucht seit 14.12.2026\nPflaster: keine Einnahme gewählt",
       ReminderUrgency::Critical},
  };
  program::OpenedSupply const opened = opened_with(rows);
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
  program::OpenedSupply const opened =
      opened_with({{"Vitamine", "1 tgl.", 20, "03.01.2027"}, {"Magnesium", "½ tgl.", 8, "22.12.2026"}});
  struct Case {
    int days;
    std::optional<std::string> body;
  };
  std::vector<Case> const cases = {
      {20, "Magnesium: noch 8 Tage, bis 22.12.2026\nVitamine: noch 20 Tage, bis 03.01.2027"},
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

// A stock that is no number tells nobody how long it lasts: the row is named with its text and
// counts as run out, however many days are asked about.
TEST(ReminderMessage, names_a_medication_whose_stock_is_no_number_as_critical) {
  supply::DateTime const today =
      supply::to_date_time(std::chrono::year{2026} / std::chrono::December / std::chrono::day{14});
  program::OpenedSupply opened;
  opened.rows.push_back({1, "Vitamine", "1 tgl.", supply::row_figures("Vitamine", "1 tgl.", "100", 3, today)});
  opened.rows.push_back({2, "Aspirin", "1 tgl.", supply::row_figures("Aspirin", "1 tgl.", "1.000", 3, today)});
  opened.rows.push_back({3, "Eisen", "1 tgl.", supply::row_figures("Eisen", "1 tgl.", "5", 0, today)});
  for (int const days : {0, 7, 365}) {
    std::optional<cli::ReminderMessage> const message = cli::reminder_message(opened, "/x/Tabletten.ini", days);
    ASSERT_TRUE(message) << days;
    EXPECT_TRUE(message->body.starts_with("Aspirin: Vorrat „1.000“ ist keine Zahl")) << days << '\n' << message->body;
    EXPECT_EQ(message->urgency, ReminderUrgency::Critical) << days;
  }
}

// Nobody knows how long a stock lasts without a dose, so such a row counts as run out.
TEST(ReminderMessage, names_a_medication_without_a_chosen_dose_as_critical_whatever_the_days_asked) {
  program::OpenedSupply const opened = opened_with({{"Vitamine", "1 tgl.", 100, "24.03.2027"},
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
       "Herzmittel: keine Einnahme gewählt\nMagnesium: noch 20 Tage, bis 03.01.2027\n"
       "Vitamine: noch 100 Tage, bis 24.03.2027"},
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

// What runs out first is read first, and a notification stays short: six lines, then a count.
TEST(ReminderMessage, lists_the_fewest_days_first_in_row_order_for_equal_days_and_at_most_six) {
  // Row order on purpose unlike the days' order; B and E last equally long, as do C and H.
  std::vector<RowGiven> const rows = {
      {"A", "1 tgl.", 6, "20.12.2026"},  {"B", "1 tgl.", 3, "17.12.2026"},  {"C", "1 tgl.", -1, "13.12.2026"},
      {"D", "wählen", 0, "14.12.2026"},  {"E", "1 tgl.", 3, "17.12.2026"},  {"F", "1 tgl.", 7, "21.12.2026"},
      {"G", "1 tgl.", 12, "26.12.2026"}, {"H", "1 tgl.", -1, "13.12.2026"}, {"I", "1 tgl.", 2, "16.12.2026"},
      {"J", "1 tgl.", 5, "19.12.2026"},
  };
  struct Case {
    std::size_t rows_given;  // the first rows of the list above
    int days;
    std::string body;
  };
  std::vector<Case> const cases = {
      {3, 7, "C: aufgebraucht seit 13.12.2026\nB: noch 3 Tage, bis 17.12.2026\nA: noch 6 Tage, bis 20.12.2026"},
      {6, 7,
       "C: aufgebraucht seit 13.12.2026\nD: keine Einnahme gewählt\nB: noch 3 Tage, bis 17.12.2026\n"
       "E: noch 3 Tage, bis 17.12.2026\nA: noch 6 Tage, bis 20.12.2026\nF: noch 7 Tage, bis 21.12.2026"},
      {7, 7,
       "C: aufgebraucht seit 13.12.2026\nD: keine Einnahme gewählt\nB: noch 3 Tage, bis 17.12.2026\n"
       "E: noch 3 Tage, bis 17.12.2026\nA: noch 6 Tage, bis 20.12.2026\nF: noch 7 Tage, bis 21.12.2026"},
      {7, 12,
       "C: aufgebraucht seit 13.12.2026\nD: keine Einnahme gewählt\nB: noch 3 Tage, bis 17.12.2026\n"
       "E: noch 3 Tage, bis 17.12.2026\nA: noch 6 Tage, bis 20.12.2026\nF: noch 7 Tage, bis 21.12.2026\n"
       "und 1 weitere"},
      {10, 7,
       "C: aufgebraucht seit 13.12.2026\nH: aufgebraucht seit 13.12.2026\nD: keine Einnahme gewählt\n"
       "I: noch 2 Tage, bis 16.12.2026\nB: noch 3 Tage, bis 17.12.2026\nE: noch 3 Tage, bis 17.12.2026\n"
       "und 3 weitere"},
      {10, 365,
       "C: aufgebraucht seit 13.12.2026\nH: aufgebraucht seit 13.12.2026\nD: keine Einnahme gewählt\n"
       "I: noch 2 Tage, bis 16.12.2026\nB: noch 3 Tage, bis 17.12.2026\nE: noch 3 Tage, bis 17.12.2026\n"
       "und 4 weitere"},
  };
  for (auto const& [rows_given, days, body] : cases) {
    std::vector<RowGiven> const first(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(rows_given));
    std::optional<cli::ReminderMessage> const message =
        cli::reminder_message(opened_with(first), "/x/Tabletten.ini", days);
    ASSERT_TRUE(message) << rows_given << " rows, " << days << " days";
    EXPECT_EQ(message->body, body) << rows_given << " rows, " << days << " days";
    EXPECT_EQ(message->urgency, ReminderUrgency::Critical);
  }
}

TEST(ReminderMessage, says_why_the_supply_cannot_be_checked_at_normal_urgency) {
  program::OpenedSupply missing;
  missing.loaded.file.kind = storage::FileState::Kind::Missing;
  program::OpenedSupply unreadable;
  unreadable.loaded.file = storage::FileState::unreadable("Keine Berechtigung");
  // A due row beside the fault: its days are not trusted, so it is not listed.
  program::OpenedSupply faulted = opened_with({{"Eisen", "1 tgl.", 0, "14.12.2026"}});
  faulted.fault = supply::SavedDateFault::NoCalendarDay;
  faulted.values.LetztesDatum() = "31.02.2026";
  struct Case {
    program::OpenedSupply const& opened;
    std::string body;
  };
  std::vector<Case> const cases = {
      {missing,
       "Tabletten.ini nicht gefunden:\n/x & y/Tabletten.ini\nBitte das Programm öffnen und die Vorräte speichern."},
      {unreadable, "Tabletten.ini kann nicht gelesen werden:\n/x & y/Tabletten.ini: Keine Berechtigung"},
      {faulted,
       "Das Speicherdatum „31.02.2026“ in Tabletten.ini ist kein gültiges Datum.\n"
       "Es wurden keine Tage vom Vorrat abgezogen. Bitte die Vorräte prüfen und speichern."},
  };
  for (auto const& [opened, body] : cases) {
    std::optional<cli::ReminderMessage> const message = cli::reminder_message(opened, "/x & y/Tabletten.ini", 0);
    ASSERT_TRUE(message) << body;
    EXPECT_EQ(message->summary, "Tabletten: Vorrat kann nicht geprüft werden");
    EXPECT_EQ(message->body, body);
    // Nothing has run out for it: normal, not critical.
    EXPECT_EQ(message->urgency, ReminderUrgency::Normal);
    EXPECT_FALSE(message->supply_checked);
  }
}

TEST(ReminderMessage, escapes_markup_for_the_server_and_shows_names_as_typed_on_a_terminal) {
  std::optional<cli::ReminderMessage> const message =
      cli::reminder_message(opened_with({{"Salbe & <Creme> \"B\"", "1 tgl.", 1, "15.12.2026"}}), "/x", 7);
  ASSERT_TRUE(message);
  EXPECT_EQ(cli::markup_body(*message), "Salbe &amp; &lt;Creme&gt; &quot;B&quot;: noch 1 Tag, bis 15.12.2026");
  EXPECT_EQ(cli::terminal_text(*message),
            "Tabletten: Vorrat geht zu Ende\nSalbe & <Creme> \"B\": noch 1 Tag, bis 15.12.2026\n");
}

supply::DateTime day(int y, unsigned m, unsigned d) {
  return supply::to_date_time(std::chrono::year{y} / std::chrono::month{m} / std::chrono::day{d});
}

// By lead times, a medication is due from its order-by date on: on that day the line says until
// when to order; once that day has gone by, it says so with the day's year, also a year back.
TEST(ReminderMessage, tells_an_order_by_date_gone_by_with_its_year) {
  struct Case {
    supply::DateTime today;
    supply::DateTime order_by;
    char const* run_out;
    char const* line;
  };
  std::vector<Case> const cases = {
      {day(2026, 12, 14), day(2026, 12, 14), "13.01.2027", "M: bis 14.12. bestellen, reicht bis 13.01.2027"},
      {day(2026, 12, 14), day(2026, 12, 13), "20.12.2026", "M: Bestelltag 13.12.2026 vorbei – reicht bis 20.12.2026"},
      {day(2026, 12, 14), day(2026, 12, 12), "19.12.2026", "M: Bestelltag 12.12.2026 vorbei – reicht bis 19.12.2026"},
      {day(2026, 12, 14), day(2026, 1, 23), "23.01.2027", "M: Bestelltag 23.01.2026 vorbei – reicht bis 23.01.2027"},
      {day(2027, 1, 1), day(2026, 12, 31), "07.01.2027", "M: Bestelltag 31.12.2026 vorbei – reicht bis 07.01.2027"},
      {day(2027, 1, 1), day(2027, 1, 1), "08.01.2027", "M: bis 01.01. bestellen, reicht bis 08.01.2027"},
      // The window opens at some time of the day: the day counts, not the hour.
      {day(2026, 12, 14) + 0.9, day(2026, 12, 14), "21.12.2026", "M: bis 14.12. bestellen, reicht bis 21.12.2026"},
  };
  for (auto const& [today, order_by, run_out, line] : cases) {
    program::OpenedSupply opened = opened_with({{"M", "1 tgl.", 7, run_out}});
    opened.today = today;
    opened.rows.front().plan.order_by = order_by;
    std::optional<cli::ReminderMessage> const message = cli::reminder_message(opened, "/x/Tabletten.ini", std::nullopt);
    ASSERT_TRUE(message) << line;
    EXPECT_EQ(message->body, line);
  }
}

}  // namespace
