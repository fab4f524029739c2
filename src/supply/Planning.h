#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "supply/DateTime.h"
#include "supply/DoseText.h"
#include "supply/LampLimits.h"
#include "supply/LeadLimits.h"
#include "supply/RowFigures.h"

// Planning ahead: how long it takes to get a new pack, when to order it, and whether a stock
// lasts until a chosen day.
namespace supply {

// The days a user needs to get a new pack of a medication ("Vorlaufzeit"), kDefaultLeadDays to
// kMostLeadDays. Without one of its own a medication is due as many days ahead as the red lamp
// warns of, so a file written before lead times existed reminds of the same medications.

// The lead time a text stands for: a whole number from 0 to kMostLeadDays, in digits only. The
// one grammar of days ahead, for the supply file, the planning dialog's field and
// --erinnern=TAGE. Nothing for any other text, the empty one included.
std::optional<std::int32_t> lead_days(std::string_view text);

// How a lead time is written in the supply file and shown.
inline std::string lead_text(std::int32_t days) { return std::to_string(days); }

// What planning knows of one row: its run-out and order-by dates. Only a medication with a
// chosen dose and a stock that is a number has them.
struct RowPlan {
  bool planned = false;
  DateTime run_out = kZeroDate;  // the last day the stock lasts: the row's figures.run_out
  // run_out less the lead time; nothing while the row has no plan or its lead time is none
  std::optional<DateTime> order_by;
};

// The plan of a row by its figures (row_figures or input_figures) and its lead time, nothing
// when the one entered is none (supply::lead_days): only a row with days of supply has one.
RowPlan row_plan(RowFigures const& figures, std::optional<std::int32_t> lead_days);

// A row marked ordered is due again this many days before it runs out, whether its pack came or not.
inline constexpr std::int32_t kOrderDueAgainDaysBeforeRunOut = 2;

// Whether a row marked ordered on `ordered_on` still waits for its pack on `today`, and so is not
// due: until its expected arrival (the day ordered plus `lead_days`) has passed, and no later
// than kOrderDueAgainDaysBeforeRunOut days before `run_out`, whichever comes first.
bool order_pending(DateTime ordered_on, std::int32_t lead_days, DateTime run_out, DateTime today);

// Whether a row's stock lasts until a day, and how many tablets it lacks for that.
struct Coverage {
  bool covered = false;
  // The fewest whole tablets that, added to the stock, make the run-out date `until` or later;
  // 0 when covered.
  std::int64_t missing_tablets = 0;
};

// For a stock with `begun` quarters of a tablet taken (as a row's figures carried them to
// `today`): whether its run-out date is `until` or later, and the tablets missing for that, by
// the arithmetic of the days of supply, for any stock.
Coverage coverage(std::int32_t stock, Dose const& dose, std::int32_t begun, DateTime today, DateTime until);

// The same for a row's figures worked out for `today`, by its dose's own arithmetic: a daily dose
// as above, a dose on intake days by the intake days up to `until`, a dose taken as needed by its
// estimated use. A row without days of supply is not covered and lacks no counted tablet.
Coverage coverage(RowFigures const& figures, DateTime today, DateTime until);

}  // namespace supply
