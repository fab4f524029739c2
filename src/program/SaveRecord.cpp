#include "program/SaveRecord.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <set>

#include "supply/DoseText.h"
#include "supply/Planning.h"
#include "supply/StockSum.h"

namespace program {
namespace {

using Field = storage::RowField;
using storage::HistoryRecord;

std::string signed_text(std::int64_t value) {
  std::string text = value > 0 ? "+" : "";
  text += std::to_string(value);
  return text;
}

std::string days_text(std::int64_t days) { return std::to_string(days) + (days == 1 ? " Tag" : " Tage"); }

// "13½ Tabletten", "¾ Tablette", "1 Tablette", "0 Tabletten": whole tablets and the quarters of one.
std::string tablets_text(std::int64_t quarters) {
  constexpr std::array<std::string_view, 4> kQuarterSigns = {"", "¼", "½", "¾"};
  std::int64_t const size = quarters < 0 ? -quarters : quarters;
  std::int64_t const whole = size / 4;
  std::string text = quarters < 0 ? "-" : "";
  if (whole > 0 || size % 4 == 0) text += std::to_string(whole);
  text += kQuarterSigns.at(static_cast<std::size_t>(size % 4));
  return text + (size > 0 && size <= 4 ? " Tablette" : " Tabletten");
}

// The numbers of the saves whose take-back stands: a take-back of a take-back puts its save back.
std::set<std::size_t> saves_taken_back(storage::History const& history) {
  std::set<std::size_t> taken_back;
  std::set<std::size_t> take_backs;
  for (HistoryRecord const& record : history.records) {
    if (record.kind != HistoryRecord::Kind::TakenBack) continue;
    take_backs.insert(record.number);
    if (take_backs.contains(record.takes_back)) {
      auto const undone = std::find_if(history.records.begin(), history.records.end(),
                                       [&record](HistoryRecord const& r) { return r.number == record.takes_back; });
      if (undone != history.records.end()) taken_back.erase(undone->takes_back);
    } else {
      taken_back.insert(record.takes_back);
    }
  }
  return taken_back;
}

}  // namespace

std::string stock_change(std::string const& before, std::string const& after) {
  std::string line = "Vorrat " + before + " → " + after;
  std::optional<std::int32_t> const from = supply::stock_field_number(before);
  std::optional<std::int32_t> const to = supply::stock_field_number(after);
  if (from && to) {
    line += " (";
    line += signed_text(std::int64_t{*to} - *from);
    line += ')';
  }
  return line;
}

std::vector<std::string> changes_in_words(OpenedSupply const& opened, OpenedSupply const& saved) {
  std::vector<std::string> lines;
  std::vector<bool> matched(opened.rows.size(), false);
  std::vector<std::size_t> opened_order;  // of each medication kept, in the save's order
  for (OpenedSupply::Row const& row : saved.rows) {
    std::size_t i = 0;
    while (i < opened.rows.size() && (matched[i] || opened.rows[i].name != row.name)) ++i;
    if (i == opened.rows.size()) {
      lines.push_back(row.name + ": neu");
      continue;
    }
    matched[i] = true;
    opened_order.push_back(i);
    OpenedSupply::Row const& before = opened.rows[i];
    // Against the stock as the window showed it, carried forward, and as the save wrote it.
    std::string const& stock_before = opened.values.at(before.n, Field::Vorrat);
    std::string const& stock_after = row.stock_in_file;
    if (stock_before != stock_after) lines.push_back(row.name + ": " + stock_change(stock_before, stock_after));
    if (before.dose != row.dose) lines.push_back(row.name + ": Einnahme " + before.dose + " → " + row.dose);
    if (before.figures.next_intake && row.figures.next_intake &&
        before.figures.next_intake != row.figures.next_intake) {
      lines.push_back(row.name + ": nächste Einnahme " + supply::format_date(*before.figures.next_intake) + " → " +
                      supply::format_date(*row.figures.next_intake));
    }
    if (!before.ordered_on && row.ordered_on) lines.push_back(row.name + ": bestellt");
    if (before.ordered_on && !row.ordered_on) {
      // The mark goes with the pack that came, or because the user took it back.
      bool const pack_in = before.figures.stock && row.figures.stock && *row.figures.stock > *before.figures.stock;
      lines.push_back(row.name +
                      (pack_in ? ": Packung eingetragen, Bestellung erledigt" : ": Bestellung zurückgenommen"));
    }
    if (before.lead_days != row.lead_days) {
      lines.push_back(row.name + ": Vorlaufzeit " + std::to_string(before.lead_days) + " → " +
                      std::to_string(row.lead_days) + " Tage");
    }
  }
  for (std::size_t i = 0; i < opened.rows.size(); ++i) {
    if (!matched[i]) lines.push_back(opened.rows[i].name + ": entfernt");
  }
  if (!std::is_sorted(opened_order.begin(), opened_order.end())) lines.emplace_back("Reihenfolge der Zeilen geändert");
  return lines;
}

std::vector<std::string> taken_in_words(OpenedSupply const& opened) {
  std::vector<std::string> lines;
  std::int32_t const days = opened.evaluation.days_passed;
  if (days <= 0) return lines;
  for (OpenedSupply::Row const& row : opened.rows) {
    // A pause takes nothing, and what is taken as needed the user enters.
    if (!supply::is_counted(row.figures.dose)) continue;
    std::optional<std::int32_t> const in_file = supply::stock_field_number(row.stock_in_file);
    std::optional<std::int32_t> const carried = supply::stock_field_number(row.figures.stock_text);
    if (!in_file || !carried) continue;
    std::int64_t const quarters =
        (4 * std::int64_t{*in_file} - row.begun_in_file) - (4 * std::int64_t{*carried} - row.figures.begun_quarters);
    std::string line = row.name + ": " + days_text(days) + ", ";
    // A dose on intake days takes a tablet on each of them, not every day.
    if (row.figures.dose.kind == supply::DoseKind::Interval) {
      std::int64_t const intakes = quarters / 4;
      line += std::to_string(intakes) + (intakes == 1 ? " Einnahmetag, " : " Einnahmetage, ");
    }
    lines.push_back(line + tablets_text(quarters));
  }
  return lines;
}

HistoryRecord const* record_to_take_back(storage::History const& history) {
  std::set<std::size_t> const taken_back = saves_taken_back(history);
  for (auto record = history.records.rbegin(); record != history.records.rend(); ++record) {
    if (record->kind == HistoryRecord::Kind::Save && !taken_back.contains(record->number)) return &*record;
  }
  return nullptr;
}

HistoryRecord const* take_back_to_redo(storage::History const& history) {
  if (history.records.empty()) return nullptr;
  HistoryRecord const& newest = history.records.back();
  if (newest.kind != HistoryRecord::Kind::TakenBack) return nullptr;
  auto const taken = std::find_if(history.records.begin(), history.records.end(),
                                  [&newest](HistoryRecord const& r) { return r.number == newest.takes_back; });
  // A redo is itself taken back by taking back its save again, not redone.
  if (taken != history.records.end() && taken->kind == HistoryRecord::Kind::TakenBack) return nullptr;
  return &newest;
}

int last_pack_amount(storage::History const& history, std::string const& name) {
  for (auto record = history.records.rbegin(); record != history.records.rend(); ++record) {
    for (auto pack = record->packs.rbegin(); pack != record->packs.rend(); ++pack) {
      if (pack->first == name) return pack->second;
    }
  }
  return 0;
}

}  // namespace program
