#pragma once

#include <ctime>
#include <string>

#include "program/OpenedSupply.h"

// The order-by dates as a calendar (iCalendar, RFC 5545) that a calendar program imports or
// subscribes to: one all-day event a medication, on the day to order it. The file lies beside
// the supply file and is kept while it is there: the user switches it on by having it written,
// off by having it removed, and each save while it is there writes it anew.
namespace program {

// The calendar of the rows of `shown` that have an order-by date, stamped `stamp`. An event's
// UID comes from its medication's name alone, so a calendar reading a later file updates the
// event instead of adding another. Its description tells the run-out date and the tablets
// missing to last one more lead time past it: the most that can run short while a pack ordered
// on the day it runs out is on its way.
std::string order_calendar_text(OpenedSupply const& shown, std::time_t stamp);

// Whether the calendar file of the supply file at `supply_path` is kept.
bool order_calendar_on(std::string const& supply_path);

// Writes the calendar file of `shown` for the supply file at `supply_path` (`on`), or removes it.
// Empty when done, else the reason for the error box.
[[nodiscard]] std::string switch_order_calendar(std::string const& supply_path, bool on, OpenedSupply const& shown);

// Writes the calendar file anew from `shown` where it is kept; nothing where it is not. Empty
// when done or not kept, else the reason for the error box, which says the supply file is saved.
[[nodiscard]] std::string renew_order_calendar(std::string const& supply_path, OpenedSupply const& shown);

// Hands the calendar file to the desktop's program for calendars. Empty when it started, else
// the reason for the error box.
[[nodiscard]] std::string open_order_calendar(std::string const& supply_path);

}  // namespace program
