#include <chrono>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>

#include "cli/CommandLine.h"
#include "cli/HistoryList.h"
#include "cli/PlanList.h"
#include "cli/Reminder.h"
#include "cli/StandardError.h"
#include "cli/SupplyList.h"
#include "program/ExitCode.h"
#include "program/OpenedSupply.h"
#include "program/ProgramLocale.h"
#include "program/ProgramLocation.h"
#include "program/SupplyFileLocation.h"
#include "program/UseEstimates.h"
#include "program/Version.h"
#include "storage/DisplayPath.h"
#include "storage/History.h"
#include "supply/DateTime.h"
#include "ui/SupplyWindowClaim.h"
#include "ui/Tabletten_1.h"
#include "widgets/Application.h"

namespace {

// How long a start waits for the window open on its supply file to answer before it opens one
// of its own: a window reading or saving its file on a slow disk answers late, not never.
constexpr std::chrono::seconds kLongestRaiseWait{5};

int usage_error(std::string_view error) {
  cli::print_error(cli::usage_error_text(error));
  return exit_status(program::ExitCode::UsageOrSupplyError);
}

int print(cli::CommandOutput const& output) {
  std::fputs(output.out.c_str(), stdout);
  cli::print_error(output.err);
  return exit_status(output.exit_code);
}

// The window. The toolkit takes its own options from the arguments; whatever it leaves is
// none of ours and none of its.
int run_window(int argc, char** argv) {
  bool const displayed = widgets::init_application(argc, argv);
  if (argc > 1) return usage_error(cli::unknown_option_error(argv[1]));
  if (!displayed) {
    cli::print_error("keine grafische Anzeige erreichbar (ist DISPLAY gesetzt?)\n");
    return exit_status(program::ExitCode::NotShown);
  }
  // One window per supply file on a display: a start while it is open brings it to the front,
  // which reads the file again as at every activation, and ends.
  ui::SupplyWindowClaim claim;
  if (claim.raised_open_window(kLongestRaiseWait)) {
    widgets::startup_complete();
    return exit_status(program::ExitCode::Ok);
  }
  ui::TForm_Tabletten Form_Tabletten({supply::local_now, program::program_directory(), widgets::screen_scale()});
  claim.on_raise([&Form_Tabletten] { Form_Tabletten.Form.present(); });
  Form_Tabletten.show();
  widgets::run_application();
  // The window goes before the claim does.
  claim.on_raise({});
  return exit_status(program::ExitCode::Ok);
}

}  // namespace

// Our own options are decided before anything of the toolkit runs, so the terminal table and
// the reminder need neither a display nor the toolkit's start-up.
int main(int argc, char** argv) {
  // The program speaks German, and so must the system's and the toolkit's texts it shows.
  program::use_german_texts();
  std::size_t const argument_count = argc > 1 ? static_cast<std::size_t>(argc - 1) : 0;
  cli::Command const command = cli::parse_command_line(std::span<char const* const>(argv + 1, argument_count));
  if (command.action == cli::Command::Action::Window) return run_window(argc, argv);
  // Found as the window finds it.
  std::string const supply_file = program::supply_file_location(program::program_directory()).path;
  switch (command.action) {
    case cli::Command::Action::Window: break;
    case cli::Command::Action::UsageError: return usage_error(command.error);
    case cli::Command::Action::Help:
      return print({program::ExitCode::Ok, cli::help_text(storage::display_path(supply_file)), {}});
    case cli::Command::Action::Version:
      return print({program::ExitCode::Ok, cli::version_text(program::kProductVersion, program::kComment), {}});
    case cli::Command::Action::List:
      return print(cli::supply_list(program::open_supply_estimated(supply_file, supply::local_now()), supply_file));
    case cli::Command::Action::Until:
      return print(
          cli::plan_list(program::open_supply_estimated(supply_file, supply::local_now()), supply_file, command.until));
    case cli::Command::Action::History: {
      std::string const history_file = storage::history_path(supply_file);
      return print(cli::history_list(storage::read_history(history_file), history_file));
    }
    case cli::Command::Action::Remind:
      return exit_status(cli::remind(supply_file, supply::local_now(), command.remind_days));
  }
  return exit_status(program::ExitCode::UsageOrSupplyError);
}
