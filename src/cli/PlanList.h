#pragma once

#include <string>
#include <string_view>

#include "cli/SupplyList.h"
#include "program/OpenedSupply.h"
#include "supply/DateTime.h"

namespace cli {

// The table of --bis for a supply that was read: per medication its dose, today's stock, its
// run-out date and the tablets missing until `until`, then one line saying whether everything
// lasts; as program::plan_lines works it out, the same as the planning dialog.
std::string plan_list_text(program::OpenedSupply const& opened, supply::DateTime until);

// All that --bis prints for the supply file at `path`: the table, with exit code 0 when every
// medication lasts and 3 when one does not or has no dose; or one German line on stderr and exit
// code 2 when the file is missing or cannot be read, or `until` is before today.
CommandOutput plan_list(program::OpenedSupply const& opened, std::string_view path, supply::DateTime until);

}  // namespace cli
