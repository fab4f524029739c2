#include <glib.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "cli/Reminder.h"
#include "cli/ReminderText.h"
#include "handles/GLibPtr.h"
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

// By lead times, a medication is due from its order-by date on: on that day the line says to
// order today; once that day has gone by, it is overdue and critical, and the line says since
// when and how many days are left: the order-by date without its year in this year, with it in
// an earlier one.
TEST(ReminderMessage, tells_an_order_due_today_at_normal_urgency_and_one_overdue_as_critical) {
  struct Case {
    supply::DateTime today;
    supply::DateTime order_by;
    std::int32_t days_left;
    char const* run_out;
    char const* line;
    ReminderUrgency urgency;
  };
  std::vector<Case> const cases = {
      {day(2027, 2, 27), day(2027, 2, 26), 6, "05.03.2027",
       "Bisoprolol 2,5: überfällig seit 26.02., reicht noch 6 Tage (bis 05.03.2027)", ReminderUrgency::Critical},
      {day(2027, 3, 12), day(2027, 3, 12), 7, "19.03.2027", "Bisoprolol 2,5: heute bestellen, reicht bis 19.03.2027",
       ReminderUrgency::Normal},
      // Due today within the red lamp's days: still normal, since the order is not late.
      {day(2027, 3, 12), day(2027, 3, 12), 2, "14.03.2027", "Bisoprolol 2,5: heute bestellen, reicht bis 14.03.2027",
       ReminderUrgency::Normal},
      {day(2026, 12, 14), day(2026, 12, 13), 1, "15.12.2026",
       "Bisoprolol 2,5: überfällig seit 13.12., reicht noch 1 Tag (bis 15.12.2026)", ReminderUrgency::Critical},
      {day(2026, 12, 14), day(2026, 1, 23), 40, "23.01.2027",
       "Bisoprolol 2,5: überfällig seit 23.01.2026, reicht noch 40 Tage (bis 23.01.2027)", ReminderUrgency::Critical},
      {day(2027, 1, 1), day(2026, 12, 31), 6, "07.01.2027",
       "Bisoprolol 2,5: überfällig seit 31.12.2026, reicht noch 6 Tage (bis 07.01.2027)", ReminderUrgency::Critical},
      {day(2027, 1, 1), day(2027, 1, 1), 7, "08.01.2027", "Bisoprolol 2,5: heute bestellen, reicht bis 08.01.2027",
       ReminderUrgency::Normal},
      // Run out today or before: that is told, whatever the order-by date, and is critical.
      {day(2026, 12, 14), day(2026, 12, 14), 0, "14.12.2026", "Bisoprolol 2,5: aufgebraucht seit 14.12.2026",
       ReminderUrgency::Critical},
      {day(2026, 12, 14), day(2026, 12, 5), -2, "12.12.2026", "Bisoprolol 2,5: aufgebraucht seit 12.12.2026",
       ReminderUrgency::Critical},
      // The window opens at some time of the day: the day counts, not the hour.
      {day(2026, 12, 14) + 0.9, day(2026, 12, 14), 7, "21.12.2026",
       "Bisoprolol 2,5: heute bestellen, reicht bis 21.12.2026", ReminderUrgency::Normal},
      {day(2026, 12, 14) + 0.1, day(2026, 12, 13) + 0.9, 7, "21.12.2026",
       "Bisoprolol 2,5: überfällig seit 13.12., reicht noch 7 Tage (bis 21.12.2026)", ReminderUrgency::Critical},
  };
  for (auto const& [today, order_by, days_left, run_out, line, urgency] : cases) {
    program::OpenedSupply opened = opened_with({{"Bisoprolol 2,5", "1 tgl.", days_left, run_out}});
    opened.today = today;
    opened.rows.front().plan.order_by = order_by;
    std::optional<cli::ReminderMessage> const message = cli::reminder_message(opened, "/x/Tabletten.ini", std::nullopt);
    ASSERT_TRUE(message) << line;
    EXPECT_EQ(message->body, line);
    EXPECT_EQ(message->urgency, urgency) << line;
  }
}

// One overdue row among rows due today makes the notification critical; the rows shown already
// that day are left out, and the rest are told at the urgency of their own.
TEST(ReminderMessage, leaves_out_the_rows_shown_already_and_takes_its_urgency_from_the_rest) {
  program::OpenedSupply opened = opened_with({{"Ramipril 5 mg", "1 tgl.", 7, "19.03.2027"},
                                              {"Bisoprolol 2,5", "1 tgl.", 6, "18.03.2027"},
                                              {"Zink", "1 tgl.", 40, "21.04.2027"}});
  opened.today = day(2027, 3, 12);
  opened.rows[0].plan.order_by = day(2027, 3, 12);
  opened.rows[1].plan.order_by = day(2027, 3, 10);
  opened.rows[2].plan.order_by = day(2027, 4, 14);
  std::optional<cli::ReminderMessage> const all = cli::reminder_message(opened, "/x/Tabletten.ini", std::nullopt);
  ASSERT_TRUE(all);
  EXPECT_EQ(all->body,
            "Bisoprolol 2,5: überfällig seit 10.03., reicht noch 6 Tage (bis 18.03.2027)\n"
            "Ramipril 5 mg: heute bestellen, reicht bis 19.03.2027");
  EXPECT_EQ(all->urgency, ReminderUrgency::Critical);
  EXPECT_EQ(all->covered, (std::vector<std::string>{"Bisoprolol 2,5", "Ramipril 5 mg"}));

  std::optional<cli::ReminderMessage> const rest =
      cli::reminder_message(opened, "/x/Tabletten.ini", std::nullopt, {"Bisoprolol 2,5"});
  ASSERT_TRUE(rest);
  EXPECT_EQ(rest->body, "Ramipril 5 mg: heute bestellen, reicht bis 19.03.2027");
  EXPECT_EQ(rest->urgency, ReminderUrgency::Normal);
  EXPECT_FALSE(cli::reminder_message(opened, "/x/Tabletten.ini", std::nullopt, {"Bisoprolol 2,5", "Ramipril 5 mg"}));
}

// The rows counted in "und n weitere" are told too; a supply that cannot be checked is told once
// a day by its reason, and again when the reason changes.
TEST(ReminderMessage, covers_the_rows_it_counts_and_the_reason_a_supply_cannot_be_checked) {
  std::vector<RowGiven> rows;
  for (int n = 1; n <= 8; ++n) rows.push_back({"M" + std::to_string(n), "1 tgl.", n, "20.12.2026"});
  std::optional<cli::ReminderMessage> const many = cli::reminder_message(opened_with(rows), "/x", 30);
  ASSERT_TRUE(many);
  EXPECT_TRUE(many->body.ends_with("\nund 2 weitere")) << many->body;
  EXPECT_EQ(many->covered.size(), 8U);
  std::set<std::string> const shown(many->covered.begin(), many->covered.end());
  EXPECT_FALSE(cli::reminder_message(opened_with(rows), "/x", 30, shown));

  program::OpenedSupply missing;
  missing.loaded.file.kind = storage::FileState::Kind::Missing;
  std::optional<cli::ReminderMessage> const unchecked = cli::reminder_message(missing, "/x/Tabletten.ini", 0);
  ASSERT_TRUE(unchecked);
  ASSERT_EQ(unchecked->covered.size(), 1U);
  EXPECT_FALSE(cli::supply_checked(missing));
  EXPECT_FALSE(cli::reminder_message(missing, "/x/Tabletten.ini", 0, {unchecked->covered.front()}));
  EXPECT_TRUE(cli::reminder_message(missing, "/y/Tabletten.ini", 0, {unchecked->covered.front()}));
  EXPECT_TRUE(cli::supply_checked(opened_with(rows)));
}

// The daily check falls on 09:00 local time: later today before it, tomorrow from it on, also
// across a change to or from summer time, whose day is an hour shorter or longer.
TEST(ReminderSchedule, waits_until_the_next_nine_oclock_local_time) {
  handles::Owned<GTimeZone, g_time_zone_unref> const berlin(g_time_zone_new_identifier("Europe/Berlin"));
  ASSERT_TRUE(berlin);
  struct Case {
    int month;
    int day;
    int hour;
    int minute;
    double seconds;
    std::int64_t milliseconds;
  };
  constexpr std::int64_t kHour = 60LL * 60 * 1000;
  std::vector<Case> const cases = {
      {12, 14, 8, 0, 0.0, kHour},
      {12, 14, 8, 59, 59.5, 500},
      {12, 14, 9, 0, 0.0, 24 * kHour},
      {12, 14, 10, 0, 0.0, 23 * kHour},
      {12, 14, 0, 0, 0.0, 9 * kHour},
      // 28.03.2027 has no 02:00 to 03:00; 31.10.2027 has 02:00 to 03:00 twice.
      {3, 27, 10, 0, 0.0, 22 * kHour},
      {10, 30, 10, 0, 0.0, 24 * kHour},
  };
  for (auto const& [month, day_of_month, hour, minute, seconds, milliseconds] : cases) {
    handles::Owned<GDateTime, g_date_time_unref> const now(
        g_date_time_new(berlin.get(), month == 12 ? 2026 : 2027, month, day_of_month, hour, minute, seconds));
    EXPECT_EQ(cli::milliseconds_to_next_check(now.get()), milliseconds)
        << day_of_month << "." << month << ". " << hour << ":" << minute;
  }
}

}  // namespace
