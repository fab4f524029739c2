#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "program/OpenedSupply.h"
#include "supply/DateTime.h"
#include "supply/Planning.h"
#include "supply/RowFigures.h"

// The plan of the medications: when to order each, and whether each lasts until a chosen day.
// The planning dialog, its printed page and the terminal's --bis all show these lines.
namespace program {

// One medication as planning starts from it: what its row shows.
struct PlannedRow {
  int n = 0;  // 1..10
  std::string name;
  std::string dose;            // the dose list's entry
  supply::RowFigures figures;  // the stock and begun part the plan starts from
  // the lead time; nothing while the one entered is none (supply::lead_days)
  std::optional<std::int32_t> lead = supply::kDefaultLeadDays;
  supply::RowPlan plan{};  // supply::row_plan of `figures` and `lead`
  // The day the row was marked ordered; nothing when it is not.
  std::optional<supply::DateTime> ordered_on = std::nullopt;
  // The tablets of the pack it is ordered in, and a note for the order list; as the file holds them.
  std::optional<std::int32_t> pack_size = std::nullopt;
  std::string note{};
};

// A row to plan whose plan is worked out from its figures and lead time.
PlannedRow planned_row(int n, std::string name, std::string dose, supply::RowFigures figures,
                       std::optional<std::int32_t> lead);

// Gives `row` another lead time, and the plan that follows from it.
void change_lead(PlannedRow& row, std::optional<std::int32_t> lead);

// The rows of an opened supply file, as planning starts from them: with the plans they opened with.
std::vector<PlannedRow> planned_rows(OpenedSupply const& opened);

// One medication's line of the plan for a chosen day.
struct PlanLine {
  int n = 0;
  std::string name;
  std::string dose;
  std::string stock;
  std::optional<std::int32_t> lead;  // as the row's
  // false: no chosen dose, no stock that is a number, a dose on intake days without a next one,
  // a pause, or a dose taken as needed without an estimate; `covered` is false then
  bool planned = false;
  // false: a pause, or a dose taken as needed without an estimate, which takes nothing by the
  // days: it needs no plan and never lacks a tablet
  bool counted = true;
  bool estimated = false;  // the days and the tablets missing are estimated from the use the history tells
  // "dd.mm.yyyy", with kEstimated after it for an estimate; without a plan what the row says in
  // its place: kNoPlan, kNoFigure, or the figure text of its dose ("pausiert", "bei Bedarf")
  std::string run_out;
  std::string order_by;  // "dd.mm.yyyy"; kNoFigure without a plan or while the lead time is none, empty uncounted
  bool covered = false;
  std::int64_t missing_tablets = 0;
};

// What a row without a usable dose says in place of its plan.
inline constexpr std::string_view kNoPlan = "keine Einnahme gewählt";
// What marks a run-out date estimated from the use the history tells.
inline constexpr std::string_view kEstimated = "geschätzt";

// The plan of `rows` for `today` and the chosen day `until`.
std::vector<PlanLine> plan_lines(std::span<PlannedRow const> rows, supply::DateTime today, supply::DateTime until);

// Whether every line lasts until the chosen day: planned lines that are covered, and lines that
// are not counted, which take nothing by the days.
bool everything_lasts(std::span<PlanLine const> lines);

// What a row's run-out date tells beside itself, for its tooltip and a screen reader: "reicht bis
// 19.03.2027, bestellen bis 12.03.2027", "reicht geschätzt bis …" for an estimate; the order-by
// date is left out while the lead time is none. Empty for a row without a plan.
std::string run_out_description(supply::RowFigures const& figures, supply::RowPlan const& plan);

// The day "Reicht es bis …?" asks about until the user chooses another.
inline constexpr std::int32_t kDefaultPlanDays = 28;

}  // namespace program
