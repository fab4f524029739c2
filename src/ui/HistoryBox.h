#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "program/SupplySession.h"
#include "program/TableTexts.h"
#include "widgets/Form.h"

namespace ui {

// The dialog's texts that tests and the window share.
namespace history_texts {
inline constexpr std::string_view kTakeBack = "Letzte Speicherung _zurücknehmen";
inline constexpr std::string_view kUndoTakeBack = "Zurücknahme _rückgängig machen";
inline constexpr std::string_view kTakenBack = program::texts::kTakenBack;
inline constexpr std::string_view kNothingRecorded = "Noch keine Speicherung aufgezeichnet.";
inline constexpr std::string_view kNothingToTakeBack = "Nichts zurückzunehmen: keine Speicherung aufgezeichnet";
inline constexpr std::string_view kAllTakenBack =
    "Nichts zurückzunehmen: jede aufgezeichnete Speicherung ist zurückgenommen";
}  // namespace history_texts

// What the dialog asks of the window.
struct HistoryRequest {
  // Reads the history as it is now.
  std::function<program::History()> read;
  // Takes the newest save not taken back yet back, or, with `undo` set, the newest take-back
  // when it took a save back; `named` is the number of that record as the dialog showed it. The
  // dialog reads the history again afterwards.
  std::function<void(bool undo, std::size_t named)> take_back;
};

// The dialog's lines for `history`, newest first: the date and time, then per medication what
// the save changed, or which save a take-back took back.
std::vector<std::string> history_lines(program::History const& history);

// The note on records that could not be read, or on a history that could not be; empty for none.
std::string history_damage_note(program::History const& history);

// Shows the history dialog over `form` until the user closes it.
void show_history(widgets::Form& form, HistoryRequest const& request);

}  // namespace ui
