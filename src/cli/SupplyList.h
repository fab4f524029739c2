#pragma once

#include <string>
#include <string_view>

#include "program/ExitCode.h"
#include "program/OpenedSupply.h"

namespace cli {

// What a run of the program prints and how it ends.
struct CommandOutput {
  program::ExitCode exit_code = program::ExitCode::Ok;
  std::string out;  // for stdout
  std::string err;  // for stderr
};

// The table of --liste for a supply that was read: the dates, one row per medication and the
// save advice, in columns aligned by characters (not bytes), without trailing blanks.
std::string supply_list_text(program::OpenedSupply const& opened);

// All that --liste prints for the supply file at `path`: the table and exit code 0, with the
// warning about an unusable saved date on stderr; or one German line on stderr and exit code 2
// when the file is missing or cannot be read.
CommandOutput supply_list(program::OpenedSupply const& opened, std::string_view path);

// UTF-8 text as a terminal may show it: every control character (C0 but the line feed, DEL,
// C1) and every Unicode bidi control becomes U+FFFD, so text from the file can neither steer the
// terminal nor reorder the columns.
std::string terminal_safe(std::string_view utf8);

// The number of characters in UTF-8 text.
std::size_t character_count(std::string_view utf8);

}  // namespace cli
