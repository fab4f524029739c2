// The terminal's history of saves (--verlauf), read from real history files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "cli/CommandLine.h"
#include "cli/HistoryList.h"
#include "storage/History.h"
#include "support/Sandbox.h"

namespace {

using storage::HistoryRecord;
using testing_support::Sandbox;

HistoryRecord record(HistoryRecord::Kind kind, std::size_t number, std::string when, std::vector<std::string> changes,
                     std::vector<std::string> taken = {}) {
  HistoryRecord made;
  made.kind = kind;
  made.number = number;
  made.when = std::move(when);
  made.before = "LetztesDatum=01.12.2026\nMedikament1=Ramipril 5 mg\nVorrat1=33\n";
  made.written_digest = std::string(64, 'a');
  made.changes = std::move(changes);
  made.taken = std::move(taken);
  return made;
}

HistoryRecord taking_back(std::size_t number, HistoryRecord made) {
  made.takes_back = number;
  return made;
}

struct Written {
  Sandbox box;
  std::string path = box.path(storage::kHistoryFileName);
  explicit Written(std::vector<HistoryRecord> const& records) {
    for (HistoryRecord const& r : records) EXPECT_EQ(storage::append_history(path, r), "") << r.number;
  }
};

TEST(HistoryList, lists_each_change_and_what_was_taken_oldest_first_without_the_stored_files) {
  using Kind = HistoryRecord::Kind;
  Written const written({
      record(Kind::Save, 1, "01.12.2026 08:00:00", {"Ramipril 5 mg: neu, Vorrat 33"}),
      record(Kind::Save, 2, "14.12.2026 10:00:00",
             {"Ramipril 5 mg: Vorrat 20 → 70 (+50)", "Reihenfolge der Zeilen geändert"},
             {"Ramipril 5 mg: 13 Tage, 13 Tabletten"}),
      taking_back(2, record(Kind::TakenBack, 3, "14.12.2026 10:05:00", {"Ramipril 5 mg: Vorrat 70 → 20 (−50)"})),
      record(Kind::Save, 4, "15.12.2026 09:00:00", {}),
  });
  std::string const before = written.box.listing();
  cli::CommandOutput const output = cli::history_list(storage::read_history(written.path), written.path);
  EXPECT_EQ(output.exit_code, program::ExitCode::Ok);
  EXPECT_EQ(output.err, "");
  EXPECT_EQ(output.out, "Verlauf: " + written.path +
                            "\n"
                            "\n"
                            "Nr.  Zeitpunkt            Art             Änderung\n"
                            "  1  01.12.2026 08:00:00  gespeichert     Ramipril 5 mg: neu, Vorrat 33\n"
                            "  2  14.12.2026 10:00:00  eingenommen     Ramipril 5 mg: 13 Tage, 13 Tabletten\n"
                            "  2  14.12.2026 10:00:00  gespeichert     Ramipril 5 mg: Vorrat 20 → 70 (+50)\n"
                            "  2  14.12.2026 10:00:00  gespeichert     Reihenfolge der Zeilen geändert\n"
                            "  3  14.12.2026 10:05:00  zurückgenommen  nimmt Nr. 2 zurück\n"
                            "  3  14.12.2026 10:05:00  zurückgenommen  Ramipril 5 mg: Vorrat 70 → 20 (−50)\n"
                            "  4  15.12.2026 09:00:00  gespeichert     keine Änderung\n");
  // Listing writes nothing: the folder holds the history alone, as before.
  EXPECT_EQ(written.box.listing(), before);
}

TEST(HistoryList, a_missing_history_is_none_yet_and_an_unreadable_one_ends_with_2) {
  Sandbox const box;
  std::string const path = box.path(storage::kHistoryFileName);
  cli::CommandOutput const missing = cli::history_list(storage::read_history(path), path);
  EXPECT_EQ(missing.exit_code, program::ExitCode::Ok);
  EXPECT_EQ(missing.out, "Noch kein Verlauf: " + path + "\n");
  EXPECT_EQ(missing.err, "");
  EXPECT_FALSE(box.exists(storage::kHistoryFileName));

  std::filesystem::create_directory(path);
  cli::CommandOutput const directory = cli::history_list(storage::read_history(path), path);
  EXPECT_EQ(directory.exit_code, program::ExitCode::UsageOrSupplyError);
  EXPECT_EQ(directory.out, "");
  std::string const start = std::string(storage::kHistoryFileName) + " kann nicht gelesen werden: " + path + ": ";
  EXPECT_TRUE(directory.err.starts_with(start)) << directory.err;
  EXPECT_TRUE(directory.err.ends_with("\n")) << directory.err;
  EXPECT_GT(directory.err.size(), start.size() + 1) << "the reason is missing: " << directory.err;
  EXPECT_EQ(directory.err.find('\n'), directory.err.size() - 1) << directory.err;
}

// What the reading could not trust is counted on the last line; the complete records stay listed.
TEST(HistoryList, a_damaged_history_lists_its_complete_records_and_counts_the_rest) {
  Written const written({record(HistoryRecord::Kind::Save, 1, "01.12.2026 08:00:00", {"A: neu, Vorrat 10"})});
  // A second copy of the record, torn in its middle as a crash would leave it.
  std::string const bytes = written.box.read(storage::kHistoryFileName);
  written.box.write(storage::kHistoryFileName, bytes + bytes.substr(0, bytes.size() / 2));
  storage::History const history = storage::read_history(written.path);
  ASSERT_EQ(history.records.size(), 1U);
  ASSERT_GT(history.unreadable, 0U);
  cli::CommandOutput const output = cli::history_list(history, written.path);
  EXPECT_EQ(output.exit_code, program::ExitCode::Ok);
  EXPECT_NE(output.out.find("  1  01.12.2026 08:00:00  gespeichert  A: neu, Vorrat 10\n"), std::string::npos)
      << output.out;
  std::string const count = history.unreadable == 1
                                ? "1 Eintrag konnte nicht gelesen werden.\n"
                                : std::to_string(history.unreadable) + " Einträge konnten nicht gelesen werden.\n";
  EXPECT_TRUE(output.out.ends_with("\n\n" + count)) << output.out;
}

// Damage in the middle, or an editor's trimming of trailing blanks, costs the listing only what
// cannot be read; it writes nothing, so the damage stays where it is.
TEST(HistoryList, records_after_damage_and_after_trimmed_blanks_are_listed) {
  using Kind = HistoryRecord::Kind;
  Written const written({record(Kind::Save, 1, "01.12.2026 08:00:00", {"A: neu, Vorrat 10"}),
                         record(Kind::Save, 2, "02.12.2026 08:00:00", {"A: Vorrat 9 → 20 (+11)"}),
                         record(Kind::Save, 3, "03.12.2026 08:00:00", {"A: Vorrat 19 → 30 (+11)"})});
  std::string bytes = written.box.read(storage::kHistoryFileName);
  bytes[bytes.find("Zeit: 02.12.2026") + 8] = '#';
  written.box.write(storage::kHistoryFileName, bytes);
  std::string const command = "sed -i 's/[ \\t]*$//' '" + written.path + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  std::string const listing = written.box.listing();
  std::string const trimmed = written.box.read(storage::kHistoryFileName);

  cli::CommandOutput const output = cli::history_list(storage::read_history(written.path), written.path);
  EXPECT_EQ(output.exit_code, program::ExitCode::Ok);
  EXPECT_EQ(output.out, "Verlauf: " + written.path +
                            "\n"
                            "\n"
                            "Nr.  Zeitpunkt            Art          Änderung\n"
                            "  1  01.12.2026 08:00:00  gespeichert  A: neu, Vorrat 10\n"
                            "  3  03.12.2026 08:00:00  gespeichert  A: Vorrat 19 → 30 (+11)\n"
                            "\n"
                            "1 Eintrag konnte nicht gelesen werden.\n");
  EXPECT_EQ(written.box.listing(), listing);
  EXPECT_EQ(written.box.read(storage::kHistoryFileName), trimmed);
}

TEST(HistoryList, the_count_of_unreadable_records_speaks_of_one_or_many) {
  struct Case {
    std::size_t unreadable;
    std::string last_lines;
  };
  std::vector<Case> const cases = {
      {0, "Keine lesbaren Einträge.\n"},
      {1, "Keine lesbaren Einträge.\n\n1 Eintrag konnte nicht gelesen werden.\n"},
      {7, "Keine lesbaren Einträge.\n\n7 Einträge konnten nicht gelesen werden.\n"},
  };
  for (Case const& c : cases) {
    storage::History history;
    history.file = storage::FileState::read();
    history.unreadable = c.unreadable;
    EXPECT_EQ(cli::history_list_text(history, "/tmp/v.txt"), "Verlauf: /tmp/v.txt\n\n" + c.last_lines) << c.unreadable;
  }
}

TEST(HistoryList, text_from_the_history_cannot_steer_the_terminal) {
  Written const written({record(HistoryRecord::Kind::Save, 1, "01.12.2026 08:00:00", {"A\x1b]0;x\a: Vorrat 1 → 2 (+1)"},
                                {"B\u202e: 1 Tage, 1 Tabletten"})});
  storage::History const history = storage::read_history(written.path);
  ASSERT_EQ(history.records.size(), 1U) << history.unreadable;
  std::string const out = cli::history_list(history, written.path).out;
  EXPECT_EQ(out.find('\x1b'), std::string::npos) << out;
  EXPECT_EQ(out.find('\a'), std::string::npos) << out;
  EXPECT_EQ(out.find("\u202e"), std::string::npos) << out;
  EXPECT_NE(out.find("A\uFFFD]0;x\uFFFD: Vorrat 1 → 2 (+1)"), std::string::npos) << out;
}

TEST(HistoryList, the_option_stands_alone_and_takes_no_value) {
  using Action = cli::Command::Action;
  struct Case {
    std::vector<char const*> arguments;
    Action action;
    std::string error;
  };
  std::vector<Case> const cases = {
      {{"--verlauf"}, Action::History, ""},
      {{"--verlauf=x"}, Action::UsageError, "die Option --verlauf nimmt keinen Wert"},
      {{"--verlauf="}, Action::UsageError, "die Option --verlauf nimmt keinen Wert"},
      {{"--verlauf", "--liste"},
       Action::UsageError,
       "--verlauf lässt sich mit keiner weiteren Angabe verbinden: „--liste“"},
      {{"--display=:1", "--verlauf"},
       Action::UsageError,
       "--verlauf lässt sich mit keiner weiteren Angabe verbinden: „--display=:1“"},
      {{"--verlaufen"}, Action::Window, ""},
  };
  for (Case const& c : cases) {
    cli::Command const command = cli::parse_command_line(c.arguments);
    EXPECT_EQ(command.action, c.action) << c.arguments.front();
    EXPECT_EQ(command.error, c.error) << c.arguments.front();
  }
}

TEST(HistoryList, help_names_the_option_and_the_history_beside_the_supply_file) {
  std::string const help = cli::help_text("/home/anna/.local/share/tabletten/Tabletten.ini");
  EXPECT_NE(help.find("\n  --verlauf "), std::string::npos) << help;
  EXPECT_NE(help.find(std::string(storage::kHistoryFileName)), std::string::npos) << help;
}

}  // namespace
