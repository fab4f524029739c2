#include "program/OrderCalendar.h"

#include <gio/gio.h>
#include <libical/ical.h>

#include <array>
#include <chrono>
#include <map>
#include <span>
#include <string_view>
#include <vector>

#include "handles/GLibPtr.h"
#include "program/BuildFacts.h"
#include "program/Plan.h"
#include "program/SafeText.h"
#include "storage/CalendarFile.h"
#include "storage/DisplayPath.h"
#include "supply/DateTime.h"
#include "supply/SupplyFileName.h"

namespace program {
namespace {

using Component = handles::Owned<icalcomponent, icalcomponent_free>;
using IcalText = handles::Owned<char, icalmemory_free_buffer>;

// The hour of the day the alarm of an order-by date rings: a morning, when a pharmacy is open.
constexpr int kAlarmHour = 9;
constexpr int kSecondsAnHour = 3600;

constexpr std::string_view kProductId = "-//Tabletten//Bestelltage//DE";

icaltimetype calendar_date(supply::DateTime when) {
  std::chrono::year_month_day const day = supply::calendar_day(when);
  icaltimetype date = icaltime_null_date();
  date.year = static_cast<int>(day.year());
  date.month = static_cast<int>(static_cast<unsigned>(day.month()));
  date.day = static_cast<int>(static_cast<unsigned>(day.day()));
  return date;
}

// The same name gives the same UID in every file; a second row of one name gets its own, by its
// place among the rows of that name.
std::string event_uid(std::string const& name, int occurrence) {
  handles::GFreePtr<gchar> const digest(
      g_compute_checksum_for_string(G_CHECKSUM_SHA256, name.c_str(), static_cast<gssize>(name.size())));
  constexpr std::size_t kDigestChars = 32;
  std::string uid = std::string(digest.get()).substr(0, kDigestChars);
  // Appended piece by piece: GCC 12 at -O3 takes `"-" + text` for an overlapping copy.
  if (occurrence > 1) uid.append("-").append(std::to_string(occurrence));
  return uid.append("@").append(kAppId);
}

std::string tablets(std::int64_t count) { return std::to_string(count) + (count == 1 ? " Tablette" : " Tabletten"); }

std::string lead_words(std::int32_t days) { return std::to_string(days) + (days == 1 ? " Tag" : " Tage"); }

// The run-out date, the order-by date with its lead time, and the tablets missing to last one
// lead time past the run-out date.
std::string event_description(PlannedRow const& row, supply::DateTime today) {
  std::int32_t const lead = row.lead.value_or(0);
  supply::DateTime const until = supply::add_days(row.plan.run_out, lead);
  std::vector<PlanLine> const lines = plan_lines(std::span<PlannedRow const>(&row, 1), today, until);
  PlanLine const& line = lines.front();
  return "reicht bis " + line.run_out + "\nbestellen bis " + line.order_by + " (Vorlauf " + lead_words(lead) +
         ")\nfehlen bis " + supply::format_date(until) + ": " + tablets(line.missing_tablets);
}

icalcomponent* order_event(PlannedRow const& row, std::string const& uid, supply::DateTime today, icaltimetype stamp) {
  supply::DateTime const day = *row.plan.order_by;
  // A calendar's text holds no control character, and a hand-edited name may.
  std::string const summary = safe_to_show(row.name) + " bestellen";
  std::string const description = event_description(row, today);
  icalcomponent* const alarm = icalcomponent_vanew(
      ICAL_VALARM_COMPONENT, icalproperty_new_action(ICAL_ACTION_DISPLAY),
      icalproperty_new_trigger(icaltriggertype{.time = icaltime_null_time(),
                                               .duration = icaldurationtype_from_int(kAlarmHour * kSecondsAnHour)}),
      icalproperty_new_description(summary.c_str()), nullptr);
  return icalcomponent_vanew(
      ICAL_VEVENT_COMPONENT, icalproperty_new_uid(uid.c_str()), icalproperty_new_dtstamp(stamp),
      icalproperty_new_dtstart(calendar_date(day)), icalproperty_new_dtend(calendar_date(supply::add_days(day, 1))),
      icalproperty_new_summary(summary.c_str()), icalproperty_new_description(description.c_str()),
      icalproperty_new_transp(ICAL_TRANSP_TRANSPARENT), alarm, nullptr);
}

std::string calendar_failure(std::string const& detail, std::string_view what) {
  return "Die Kalenderdatei " + std::string(what) + ":\n" + detail;
}

}  // namespace

std::string order_calendar_text(OpenedSupply const& shown, std::time_t stamp) {
  Component const calendar(icalcomponent_vanew(ICAL_VCALENDAR_COMPONENT, icalproperty_new_version("2.0"),
                                               icalproperty_new_prodid(std::string(kProductId).c_str()),
                                               icalproperty_new_calscale("GREGORIAN"), nullptr));
  icaltimetype const stamped = icaltime_from_timet_with_zone(stamp, 0, icaltimezone_get_utc_timezone());
  std::map<std::string, int> occurrences;
  for (PlannedRow const& row : planned_rows(shown)) {
    int const occurrence = ++occurrences[row.name];
    if (!row.plan.planned || !row.plan.order_by) continue;
    icalcomponent_add_component(calendar.get(),
                                order_event(row, event_uid(row.name, occurrence), shown.today, stamped));
  }
  IcalText const text(icalcomponent_as_ical_string_r(calendar.get()));
  return text ? std::string(text.get()) : std::string();
}

bool order_calendar_on(std::string const& supply_path) {
  return storage::calendar_file_there(storage::calendar_file_path(supply_path));
}

std::string switch_order_calendar(std::string const& supply_path, bool on, OpenedSupply const& shown) {
  std::string const path = storage::calendar_file_path(supply_path);
  if (!on) {
    std::string const error = storage::remove_calendar_file(path);
    return error.empty() ? error : calendar_failure(error, "kann nicht entfernt werden");
  }
  std::string const error = storage::write_calendar_file(path, order_calendar_text(shown, std::time(nullptr)));
  return error.empty() ? error : calendar_failure(error, "kann nicht geschrieben werden");
}

std::string renew_order_calendar(std::string const& supply_path, OpenedSupply const& shown) {
  if (!order_calendar_on(supply_path)) return {};
  std::string const error = switch_order_calendar(supply_path, true, shown);
  return error.empty() ? error : error + "\n" + supply::with_supply_file_name(" ist trotzdem gespeichert.");
}

std::string open_order_calendar(std::string const& supply_path) {
  std::string const path = storage::calendar_file_path(supply_path);
  handles::GFreePtr<gchar> const absolute(g_canonicalize_filename(path.c_str(), nullptr));
  GError* raw_error = nullptr;
  handles::GFreePtr<gchar> const uri(g_filename_to_uri(absolute.get(), nullptr, &raw_error));
  if (uri && g_app_info_launch_default_for_uri(uri.get(), nullptr, &raw_error) != FALSE) return {};
  handles::GErrorPtr const error(raw_error);
  std::string const reason = error ? error->message : std::string();
  return calendar_failure(storage::display_path(path) + ": " + reason, "kann nicht geöffnet werden");
}

}  // namespace program
