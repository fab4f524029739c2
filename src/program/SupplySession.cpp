#include "program/SupplySession.h"

#include <utility>

#include "program/LoadFailure.h"
#include "program/OrderCalendar.h"
#include "program/OrderList.h"
#include "program/SaveRecord.h"
#include "program/SupplyFileLocation.h"
#include "program/UseEstimates.h"
#include "storage/DisplayPath.h"
#include "storage/SupplyFolder.h"
#include "supply/DoseText.h"
#include "supply/Planning.h"
#include "supply/RowFigures.h"
#include "supply/StockSum.h"
#include "supply/StockValue.h"
#include "supply/SupplyFileName.h"

namespace program {
namespace {

using Field = storage::RowField;
using Kind = storage::FileState::Kind;

// A record's digest names the file its write left; none, when it left no file.
storage::FileSnapshot written_by(HistoryRecord const& record) {
  if (record.written_digest.empty()) return {};
  return {Kind::Read, record.written_digest};
}

std::string digest_of(storage::FileSnapshot const& written) {
  return written.kind == Kind::Read ? written.digest : std::string();
}

// One write of a save or a take-back, with the questions it took.
struct Attempt {
  WriteEnd end = WriteEnd::Written;
  storage::SaveResult result;
  // The file as read just before the write that ended the attempt.
  storage::FileNow before;
  // Whether the write replaced exactly `before`, so the history can keep its bytes.
  bool before_replaced = false;
  bool asked = false;
};

// The one "changed → ask → retry" loop: `write` replaces the file only over what `expected`
// says; while the file is another, the user is asked, and an overwrite goes over the file as it
// is then. A file that cannot be read is never overwritten blind: the write refuses it.
template <typename Write>
Attempt write_asking(std::string const& path, std::optional<storage::FileSnapshot> expected, Write const& write,
                     ChangeQuestion const& ask_change) {
  Attempt attempt;
  for (;;) {
    attempt.before = storage::file_now(path);
    attempt.result = write(expected);
    if (attempt.result.status != storage::SaveStatus::Changed) break;
    attempt.asked = true;
    switch (ask_change(attempt.result.change)) {
      case ChangeChoice::Overwrite: {
        storage::FileNow const now = storage::file_now(path);
        expected = now.kind == Kind::Unreadable ? std::nullopt : std::optional<storage::FileSnapshot>(now.snapshot());
        break;
      }
      case ChangeChoice::Reread: attempt.end = WriteEnd::Reread; return attempt;
      case ChangeChoice::Cancel: attempt.end = WriteEnd::Cancelled; return attempt;
    }
  }
  attempt.end = attempt.result.ok() ? WriteEnd::Written : WriteEnd::Failed;
  attempt.before_replaced = expected && attempt.before.snapshot() == *expected;
  return attempt;
}

// Whether `stock` is more than the stock the row of `name` showed: a pack came in, whichever way
// it was entered. A name not shown before has no stock to rise above.
bool stock_rises(OpenedSupply const& shown, std::string const& name, std::string const& stock) {
  std::optional<std::int32_t> const after = supply::stock_number(stock);
  for (OpenedSupply::Row const& row : shown.rows) {
    if (row.name != name) continue;
    return after && row.figures.stock && *after > *row.figures.stock;
  }
  return false;
}

}  // namespace

SupplySession::SupplySession(std::function<supply::DateTime()> clock, std::string program_directory)
    : clock_(std::move(clock)), program_directory_(std::move(program_directory)) {}

SupplySession::Opening SupplySession::open() {
  SupplyFileLocation const location = supply_file_location(program_directory_);
  path_ = location.path;
  history_path_ = storage::history_path(path_);
  folder_to_make_ = location.in_data_home ? storage::folder_of(location.path) : std::string();
  today_ = clock_();
  today_text_ = supply::format_date(today_);

  OpenedSupply opened = open_supply(path_, today_, saved_date_);
  storage::LoadResult const& loaded = opened.loaded;
  file_seen_ = loaded.snapshot;
  packs_added_.clear();
  stock_added_.clear();
  order_for_ = opened.values[storage::kOrderForKey];
  Opening opening;
  opening.found = loaded.file.kind;
  switch (loaded.file.kind) {
    case Kind::Read: {
      values_ = opened.values;
      saved_date_fault_ = opened.fault;
      saved_date_ = opened.evaluation.saved_date;
      if (saved_date_fault_ != supply::SavedDateFault::None && date_warning_given_for_ != loaded.snapshot) {
        date_warning_given_for_ = loaded.snapshot;
        opening.warnings.push_back(supply::saved_date_warning(saved_date_fault_, values_.LetztesDatum()));
      }
      if (std::string warning = unusable_lead_time_warning(opened);
          !warning.empty() && lead_warning_given_for_ != loaded.snapshot) {
        lead_warning_given_for_ = loaded.snapshot;
        opening.warnings.push_back(std::move(warning));
      }
      if (std::string warning = unusable_begun_part_warning(opened);
          !warning.empty() && begun_warning_given_for_ != loaded.snapshot) {
        begun_warning_given_for_ = loaded.snapshot;
        opening.warnings.push_back(std::move(warning));
      }
      break;
    }
    case Kind::Missing: opening.failure = load_failure_text(loaded, {}, FailureReader::Window); break;
    case Kind::Unreadable:
      opening.failure = load_failure_text(loaded, storage::display_path(path_), FailureReader::Window);
      break;
  }
  shown_ = std::move(opened);
  return opening;
}

WriteOutcome SupplySession::save(std::vector<RowEntry> const& rows, LargeChangeQuestion const& ask_large,
                                 ChangeQuestion const& ask_change) {
  WriteOutcome outcome;
  // The texts the file holds beyond the rows stay as read.
  storage::SavedValues input = values_;
  input[storage::kOrderForKey] = order_for_;
  int n = 0;
  for (RowEntry const& entry : rows) {
    if (++n > storage::kRowCount) break;
    input.at(n, Field::Medikament) = entry.name;
    input.at(n, Field::Einnahme) = entry.dose;
    input.at(n, Field::Vorrat) = entry.stock;
    input.at(n, Field::Vorlauf) = supply::lead_text(entry.lead);
    input.at(n, Field::Anbruch) = supply::begun_file_text(entry.begun_quarters);
    bool const on_intake_days = supply::dose_of(entry.dose).kind == supply::DoseKind::Interval;
    input.at(n, Field::Einnahmetag) =
        on_intake_days && entry.next_intake ? supply::format_date(*entry.next_intake) : std::string();
    bool const pack_in = entry.ordered_on && stock_rises(shown_, entry.name, entry.stock);
    input.at(n, Field::Bestellt) =
        entry.ordered_on && !pack_in ? supply::format_date(*entry.ordered_on) : std::string();
    input.at(n, Field::Packung) = entry.pack_size ? std::to_string(*entry.pack_size) : std::string();
    input.at(n, Field::Notiz) = one_line_note(entry.note);
  }
  if (std::vector<LargeChange> const changes = large_stock_changes(shown_, input, stock_added_);
      !changes.empty() && !ask_large(changes)) {
    outcome.end = WriteEnd::Cancelled;
    outcome.large_change_row = changes.front().n;
    return outcome;
  }
  // The user's data folder is made by the first save into it, so reading leaves no trace.
  if (!folder_to_make_.empty()) {
    if (std::string const error = storage::make_private_folder(folder_to_make_); !error.empty()) {
      outcome.end = WriteEnd::Failed;
      outcome.error = failure_text(error);
      return outcome;
    }
  }
  Attempt const attempt = write_asking(
      path_, file_seen_,
      [&](std::optional<storage::FileSnapshot> const& expected) {
        return storage::SaveSupplyFile(path_, today_text_, input, expected);
      },
      ask_change);
  outcome.end = attempt.end;
  if (attempt.end == WriteEnd::Failed) outcome.error = failure_text(attempt.result.error);
  if (attempt.end != WriteEnd::Written) return outcome;

  // Only the save that makes the file in the data folder; a file that another window made there
  // meanwhile was not made here.
  outcome.made_first_file = !folder_to_make_.empty() && file_seen_.kind == Kind::Missing && !attempt.asked;
  file_seen_ = attempt.result.written;
  // A row without a name is not in the file, and neither is its lead time.
  for (int k = 1; k <= storage::kRowCount; ++k) {
    if (input.at(k, Field::Medikament).empty()) input.at(k, Field::Vorlauf).clear();
  }
  // What the save shows next, and what its record tells the changes of.
  OpenedSupply saved = saved_supply(std::move(input), today_, saved_date_, saved_date_fault_);
  if (attempt.before_replaced) {
    HistoryRecord entry;
    entry.before = attempt.before.contents();
    entry.written_digest = digest_of(attempt.result.written);
    entry.changes = changes_in_words(shown_, saved);
    entry.taken = taken_in_words(shown_);
    entry.packs = std::move(packs_added_);
    record(std::move(entry), outcome);
  } else {
    outcome.notes.push_back("Der Verlauf „" + storage::display_path(history_path_) +
                            "“ hält diese Speicherung nicht fest: die Datei hat sich beim Speichern "
                            "geändert, ihr Stand davor ist nicht bekannt.");
  }
  packs_added_.clear();
  stock_added_.clear();
  shown_ = std::move(saved);
  values_ = shown_.values;
  saved_date_ = shown_.evaluation.saved_date;
  keep_order_calendar(shown_, outcome);
  return outcome;
}

std::optional<TakeBackTarget> SupplySession::take_back_target(bool undo, std::size_t named) const {
  History const history = storage::read_history(history_path_);
  HistoryRecord const* target = undo ? take_back_to_redo(history) : record_to_take_back(history);
  if (target == nullptr || target->number != named) return std::nullopt;
  return TakeBackTarget{undo, *target};
}

WriteOutcome SupplySession::take_back(TakeBackTarget const& target, ChangeQuestion const& ask_change) {
  // The restore replaces only the file that the record's write left, or what the user chose to
  // overwrite; either way exactly the bytes read before it, which the take-back's record keeps.
  Attempt const attempt = write_asking(
      path_, written_by(target.record),
      [&](std::optional<storage::FileSnapshot> const& expected) {
        return storage::restore_supply_file(path_, target.record.before, expected);
      },
      ask_change);
  WriteOutcome outcome;
  outcome.end = attempt.end;
  if (attempt.end == WriteEnd::Failed) outcome.error = failure_text(attempt.result.error);
  if (attempt.end != WriteEnd::Written) return outcome;
  file_seen_ = attempt.result.written;
  HistoryRecord entry;
  entry.kind = HistoryRecord::Kind::TakenBack;
  entry.takes_back = target.record.number;
  entry.before = attempt.before.contents();
  entry.written_digest = digest_of(attempt.result.written);
  record(std::move(entry), outcome);
  if (order_calendar_on(path_)) keep_order_calendar(open_supply(path_, clock_(), saved_date_), outcome);
  return outcome;
}

void SupplySession::add_typed_sum(std::string const& name, std::string const& typed) {
  stock_added_[name] += typed_sum_addition(typed);
}

void SupplySession::set_order_for(std::string_view name) { order_for_ = one_line_note(name); }

void SupplySession::add_pack(std::string const& name, std::string const& stock, int amount) {
  pack_amounts_[name] = amount;
  packs_added_.emplace_back(name, amount);
  // A sum typed before the pack explains its later terms as the pack does its amount.
  stock_added_[name] += typed_sum_addition(stock) + amount;
}

std::optional<int> SupplySession::offered_pack_amount(std::string const& name) const {
  if (auto const last = pack_amounts_.find(name); last != pack_amounts_.end()) return last->second;
  if (int const recorded = last_pack_amount(history(), name); recorded > 0) return recorded;
  return std::nullopt;
}

bool SupplySession::estimate_as_needed() { return add_use_estimates(shown_, history()); }

History SupplySession::history() const { return storage::read_history(history_path_); }

std::string SupplySession::display_path() const { return storage::display_path(path_); }

std::string SupplySession::failure_text(std::string const& error) const {
  std::string text = supply::with_supply_file_name(" kann nicht gespeichert werden:\n") + error;
  // Judged from the folder itself after the failure, not from the reason's wording, so the line
  // names what the user can change.
  if (std::optional<std::string> const folder = storage::unwritable_folder(path_)) {
    text += "\nDer Ordner „" + storage::display_path(*folder) + "“ kann nicht beschrieben werden.";
  }
  return text;
}

// Every write of the supply file, by this window or any later one, renews the calendar file
// where the user keeps it; a calendar that cannot be written leaves the save as it is.
void SupplySession::keep_order_calendar(OpenedSupply const& written, WriteOutcome& outcome) const {
  if (std::string error = renew_order_calendar(path_, written); !error.empty())
    outcome.notes.push_back(std::move(error));
}

void SupplySession::record(HistoryRecord entry, WriteOutcome& outcome) const {
  entry.when = supply::format_date_time(clock_());
  storage::HistoryAppend const appended = storage::append_to_history(history_path_, entry);
  // Damage is told once, as the append moves it out of the history.
  if (!appended.set_aside.empty()) outcome.notes.push_back(appended.set_aside);
  // The supply file is saved all the same; the next save tries the history again.
  if (!appended.error.empty()) {
    outcome.notes.push_back("Der Verlauf kann nicht geschrieben werden:\n" + appended.error + "\n" +
                            supply::with_supply_file_name(" ist trotzdem gespeichert."));
  }
}

}  // namespace program
