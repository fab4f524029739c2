#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "supply/DateTime.h"

namespace cli {

// What the arguments ask for. Only the program's own options are read here; anything else is
// left to the window, whose toolkit takes its own options (such as --display) and leaves the
// rest.
struct Command {
  enum class Action {
    Window,      // none of our options: the arguments belong to the window
    List,        // --liste
    Remind,      // --erinnern[=TAGE]
    Until,       // --bis=TT.MM.JJJJ
    History,     // --verlauf
    Help,        // --help
    Version,     // --version
    UsageError,  // one of our options, misspelt in its value or beside other arguments
  };
  Action action = Action::Window;
  std::optional<int> remind_days;  // --erinnern=TAGE, days as a lead time; without it each medication's lead time
  supply::DateTime until = supply::kZeroDate;  // --bis: the day, midnight
  std::string error;                           // UsageError: what is wrong, one German line without a line end
};

// Reads the arguments after the program name. One of our options must stand alone.
Command parse_command_line(std::span<char const* const> arguments);

// The usage message for a wrong call: `error`, then where to find help; ends with a line end.
std::string usage_error_text(std::string_view error);

// An argument the window does not know, for usage_error_text.
std::string unknown_option_error(std::string_view argument);

// The text of --help; `supply_file` is the supply file in use, as the program reads it.
std::string help_text(std::string_view supply_file);

// The text of --version from the program's version record.
std::string version_text(std::string_view product_version, std::string_view comment);

}  // namespace cli
