#pragma once

#include <string>
#include <vector>

#include "program/OpenedSupply.h"
#include "storage/History.h"
#include "supply/UseEstimate.h"

// How long the stocks taken as needed last, from the stocks the history's saves kept.
namespace program {

// Whether `opened` has a row taken as needed: only then is the history read for estimates.
bool has_as_needed_row(OpenedSupply const& opened);

// The stocks of the medication `name` that the saves kept: each record's file before its write,
// on its saved date, and the file `opened` read or saved, on the day its stocks were saved. A record whose file holds
// no such medication, no saved date or no stock that is a number tells nothing.
std::vector<supply::StockSeen> stocks_seen(storage::History const& history, OpenedSupply const& opened,
                                           std::string const& name);

// Gives every row of `opened` taken as needed the days its use tells (supply::estimate_use), and
// its plan by them. Whether any row got an estimate.
bool add_use_estimates(OpenedSupply& opened, storage::History const& history);

// open_supply for `path` and `today`, with the estimates of the history beside the file where a
// row is taken as needed; the history is read only then.
OpenedSupply open_supply_estimated(std::string const& path, supply::DateTime today);

}  // namespace program
