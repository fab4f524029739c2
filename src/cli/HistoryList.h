#pragma once

#include <string>
#include <string_view>

#include "cli/SupplyList.h"
#include "storage/History.h"

namespace cli {

// The table of --verlauf for the history read from `path`, under a line naming that path: oldest
// first, one line per change or per tablets taken, each with the record's number, date and time
// and kind; without the stored file contents. A last line counts the records that could not be
// read, when there were any.
std::string history_list_text(storage::History const& history, std::string_view path);

// All that --verlauf prints for the history at `path`: the table and exit code 0; one line that
// there is none yet and exit code 0 when the file is missing; or one German line on stderr and
// exit code 2 when it cannot be read.
CommandOutput history_list(storage::History const& history, std::string_view path);

}  // namespace cli
