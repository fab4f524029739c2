#include "cli/CommandLine.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "program/ExitCode.h"
#include "storage/History.h"
#include "supply/Planning.h"
#include "supply/SupplyFileName.h"

namespace cli {
namespace {

constexpr std::string_view kList = "--liste";
constexpr std::string_view kRemind = "--erinnern";
constexpr std::string_view kUntil = "--bis";
constexpr std::string_view kHistory = "--verlauf";
constexpr std::string_view kHelp = "--help";
constexpr std::string_view kVersion = "--version";
constexpr std::array<std::string_view, 6> kOurOptions = {kList, kRemind, kUntil, kHistory, kHelp, kVersion};

// The option's name: the argument up to its '='.
std::string_view option_name(std::string_view argument) { return argument.substr(0, argument.find('=')); }

// Compares the whole name before any '=': "--liste=x" is ours and is refused later for its value,
// while the shortened "--list" is not ours.
bool is_ours(std::string_view argument) {
  return std::find(kOurOptions.begin(), kOurOptions.end(), option_name(argument)) != kOurOptions.end();
}

std::string quoted(std::string_view text) { return "„" + std::string(text) + "“"; }

Command usage_error(std::string error) {
  Command command;
  command.action = Command::Action::UsageError;
  command.error = std::move(error);
  return command;
}

// TAGE is read as a lead time is: digits only, so "+7", " 7" and "7 " are refused.
Command remind_command(std::string_view argument) {
  Command command;
  command.action = Command::Action::Remind;
  if (argument.size() == kRemind.size()) return command;
  std::string_view const days = argument.substr(kRemind.size() + 1);
  std::optional<std::int32_t> const value = supply::lead_days(days);
  if (!value) {
    return usage_error("ungültige Anzahl Tage " + quoted(days) +
                       " für --erinnern: erlaubt ist eine ganze Zahl von 0 bis " +
                       std::to_string(supply::kMostLeadDays));
  }
  command.remind_days = *value;
  return command;
}

// The day is a calendar day written TT.MM.JJJJ; whether it has come is for the table to judge.
Command until_command(std::string_view argument) {
  if (argument.size() == kUntil.size()) return usage_error("--bis braucht einen Tag: --bis=TT.MM.JJJJ");
  std::string_view const given = argument.substr(kUntil.size() + 1);
  std::optional<supply::DateTime> const day = supply::parse_date(given);
  if (!day) return usage_error("ungültiges Datum " + quoted(given) + " für --bis: erwartet wird TT.MM.JJJJ");
  Command command;
  command.action = Command::Action::Until;
  command.until = *day;
  return command;
}

}  // namespace

Command parse_command_line(std::span<char const* const> arguments) {
  auto const ours = std::find_if(arguments.begin(), arguments.end(), [](char const* a) { return is_ours(a); });
  if (ours == arguments.end()) return {};
  std::string_view const argument = *ours;
  std::string_view const name = option_name(argument);
  if (arguments.size() > 1) {
    std::string_view const other = *(ours == arguments.begin() ? ours + 1 : arguments.begin());
    return usage_error(std::string(name) + " lässt sich mit keiner weiteren Angabe verbinden: " + quoted(other));
  }
  if (name == kRemind) return remind_command(argument);
  if (name == kUntil) return until_command(argument);
  if (name.size() != argument.size()) return usage_error("die Option " + std::string(name) + " nimmt keinen Wert");
  Command command;
  if (name == kList) command.action = Command::Action::List;
  if (name == kHistory) command.action = Command::Action::History;
  if (name == kHelp) command.action = Command::Action::Help;
  if (name == kVersion) command.action = Command::Action::Version;
  return command;
}

std::string usage_error_text(std::string_view error) {
  return std::string(error) +
         "\n"
         "Aufruf: tabletten [--liste | --bis=TT.MM.JJJJ | --erinnern[=TAGE] | --verlauf | --help | --version]\n"
         "„tabletten --help“ gibt weitere Informationen.\n";
}

// For arguments that parse_command_line does not claim. A leading '-' makes it an unknown option;
// everything else, the empty text included, is an unexpected argument.
std::string unknown_option_error(std::string_view argument) {
  return (argument.starts_with('-') ? "unbekannte Option " : "unerwartete Angabe ") + quoted(argument);
}

std::string help_text(std::string_view supply_file) {
  auto const code = [](program::ExitCode exit_code) { return std::to_string(program::exit_status(exit_code)); };
  return "Aufruf: tabletten [OPTION]\n"
         "Zeigt, wie lange der Vorrat an Medikamenten reicht: ohne Option im Fenster,\n"
         "mit einer Option auf dem Terminal oder als Erinnerung.\n"
         "\n"
         "  --liste             zeigt den Vorrat als Tabelle, wie das Fenster ihn nach dem\n"
         "                        Öffnen zeigt, mit den seit dem Speichern vergangenen Tagen\n"
         "                        abgezogen und dem Tag, bis zu dem zu bestellen ist;\n"
         "                        schreibt nichts\n"
         "  --bis=TT.MM.JJJJ    zeigt für jedes Medikament, ob der Vorrat bis zu diesem Tag\n"
         "                        reicht und wie viele Tabletten bis dahin fehlen; schreibt\n"
         "                        nichts\n"
         "  --erinnern[=TAGE]   meldet in einer Benachrichtigung die Medikamente, die zu\n"
         "                        bestellen sind: ohne Angabe ab ihrem Bestelltag, mit TAGE\n"
         "                        die, die höchstens TAGE Tage reichen (0 bis " +
         std::to_string(supply::kMostLeadDays) +
         ");\n"
         "                        bleibt bis zum Ende der Sitzung und prüft täglich um\n"
         "                        9:00 Uhr und nach dem Ruhezustand; schreibt nichts\n"
         "  --verlauf           zeigt den Verlauf der Speicherungen als Tabelle, die\n"
         "                        älteste zuerst, eine Zeile je Änderung; schreibt nichts\n"
         "  --help              zeigt diese Hilfe an und beendet das Programm\n"
         "  --version           gibt die Version aus und beendet das Programm\n"
         "\n"
         "Ohne Option öffnet sich das Fenster; die Optionen von GTK wie --display=ANZEIGE\n"
         "gelten dort.\n"
         "\n"
         "Bestelltag: der Tag, an dem der Vorrat zu Ende geht, weniger die Vorlaufzeit des\n"
         "Medikaments, die Tage, die eine neue Packung braucht (0 bis " +
         std::to_string(supply::kMostLeadDays) + ", ohne Angabe " + std::to_string(supply::kDefaultLeadDays) +
         ").\n"
         "Im Fenster stellt „Planen …“ die Vorlaufzeiten ein, beantwortet „Reicht es bis …?“,\n"
         "druckt die Bestellliste und schaltet die Erinnerung beim Anmelden ein oder aus.\n"
         "\n"
         "Der Vorrat steht in der Datei:\n"
         "  " +
         std::string(supply_file) +
         "\n"
         "\n"
         "Der Verlauf der Speicherungen, jede mit der Datei, wie sie vorher war, steht\n"
         "daneben in " +
         std::string(storage::kHistoryFileName) +
         "; im Fenster zeigt ihn „Verlauf …“,\n"
         "das auch die letzte Speicherung zurücknimmt.\n"
         "\n"
         "Rückgabewert:\n"
         "  " +
         code(program::ExitCode::Ok) +
         "  in Ordnung\n"
         "  " +
         code(program::ExitCode::NotShown) +
         "  keine grafische Anzeige für das Fenster, oder kein Benachrichtigungsdienst\n"
         "       für --erinnern (der Text steht dann auf der Standardfehlerausgabe)\n"
         "  " +
         code(program::ExitCode::UsageOrSupplyError) + "  falscher Aufruf, oder " +
         std::string(supply::kSupplyFileName) +
         " fehlt oder kann nicht gelesen werden;\n"
         "       bei --erinnern auch, wenn das Speicherdatum unbrauchbar ist; bei --bis\n"
         "       auch, wenn der Tag vor dem heutigen liegt; bei --verlauf, wenn der\n"
         "       Verlauf nicht gelesen werden kann\n"
         "  " +
         code(program::ExitCode::NotEverythingLasts) +
         "  bei --bis: ein Medikament reicht nicht bis zu dem Tag oder hat keine Einnahme\n";
}

std::string version_text(std::string_view product_version, std::string_view comment) {
  return "tabletten (Tabletten) " + std::string(product_version) + "\n" + std::string(comment) +
         "\n"
         "Lizenz GPLv3+: GNU GPL Version 3 oder neuer <https://gnu.org/licenses/gpl.html>.\n"
         "Dies ist freie Software: Sie können sie ändern und weitergeben.\n"
         "Es gibt KEINE GARANTIE, soweit gesetzlich zulässig.\n";
}

}  // namespace cli
