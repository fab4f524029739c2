#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "cli/CommandLine.h"
#include "cli/StandardError.h"
#include "cli/SupplyList.h"
#include "program/OpenedSupply.h"
#include "storage/SupplyFileFormat.h"
#include "supply/DateTime.h"
#include "supply/InputCheck.h"
#include "supply/Planning.h"
#include "support/Fixtures.h"
#include "support/LeadTimeCases.h"
#include "support/Sandbox.h"

namespace {

using cli::Command;
using testing_support::Sandbox;

// 14 December 2026, 10:00: thirteen days after the fixtures' save date.
supply::DateTime const fixed_day =
    supply::to_date_time(std::chrono::year{2026} / std::chrono::December / std::chrono::day{14}) + 10.0 / 24.0;

// What the table shows for a supply file, and what it says on stderr.
struct ListCase {
  std::string what;
  std::string file;  // the supply file's content
  std::string out, err;
};

TEST(SupplyList, shows_the_carried_forward_rows_in_columns_counted_in_characters) {
  // "Schilddrüse 50 µg" is 17 characters in 19 bytes; "½" and "¼" are one character in two.
  // Carried forward 13 days, a begun tablet counts in the stock but its taken part does not
  // last: Vitamin D 9 tablets, half of one taken, 17 days; Magnesium 7, a quarter taken, 27.
  // The filled file's table is the one the terminal test compares the program with too.
  std::vector<ListCase> const cases = {
      {"the filled file", testing_support::read_fixture("filled.ini"),
       testing_support::read_fixture("filled.liste.txt"), ""},
      {"an unusable saved date takes no days off and warns",
       "LetztesDatum=31.02.2026\nMedikament1=Eisen\nEinnahme1=2 tgl.\nVorrat1=40\n",
       "Heutiges Datum: 14.12.2026   Speicherdatum: 31.02.2026   Tage vergangen: 0\n"
       "\n"
       "Medikament  Einnahme  Vorrat  Tage  Datum       Ampel  Bestellen bis\n"
       "Eisen       2 tgl.        40    20  03.01.2027  gelb   27.12.2026\n"
       "\n"
       "Speichern: (optimaler Zeitpunkt: heute)\n",
       "Das Speicherdatum „31.02.2026“ in Tabletten.ini ist kein gültiges Datum.\n"
       "Es wurden keine Tage vom Vorrat abgezogen. Bitte die Vorräte prüfen und speichern.\n"},
      // No days can be taken off a stock without a dose the program can read; the table says
      // "wählen" and shows the stock as the file has it.
      {"rows without a readable dose keep their stock text",
       "LetztesDatum=01.12.2026\n"
       "Medikament1=Herzmittel\nEinnahme1=5 tgl.\nVorrat1=030\n"
       "Medikament2=Eisen\nEinnahme2=1 tgl.\nVorrat2=40\n"
       "Medikament3=Zink\nEinnahme3=1 tgl.x\nVorrat3=+25\n"
       "Medikament4=Salbe\nEinnahme4=wählen\nVorrat4=3\n"
       "Medikament5=Pflaster\nVorrat5=12\n",
       "Heutiges Datum: 14.12.2026   Speicherdatum: 01.12.2026   Tage vergangen: 13\n"
       "\n"
       "Medikament  Einnahme  Vorrat  Tage  Datum       Ampel  Bestellen bis\n"
       "Herzmittel  wählen       030     0  14.12.2026  rot    ???\n"
       "Eisen       1 tgl.        27    27  10.01.2027  gelb   03.01.2027\n"
       "Zink        wählen       +25     0  14.12.2026  rot    ???\n"
       "Salbe       wählen         3     0  14.12.2026  rot    ???\n"
       "Pflaster    wählen        12     0  14.12.2026  rot    ???\n"
       "\n"
       "Speichern: (optimaler Zeitpunkt: heute)\n",
       ""},
  };
  for (ListCase const& c : cases) {
    Sandbox sandbox;
    sandbox.write("Tabletten.ini", c.file);
    std::string const path = sandbox.path("Tabletten.ini");
    cli::CommandOutput const output = cli::supply_list(program::open_supply(path, fixed_day), path);
    EXPECT_EQ(output.out, c.out) << c.what;
    EXPECT_EQ(output.err, c.err) << c.what;
    EXPECT_EQ(output.exit_code, program::ExitCode::Ok) << c.what;
  }
}

// The stock texts the file holds stay as they are in what the opening hands on.
TEST(SupplyList, an_opening_keeps_the_stock_texts_of_rows_without_a_readable_dose) {
  Sandbox sandbox;
  sandbox.write("Tabletten.ini",
                "LetztesDatum=01.12.2026\n"
                "Medikament1=Herzmittel\nEinnahme1=5 tgl.\nVorrat1=030\n"
                "Medikament3=Zink\nEinnahme3=1 tgl.x\nVorrat3=+25\n"
                "Medikament5=Pflaster\nVorrat5=12\n");
  program::OpenedSupply const opened = program::open_supply(sandbox.path("Tabletten.ini"), fixed_day);
  using Field = storage::RowField;
  EXPECT_EQ(opened.values.at(1, Field::Vorrat), "030");
  EXPECT_EQ(opened.values.at(3, Field::Vorrat), "+25");
  EXPECT_EQ(opened.values.at(5, Field::Vorrat), "12");
}

// A stock from the file is the number written, blanks around it and its key being layout; a text
// that is no number in the signed 32-bit range stays that text, shows no figures, and a save of
// the window's rows refuses it rather than writing another stock.
TEST(SupplyList, a_stock_from_the_file_is_read_as_written_or_kept_as_its_text) {
  struct Case {
    std::string stock_line;
    std::string table_row;  // the table's line for row 1
    std::string written;    // the stock line a save writes; empty when the check refuses the save
  };
  std::vector<Case> const cases = {
      {"Vorrat1=100 ", "Aspirin     1 tgl.       100   100  24.03.2027  grün  17.03.2027", "Vorrat1=100"},
      {"Vorrat1=\t100\t", "Aspirin     1 tgl.       100   100  24.03.2027  grün  17.03.2027", "Vorrat1=100"},
      {"Vorrat1= 100", "Aspirin     1 tgl.       100   100  24.03.2027  grün  17.03.2027", "Vorrat1=100"},
      {"Vorrat1 = 100", "Aspirin     1 tgl.       100   100  24.03.2027  grün  17.03.2027", "Vorrat1=100"},
      {"\tVorrat1\t=100", "Aspirin     1 tgl.       100   100  24.03.2027  grün  17.03.2027", "Vorrat1=100"},
      {"Vorrat1=1.000", "Aspirin     1 tgl.     1.000   ???  ???         rot  ???", ""},
      {"Vorrat1=12+50", "Aspirin     1 tgl.     12+50   ???  ???         rot  ???", ""},
      {"Vorrat1=1e3", "Aspirin     1 tgl.       1e3   ???  ???         rot  ???", ""},
      {"Vorrat1=4294967396", "Aspirin     1 tgl.  4294967396   ???  ???         rot  ???", ""},
      {"Vorrat1=2147483648", "Aspirin     1 tgl.  2147483648   ???  ???         rot  ???", ""},
      {"Vorrat1=-2147483649", "Aspirin     1 tgl.  -2147483649   ???  ???         rot  ???", ""},
      {"Vorrat1=$FFFFFFFFF", "Aspirin     1 tgl.  $FFFFFFFFF   ???  ???         rot  ???", ""},
  };
  using Field = storage::RowField;
  for (Case const& c : cases) {
    Sandbox sandbox;
    sandbox.write("Tabletten.ini", "LetztesDatum=14.12.2026\nMedikament1=Aspirin\nEinnahme1=1 tgl.\n" + c.stock_line +
                                       "\nMedikament2 = B\nEinnahme2=1 tgl.\nVorrat2=20\n");
    program::OpenedSupply const opened = program::open_supply(sandbox.path("Tabletten.ini"), fixed_day);
    std::string const table = cli::supply_list_text(opened);
    // Columns are as wide as their widest cell, so the row is compared with its blanks squeezed.
    auto const squeezed = [](std::string text) {
      text.erase(std::unique(text.begin(), text.end(), [](char a, char b) { return a == ' ' && b == ' '; }),
                 text.end());
      return text;
    };
    EXPECT_NE(squeezed(table).find(squeezed(c.table_row) + "\n"), std::string::npos) << c.stock_line << '\n' << table;
    EXPECT_NE(table.find("\nB "), std::string::npos) << "Medikament2 = B names row 2\n" << table;

    // A save of another row: row 2 changes, row 1 goes to the check and the file as it was read.
    storage::SavedValues input = opened.values;
    input.at(2, Field::Vorrat) = "30";
    std::vector<supply::RowInput> rows;
    for (int n = 1; n <= storage::kRowCount; ++n) {
      rows.push_back({input.at(n, Field::Medikament), input.at(n, Field::Einnahme), input.at(n, Field::Vorrat)});
    }
    supply::InputCheck const check = supply::check_input(rows);
    if (c.written.empty()) {
      EXPECT_EQ(check.report, "Kein gültiger Vorrat für Aspirin gewählt\r\n") << c.stock_line;
    } else {
      EXPECT_TRUE(check.passed) << c.stock_line << ": " << check.report;
      std::optional<std::string> const text = storage::supply_file_text("14.12.2026", input);
      ASSERT_TRUE(text.has_value());
      EXPECT_NE(text->find("\n" + c.written + "\n"), std::string::npos) << *text;
    }
  }
}

// The table shows what the file holds, but no text of it can steer the terminal: control
// characters and bidi controls show as U+FFFD, and the columns stay in line.
TEST(SupplyList, text_from_the_file_cannot_steer_the_terminal) {
  Sandbox sandbox;
  sandbox.write("Tabletten.ini",
                "LetztesDatum=14.12.2026\x1b[5m\n"
                "Medikament1=Aspirin\nEinnahme1=1 tgl.\nVorrat1=30\n"
                "Medikament2=\x1b[2J\x1b]0;x\x07"
                "EVIL\nEinnahme2=1 tgl.\nVorrat2=\x1b[31m\n"
                "Medikament3=\xe2\x80\xaeRTL\xe2\x81\xa6x\xc2\x9b\x7f\nEinnahme3=1 tgl.\nVorrat3=20\n");
  std::string const path = sandbox.path("Tabletten.ini");
  cli::CommandOutput const output = cli::supply_list(program::open_supply(path, fixed_day), path);
  for (std::string const& printed : {output.out, output.err}) {
    for (char const byte : printed) {
      EXPECT_TRUE(static_cast<unsigned char>(byte) >= 0x20 || byte == '\n') << "byte " << int(byte) << " in\n"
                                                                            << printed;
      EXPECT_NE(static_cast<unsigned char>(byte), 0x7F);
    }
    EXPECT_EQ(printed.find("\xc2\x9b"), std::string::npos);      // C1 CSI
    EXPECT_EQ(printed.find("\xe2\x80\xae"), std::string::npos);  // right-to-left override
    EXPECT_EQ(printed.find("\xe2\x81\xa6"), std::string::npos);  // left-to-right isolate
  }
  EXPECT_NE(output.out.find("\uFFFD[2J\uFFFD]0;x\uFFFDEVIL"), std::string::npos) << output.out;
  EXPECT_NE(output.out.find("\uFFFDRTL\uFFFDx\uFFFD\uFFFD"), std::string::npos) << output.out;
  // Every row's dose starts in the same column, counted in characters.
  std::vector<std::size_t> dose_columns;
  std::size_t start = 0;
  while ((start = output.out.find('\n', start)) != std::string::npos) {
    std::size_t const line_end = output.out.find('\n', start + 1);
    std::string const line = output.out.substr(start + 1, line_end - start - 1);
    if (auto const dose = line.find("1 tgl."); dose != std::string::npos) {
      dose_columns.push_back(cli::character_count(line.substr(0, dose)));
    }
    start = line_end;
  }
  ASSERT_EQ(dose_columns.size(), 3U) << output.out;
  EXPECT_EQ(std::count(dose_columns.begin(), dose_columns.end(), dose_columns.front()), 3) << output.out;
}

TEST(SupplyList, a_missing_or_unreadable_file_gives_one_line_on_stderr_and_exit_code_2) {
  Sandbox sandbox;
  std::filesystem::create_directory(sandbox.path("Tabletten.ini"));  // a directory in the file's place
  struct Case {
    std::string path;
    std::string message_start;
  };
  std::vector<Case> const cases = {
      {sandbox.path("fehlt/Tabletten.ini"), "Tabletten.ini nicht gefunden: " + sandbox.path("fehlt/Tabletten.ini")},
      {sandbox.path("Tabletten.ini"),
       "Tabletten.ini kann nicht gelesen werden: " + sandbox.path("Tabletten.ini") + ": "},
  };
  for (Case const& c : cases) {
    cli::CommandOutput const output = cli::supply_list(program::open_supply(c.path, fixed_day), c.path);
    EXPECT_EQ(output.exit_code, program::ExitCode::UsageOrSupplyError) << c.path;
    EXPECT_EQ(output.out, "") << c.path;
    EXPECT_TRUE(output.err.starts_with(c.message_start)) << output.err;
    EXPECT_EQ(std::count(output.err.begin(), output.err.end(), '\n'), 1) << output.err;
    EXPECT_TRUE(output.err.ends_with("\n")) << output.err;
  }
}

TEST(CommandLine, our_options_stand_alone_and_anything_else_is_left_to_the_window) {
  struct Case {
    std::vector<char const*> arguments;
    Command::Action action;
    std::optional<int> remind_days;  // nothing: each medication's lead time
    std::string until = {};          // --bis: the day
  };
  using enum Command::Action;
  std::vector<Case> const cases = {
      {{}, Window, {}},
      {{"--display=:1"}, Window, {}},
      {{"--sync", "unbekannt"}, Window, {}},
      {{"--liste"}, List, {}},
      {{"--help"}, Help, {}},
      {{"--version"}, Version, {}},
      {{"--erinnern"}, Remind, {}},
      {{"--erinnern=0"}, Remind, 0},
      {{"--erinnern=30"}, Remind, 30},
      {{"--erinnern=365"}, Remind, 365},
      {{"--erinnern=007"}, Remind, 7},
      {{"--erinnern=366"}, UsageError, {}},
      {{"--erinnern=abc"}, UsageError, {}},
      {{"--erinnern="}, UsageError, {}},
      {{"--erinnern=-1"}, UsageError, {}},
      {{"--erinnern=+5"}, UsageError, {}},
      {{"--erinnern=5 "}, UsageError, {}},
      {{"--erinnern=99999999999999999999"}, UsageError, {}},
      {{"--liste=ja"}, UsageError, {}},
      {{"--liste", "--liste"}, UsageError, {}},
      {{"--liste", "--display=:1"}, UsageError, {}},
      {{"--display=:1", "--help"}, UsageError, {}},
      {{"--erinnern", "3"}, UsageError, {}},
      {{"--bis=31.01.2027"}, Until, {}, "31.01.2027"},
      {{"--bis=1.2.2027"}, Until, {}, "01.02.2027"},
      {{"--bis=29.02.2028"}, Until, {}, "29.02.2028"},
      {{"--bis=29.02.2027"}, UsageError, {}},
      {{"--bis=32.01.2027"}, UsageError, {}},
      {{"--bis=31.01.27"}, UsageError, {}},
      {{"--bis=morgen"}, UsageError, {}},
      {{"--bis="}, UsageError, {}},
      {{"--bis"}, UsageError, {}},
      {{"--bis=31.01.2027", "--liste"}, UsageError, {}},
  };
  for (Case const& c : cases) {
    std::string const shown = c.arguments.empty() ? "(keine)" : c.arguments.front();
    Command const command = cli::parse_command_line(c.arguments);
    EXPECT_EQ(command.action, c.action) << shown << " (" << c.arguments.size() << " Angaben)";
    EXPECT_EQ(command.remind_days, c.remind_days) << shown;
    if (c.action == Until) {
      EXPECT_EQ(supply::format_date(command.until), c.until) << shown;
    }
    EXPECT_EQ(command.error.empty(), c.action != UsageError) << shown << ": " << command.error;
  }
}

// The reminder's days and the supply file's lead times are one grammar: a text the one takes
// stands for the same days in the other, and a text the one refuses the other refuses too.
TEST(CommandLine, the_reminders_days_and_the_files_lead_times_read_a_text_alike) {
  for (auto const& [text, days] : testing_support::lead_time_cases()) {
    std::string const argument = "--erinnern=" + text;
    Command const command = cli::parse_command_line(std::vector<char const*>{argument.c_str()});
    EXPECT_EQ(command.action, days ? Command::Action::Remind : Command::Action::UsageError) << argument;
    EXPECT_EQ(command.remind_days, days) << argument;

    Sandbox box;
    box.write("Tabletten.ini",
              "LetztesDatum=14.12.2026\nMedikament1=A\nEinnahme1=1 tgl.\nVorrat1=30\nVorlauf1=" + text + "\n");
    program::OpenedSupply const opened = program::open_supply(box.path("Tabletten.ini"), fixed_day);
    ASSERT_EQ(opened.rows.size(), 1U) << text;
    EXPECT_EQ(opened.rows[0].lead_days, days.value_or(supply::kDefaultLeadDays)) << "Vorlauf1=" << text;
    EXPECT_EQ(opened.unusable_lead_times, days ? std::vector<int>{} : std::vector<int>{1}) << "Vorlauf1=" << text;
  }
}

// The file is wherever this build and the user's folders put it, so help names it whole.
TEST(CommandLine, help_names_the_supply_file_in_use) {
  std::string const help = cli::help_text("/home/anna/.local/share/tabletten/Tabletten.ini");
  EXPECT_NE(help.find("\n\nDer Vorrat steht in der Datei:\n  /home/anna/.local/share/tabletten/Tabletten.ini\n\n"),
            std::string::npos)
      << help;
}

TEST(CommandLine, a_usage_error_names_the_fault_and_where_help_is) {
  Command const command = cli::parse_command_line(std::vector<char const*>{"--erinnern=366"});
  EXPECT_EQ(
      cli::error_lines(cli::usage_error_text(command.error)),
      "tabletten: ungültige Anzahl Tage „366“ für --erinnern: erlaubt ist eine ganze Zahl von 0 bis 365\n"
      "tabletten: Aufruf: tabletten [--liste | --bis=TT.MM.JJJJ | --erinnern[=TAGE] | --verlauf | --help | --version]\n"
      "tabletten: „tabletten --help“ gibt weitere Informationen.\n");
  EXPECT_EQ(cli::unknown_option_error("--farbe"), "unbekannte Option „--farbe“");
  EXPECT_EQ(cli::unknown_option_error("datei.ini"), "unerwartete Angabe „datei.ini“");
}

// Standard error names the program on every line, however the text is broken into lines.
TEST(StandardError, every_line_starts_with_the_program_name) {
  struct Case {
    std::string text;
    std::string lines;
  };
  std::vector<Case> const cases = {
      {"", ""},
      {"eine Zeile\n", "tabletten: eine Zeile\n"},
      {"ohne Zeilenende", "tabletten: ohne Zeilenende\n"},
      {"erste\nzweite\n", "tabletten: erste\ntabletten: zweite\n"},
      {"erste\n\ndritte", "tabletten: erste\ntabletten: \ntabletten: dritte\n"},
      {"\n", "tabletten: \n"},
  };
  for (Case const& c : cases) EXPECT_EQ(cli::error_lines(c.text), c.lines) << c.text;
}

}  // namespace
