#include "program/Plan.h"

#include <algorithm>
#include <utility>

#include "supply/DoseText.h"

namespace program {

PlannedRow planned_row(int n, std::string name, std::string dose, supply::RowFigures figures,
                       std::optional<std::int32_t> lead) {
  supply::RowPlan const plan = supply::row_plan(figures, lead);
  return {n, std::move(name), std::move(dose), std::move(figures), lead, plan};
}

void change_lead(PlannedRow& row, std::optional<std::int32_t> lead) {
  row.lead = lead;
  row.plan = supply::row_plan(row.figures, lead);
}

std::vector<PlannedRow> planned_rows(OpenedSupply const& opened) {
  std::vector<PlannedRow> rows;
  rows.reserve(opened.rows.size());
  for (OpenedSupply::Row const& row : opened.rows) {
    rows.push_back(
        {row.n, row.name, row.dose, row.figures, row.lead_days, row.plan, row.ordered_on, row.pack_size, row.note});
  }
  return rows;
}

std::vector<PlanLine> plan_lines(std::span<PlannedRow const> rows, supply::DateTime today, supply::DateTime until) {
  std::vector<PlanLine> lines;
  lines.reserve(rows.size());
  for (PlannedRow const& row : rows) {
    PlanLine line;
    line.n = row.n;
    line.name = row.name;
    line.dose = row.dose;
    line.stock = row.figures.stock_text;
    line.lead = row.lead;
    supply::RowPlan const& plan = row.plan;
    supply::RowFigures const& figures = row.figures;
    line.planned = plan.planned;
    line.run_out = figures.dose_chosen ? supply::kNoFigure : kNoPlan;
    line.order_by = supply::kNoFigure;
    if (plan.planned) {
      line.estimated = figures.estimate.has_value();
      line.run_out = figures.date_text;
      // Appended piece by piece: GCC 12 at -O3 takes `" " + text` for an overlapping copy.
      if (line.estimated) line.run_out.append(" ").append(kEstimated);
      if (plan.order_by) line.order_by = supply::format_date(*plan.order_by);
      supply::Coverage const coverage = supply::coverage(figures, today, until);
      line.covered = coverage.covered;
      line.missing_tablets = coverage.missing_tablets;
    } else if (figures.stock_is_number && figures.dose_chosen && !supply::is_counted(figures.dose)) {
      line.counted = false;
      line.run_out = figures.date_text;
      line.order_by.clear();
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

std::string run_out_description(supply::RowFigures const& figures, supply::RowPlan const& plan) {
  if (!plan.planned) return {};
  std::string text = figures.estimate ? "reicht geschätzt bis " : "reicht bis ";
  text += supply::format_date(plan.run_out);
  if (plan.order_by) text += ", bestellen bis " + supply::format_date(*plan.order_by);
  return text;
}

bool everything_lasts(std::span<PlanLine const> lines) {
  return std::all_of(lines.begin(), lines.end(),
                     [](PlanLine const& line) { return !line.counted || (line.planned && line.covered); });
}

}  // namespace program
