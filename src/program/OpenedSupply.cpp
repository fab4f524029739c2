#include "program/OpenedSupply.h"

#include <array>
#include <optional>
#include <string_view>
#include <utility>

#include "program/OrderList.h"
#include "supply/DoseText.h"
#include "supply/SupplyFileName.h"

namespace program {
namespace {

using Field = storage::RowField;

// The evaluation counts the doses the lists show: a text that is no list entry shows "wählen".
std::vector<std::string> shown_doses(storage::SavedValues const& values) {
  std::vector<std::string> doses;
  doses.reserve(storage::kRowCount);
  for (int n = 1; n <= storage::kRowCount; ++n) {
    doses.emplace_back(supply::dose_of(values.at(n, Field::Einnahme)).text);
  }
  return doses;
}

using LeadTimes = std::array<std::int32_t, storage::kRowCount>;

// Every row's lead time in `values` becomes the number it counts as, in the text and in the
// numbers given back. A file written before lead times existed lacks them, which is no fault of
// the file; the medications whose line in the file holds none are noted.
LeadTimes settle_lead_times(OpenedSupply& supply, storage::KeysFound const& keys_found) {
  storage::SavedValues& values = supply.values;
  LeadTimes leads{};
  for (int n = 1; n <= storage::kRowCount; ++n) {
    std::string& text = values.at(n, Field::Vorlauf);
    std::optional<std::int32_t> const days = supply::lead_days(text);
    bool const in_file = keys_found[storage::key_index(n, Field::Vorlauf)];
    if (!days && in_file && !values.at(n, Field::Medikament).empty()) supply.unusable_lead_times.push_back(n);
    std::int32_t const lead = days.value_or(supply::kDefaultLeadDays);
    text = supply::lead_text(lead);
    leads.at(static_cast<std::size_t>(n - 1)) = lead;
  }
  return leads;
}

// Every named row's begun part in `values` becomes the text of the quarters it counts as. A file
// without the key has no tablet begun. A value that is no begun part counts as the most there can
// be, so no figure rests on quarters that may be gone; the medications whose line holds one are
// noted. A row without a name keeps no begun part.
void settle_begun_parts(OpenedSupply& supply, storage::KeysFound const& keys_found) {
  storage::SavedValues& values = supply.values;
  for (int n = 1; n <= storage::kRowCount; ++n) {
    std::string& text = values.at(n, Field::Anbruch);
    if (values.at(n, Field::Medikament).empty()) {
      text.clear();
      continue;
    }
    bool const in_file = keys_found[storage::key_index(n, Field::Anbruch)];
    if (!in_file && text.empty()) continue;
    std::optional<std::int32_t> const begun = supply::begun_of_file_text(text);
    if (!begun) supply.unusable_begun_parts.push_back(n);
    text = supply::begun_file_text(begun.value_or(supply::kMostBegunQuarters));
  }
}

// A row's next intake day counts only for a dose taken on intake days; a text that is no date is
// none, which the row shows and the input check names.
std::optional<supply::DateTime> next_intake_of(storage::SavedValues const& values, int n) {
  if (supply::dose_of(values.at(n, Field::Einnahme)).kind != supply::DoseKind::Interval) return std::nullopt;
  return supply::parse_date(values.at(n, Field::Einnahmetag));
}

std::int32_t begun_of(storage::SavedValues const& values, int n) {
  return supply::begun_of_file_text(values.at(n, Field::Anbruch)).value_or(0);
}

// Carries every named row forward by the evaluation's days: its stock in `values` becomes the
// carried one, and its figures join `rows`.
void carry_forward(OpenedSupply& supply, std::vector<std::string> const& doses, LeadTimes const& leads,
                   supply::DateTime today) {
  storage::SavedValues& values = supply.values;
  for (int n = 1; n <= storage::kRowCount; ++n) {
    std::int32_t const begun_in_file = begun_of(values, n);
    supply::RowFigures figures =
        supply::row_figures(values.at(n, Field::Medikament), values.at(n, Field::Einnahme), values.at(n, Field::Vorrat),
                            supply.evaluation.days_passed, today, begun_in_file, next_intake_of(values, n));
    if (!figures.has_medication) {
      values.at(n, Field::Einnahmetag).clear();
      values.at(n, Field::Bestellt).clear();
      values.at(n, Field::Packung).clear();
      values.at(n, Field::Notiz).clear();
      continue;
    }
    // An order day that is no date is no mark: the row is due as if never ordered.
    std::optional<supply::DateTime> const ordered_on = supply::parse_date(values.at(n, Field::Bestellt));
    values.at(n, Field::Bestellt) = ordered_on ? supply::format_date(*ordered_on) : std::string();
    // A pack size that is no number of tablets is none: the list then counts in tablets.
    std::optional<std::int32_t> const pack_size = pack_size_of(values.at(n, Field::Packung));
    values.at(n, Field::Packung) = pack_size ? std::to_string(*pack_size) : std::string();
    std::string stock_in_file = std::exchange(values.at(n, Field::Vorrat), figures.stock_text);
    values.at(n, Field::Anbruch) = supply::begun_file_text(figures.begun_quarters);
    values.at(n, Field::Einnahmetag) = figures.next_intake ? supply::format_date(*figures.next_intake) : std::string();
    std::int32_t const lead = leads.at(static_cast<std::size_t>(n - 1));
    supply::RowPlan const plan = supply::row_plan(figures, lead);
    supply.rows.push_back({n, values.at(n, Field::Medikament), doses[static_cast<std::size_t>(n - 1)],
                           std::move(figures), lead, plan, std::move(stock_in_file), begun_in_file, ordered_on,
                           pack_size, values.at(n, Field::Notiz)});
  }
}

}  // namespace

std::string unusable_begun_part_warning(OpenedSupply const& opened) {
  if (opened.unusable_begun_parts.empty()) return {};
  std::string names;
  for (int const n : opened.unusable_begun_parts) {
    if (!names.empty()) names += ", ";
    names += opened.values.at(n, Field::Medikament);
  }
  return "Kein gültiger Anbruch in " + std::string(supply::kSupplyFileName) + " für " + names +
         ": es gilt ¾ Tablette als schon genommen.";
}

std::string unusable_lead_time_warning(OpenedSupply const& opened) {
  if (opened.unusable_lead_times.empty()) return {};
  std::string names;
  for (int const n : opened.unusable_lead_times) {
    if (!names.empty()) names += ", ";
    names += opened.values.at(n, Field::Medikament);
  }
  return "Keine gültige Vorlaufzeit in " + std::string(supply::kSupplyFileName) + " für " + names + ": es gelten " +
         std::to_string(supply::kDefaultLeadDays) + " Tage.";
}

OpenedSupply open_supply(std::string const& path, supply::DateTime today, supply::DateTime previous_saved_date) {
  OpenedSupply opened;
  opened.today = today;
  opened.today_text = supply::format_date(today);
  opened.loaded = storage::LoadSupplyFile(path, opened.values);
  if (!opened.loaded.file.is_read()) return opened;

  storage::SavedValues const& values = opened.values;
  std::vector<std::string> const doses = shown_doses(values);
  std::optional<std::string_view> const date_in_file = opened.loaded.keys_found[storage::kDateKey]
                                                           ? std::optional<std::string_view>(values.LetztesDatum())
                                                           : std::nullopt;
  opened.fault = supply::saved_date_fault(date_in_file, values.names_medication(), today);
  opened.evaluation = supply::evaluate(values.LetztesDatum(), previous_saved_date, today, doses, opened.fault);
  if (opened.fault == supply::SavedDateFault::None) opened.stocks_saved_on = opened.evaluation.saved_date;
  LeadTimes const leads = settle_lead_times(opened, opened.loaded.keys_found);
  settle_begun_parts(opened, opened.loaded.keys_found);
  carry_forward(opened, doses, leads, today);
  return opened;
}

OpenedSupply saved_supply(storage::SavedValues saved, supply::DateTime today, supply::DateTime previous_saved_date,
                          supply::SavedDateFault fault) {
  OpenedSupply after_save;
  after_save.today = today;
  after_save.today_text = supply::format_date(today);
  after_save.values = std::move(saved);
  after_save.fault = fault;
  std::vector<std::string> const doses = shown_doses(after_save.values);
  after_save.evaluation =
      supply::evaluate(after_save.values.LetztesDatum(), previous_saved_date, today, doses, after_save.fault);
  // The stocks saved are today's: the saved date's advice stands, but no days are taken off.
  after_save.evaluation.days_passed = 0;
  after_save.stocks_saved_on = supply::to_date_time(supply::calendar_day(today));
  LeadTimes const leads = settle_lead_times(after_save, {});
  settle_begun_parts(after_save, {});
  carry_forward(after_save, doses, leads, today);
  return after_save;
}

}  // namespace program
