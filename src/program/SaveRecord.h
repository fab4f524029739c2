#pragma once

#include <string>
#include <vector>

#include "program/OpenedSupply.h"
#include "storage/History.h"
#include "storage/SavedValues.h"

// What a save changed, in words, for the history.
namespace program {

// A stock's change in a record's words: "Vorrat 33 → 83 (+50)", without the difference where
// either text is no number.
std::string stock_change(std::string const& before, std::string const& after);

// The lines of a record for a save whose window showed `opened` (the opening, carry-forward
// included) and then showed `saved` (saved_supply of what it wrote): per medication by name, the stock before → after
// with the difference ("Vorrat 33 → 83 (+50)"), a dose change ("Einnahme 1 tgl. → pausiert"), a changed next
// intake day ("nächste Einnahme 04.01.2027 → 06.01.2027"), a row marked ordered ("bestellt") or no
// longer ("Packung eingetragen, Bestellung erledigt" with a stock that rose, else "Bestellung
// zurückgenommen"), a lead-time change, a new or a removed medication
// ("name: neu", "name: entfernt"), one line each, "name: " first; a changed order of the rows once, last ("Reihenfolge
// der Zeilen geändert").
std::vector<std::string> changes_in_words(OpenedSupply const& opened, OpenedSupply const& saved);

// What was taken of each medication since the previous save, from the carry-forward of `opened`:
// "name: n Tage, m Tabletten" ("1 Tag", "1 Tablette"), m exact to the quarter ("13½ Tabletten",
// "¾ Tablette"), for each row whose stock is a number and whose dose is counted, a dose on intake
// days with their count ("8 Tage, 2 Einnahmetage, 2 Tabletten"); nothing when no days passed.
std::vector<std::string> taken_in_words(OpenedSupply const& opened);

// The record whose `before` a take-back restores: the newest save not taken back yet, or nullptr
// when nothing is left to restore. Take-backs are not taken back by it: pressing again walks one
// save further back. A take-back of a take-back (a redo) puts the save it undid back, so that
// save is offered again.
storage::HistoryRecord const* record_to_take_back(storage::History const& history);

// The newest record when it is a take-back of a save, which can itself be taken back (redone) by
// restoring its `before`, recorded as a take-back with `takes_back` its number; else nullptr.
storage::HistoryRecord const* take_back_to_redo(storage::History const& history);

// The tablets last added as a pack to the medication `name`, as the history tells; 0 for none.
int last_pack_amount(storage::History const& history, std::string const& name);

}  // namespace program
