#pragma once

#include <string>
#include <string_view>

#include "cli/TerminalTable.h"
#include "program/ExitCode.h"
#include "program/OpenedSupply.h"

namespace cli {

// What a run of the program prints and how it ends.
struct CommandOutput {
  program::ExitCode exit_code = program::ExitCode::Ok;
  std::string out;  // for stdout
  std::string err;  // for stderr
};

// What --liste's lamp column says for a medication whose lamp shows no colour: a pause, or a
// dose taken as needed without an estimate.
inline constexpr std::string_view kNoLampWord = "keine";

// The table of --liste for a supply that was read: the dates, one row per medication and the
// save advice, in columns aligned by characters (not bytes), without trailing blanks.
std::string supply_list_text(program::OpenedSupply const& opened);

// All that --liste prints for the supply file at `path`: the table and exit code 0, with the
// warning about an unusable saved date on stderr; or one German line on stderr and exit code 2
// when the file is missing or cannot be read.
CommandOutput supply_list(program::OpenedSupply const& opened, std::string_view path);

}  // namespace cli
