#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "program/OpenedSupply.h"
#include "program/StockCheck.h"
#include "storage/History.h"
#include "storage/SavedValues.h"
#include "storage/SupplyFile.h"
#include "supply/DateTime.h"
#include "supply/Evaluation.h"
#include "supply/LeadLimits.h"

// The supply file's life between a window and the disk: what was opened, what the file was, the
// questions before a write and the history a write leaves. It knows no toolkit: a window asks its
// questions through the callbacks it passes.
namespace program {

using storage::FileChange;
using FileKind = storage::FileState::Kind;
using storage::History;
using storage::HistoryRecord;
using storage::RowField;

// What the user answers when the file changed since it was read.
enum class ChangeChoice {
  Overwrite,  // write over the file as it is now
  Reread,     // drop the input and open the file again
  Cancel,     // write nothing, keep the input
};

// Asks about a change of the file since it was read; the caller words the question.
using ChangeQuestion = std::function<ChangeChoice(FileChange change)>;
// Asks whether stocks that change by more than a count explains are to be written as entered.
using LargeChangeQuestion = std::function<bool(std::vector<LargeChange> const& changes)>;

// What a user entered for one row: the texts of its fields, the lead time and the next intake
// day from the planning dialog, and the begun tablet that moves with the row.
struct RowEntry {
  std::string name, dose, stock;
  std::int32_t lead = supply::kDefaultLeadDays;
  std::int32_t begun_quarters = 0;
  // Kept only for a dose taken on intake days.
  std::optional<supply::DateTime> next_intake = std::nullopt;
  // The day the row was marked ordered; a save whose stock rises above the one shown takes the
  // mark away: the pack is in.
  std::optional<supply::DateTime> ordered_on = std::nullopt;
  // The order list's pack size and note; written only when given.
  std::optional<std::int32_t> pack_size = std::nullopt;
  std::string note{};
};

// What a save or a take-back came to.
enum class WriteEnd {
  Written,    // the file holds what was asked; `notes` may still tell of the history
  Failed,     // nothing was written; `error` says why, in the words of the error box
  Reread,     // the user chose to open the file again; nothing was written
  Cancelled,  // the user chose to write nothing, or to correct a large change
};

struct WriteOutcome {
  WriteEnd end = WriteEnd::Written;
  std::string error;
  // For the error box, in order: what the history could not keep or set aside as damaged.
  std::vector<std::string> notes;
  // Cancelled by the large-change question: the first row 1..10 it named, 0 else.
  int large_change_row = 0;
  // The save made the file in the user's data folder, where none was before.
  bool made_first_file = false;
};

// The record a take-back restores the file from, fixed when the history dialog named it.
struct TakeBackTarget {
  bool undo = false;  // a take-back of a take-back
  HistoryRecord record;
};

class SupplySession {
 public:
  // `clock` gives the local date and time; `program_directory` ends with "/", or is empty for the
  // working directory, and the supply file is sought from it as supply_file_location decides.
  SupplySession(std::function<supply::DateTime()> clock, std::string program_directory);

  // Reads the supply file for the clock's day; the packs added since the last opening are
  // forgotten. The warnings returned are those not given yet for this file's content, in the
  // order the error box shows them: the saved date, the lead times, the begun parts.
  struct Opening {
    FileKind found = FileKind::Missing;
    std::vector<std::string> warnings;
    // Why the file could not be read, for the error box; empty when it was read.
    std::string failure;
  };
  Opening open();

  // Writes `rows` (1..10 in order) with today's date, over the file as it was last read or
  // written: a large stock change is asked about first; a file changed since is asked about, and
  // overwritten over what it is then, again and again while it keeps changing. A written save is
  // kept in the history, and what it showed becomes what the session opened.
  WriteOutcome save(std::vector<RowEntry> const& rows, LargeChangeQuestion const& ask_large,
                    ChangeQuestion const& ask_change);

  // Whose order the printed list is, as the file holds it or as given for the next save.
  [[nodiscard]] std::string const& order_for() const { return order_for_; }
  // Gives the next save that name, in one line; an opening takes the file's again.
  void set_order_for(std::string_view name);

  // The record the history dialog named by `named` while it is still the one to take back (with
  // `undo`, to redo); nothing when the history moved on.
  [[nodiscard]] std::optional<TakeBackTarget> take_back_target(bool undo, std::size_t named) const;
  // Restores the file as it was before `target`'s write, only over what that write left or what
  // the user chose to overwrite, and records the take-back; the caller opens the file again.
  WriteOutcome take_back(TakeBackTarget const& target, ChangeQuestion const& ask_change);

  // A typed sum in the row of `name` settled into its value: its later terms explain a rise.
  void add_typed_sum(std::string const& name, std::string const& typed);
  // A pack of `amount` added to the stock text `stock` of `name`'s row.
  void add_pack(std::string const& name, std::string const& stock, int amount);
  // The amount the pack box offers for `name`: the last pack added here, else the history's.
  [[nodiscard]] std::optional<int> offered_pack_amount(std::string const& name) const;

  // Reads the history and gives the rows shown that are taken as needed the days their use
  // tells; whether any got an estimate. Only worth its reading where has_as_needed_row.
  bool estimate_as_needed();

  [[nodiscard]] History history() const;
  [[nodiscard]] std::string const& history_path() const { return history_path_; }
  [[nodiscard]] std::string const& path() const { return path_; }
  // The supply file's path as its reader is to see it.
  [[nodiscard]] std::string display_path() const;
  [[nodiscard]] supply::DateTime today() const { return today_; }
  [[nodiscard]] std::string const& today_text() const { return today_text_; }
  // What the last opening or save showed: its figures, values and evaluation.
  [[nodiscard]] OpenedSupply const& shown() const { return shown_; }
  // The texts of the file as last read or saved, the stocks carried forward to today.
  [[nodiscard]] storage::SavedValues const& values() const { return values_; }
  // The saved date as the last reading or save evaluated it, midnight.
  [[nodiscard]] supply::DateTime saved_date() const { return saved_date_; }

 private:
  [[nodiscard]] std::string failure_text(std::string const& error) const;
  void record(HistoryRecord record, WriteOutcome& outcome) const;
  void keep_order_calendar(OpenedSupply const& written, WriteOutcome& outcome) const;

  std::function<supply::DateTime()> clock_;
  std::string program_directory_;
  std::string path_;
  std::string history_path_;
  // The user's data folder holding the supply file, made by a save; empty beside the program.
  std::string folder_to_make_;
  supply::DateTime today_ = supply::kZeroDate;
  std::string today_text_;
  supply::DateTime saved_date_ = supply::kZeroDate;
  // Whether the saved date last read can be counted from.
  supply::SavedDateFault saved_date_fault_ = supply::SavedDateFault::None;
  storage::SavedValues values_;
  OpenedSupply shown_;
  // What the file was when last read or written: a save replaces only that.
  storage::FileSnapshot file_seen_;
  // The file contents each warning was last given for, so one file warns once.
  std::optional<storage::FileSnapshot> date_warning_given_for_;
  std::optional<storage::FileSnapshot> lead_warning_given_for_;
  std::optional<storage::FileSnapshot> begun_warning_given_for_;
  std::string order_for_;
  // The tablets last added as a new pack, by medication name, for the next pack of the same one.
  std::map<std::string, int> pack_amounts_;
  // The packs added since the last opening or save, in order: the next save's record names them.
  std::vector<std::pair<std::string, int>> packs_added_;
  // The tablets added since then by medication name, through packs or typed sums: a stock that
  // rises by them is no change to ask about.
  std::map<std::string, std::int64_t> stock_added_;
};

}  // namespace program
