#include "supply/DateTime.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>

namespace supply {
namespace {

using std::chrono::day;
using std::chrono::days;
using std::chrono::month;
using std::chrono::sys_days;
using std::chrono::year;
using std::chrono::year_month_day;

constexpr sys_days kEpoch = sys_days{year{1899} / 12 / 30};
constexpr double kSecondsPerDay = 86400.0;
// Expressed in days, like the values it is added to. It lifts a difference that floating-point
// rounding left just under a whole number, so 2.9999999999 days still count as 3.
constexpr double kHalfMillisecond = 0.5 / (kSecondsPerDay * 1000.0);

// Consumes one to `max_digits` decimal digits; empty when there is none.
std::optional<unsigned> take_number(std::string_view& text, std::size_t max_digits) {
  std::size_t length = 0;
  unsigned value = 0;
  while (length < text.size() && length < max_digits && text[length] >= '0' && text[length] <= '9') {
    value = value * 10 + static_cast<unsigned>(text[length] - '0');
    ++length;
  }
  if (length == 0) return std::nullopt;
  text.remove_prefix(length);
  return value;
}

bool take_dot(std::string_view& text) {
  if (text.empty() || text.front() != '.') return false;
  text.remove_prefix(1);
  return true;
}

}  // namespace

DateTime to_date_time(year_month_day civil) { return static_cast<DateTime>((sys_days{civil} - kEpoch).count()); }

year_month_day calendar_day(DateTime when) {
  constexpr double kFirst = static_cast<double>((sys_days{year{1} / 1 / 1} - kEpoch).count());
  constexpr double kLast = static_cast<double>((sys_days{year{9999} / 12 / 31} - kEpoch).count());
  // Clamping comes before the cast because converting an out-of-range double to an integer is
  // undefined; NaN would pass through the clamp, so it becomes day 0 first. Floor, not truncation,
  // keeps times before the epoch on their own day: -0.25 gives -1, 29 December 1899 at 18:00.
  double const whole = std::isnan(when) ? 0.0 : std::floor(std::clamp(when, kFirst, kLast));
  return year_month_day{kEpoch + days{static_cast<std::int64_t>(whole)}};
}

DateTime local_now() {
  std::timespec now{};
  std::timespec_get(&now, TIME_UTC);
  std::tm local{};
  localtime_r(&now.tv_sec, &local);
  year_month_day const today{year{local.tm_year + 1900}, month{static_cast<unsigned>(local.tm_mon + 1)},
                             day{static_cast<unsigned>(local.tm_mday)}};
  double const seconds =
      local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + static_cast<double>(now.tv_nsec) / 1e9;
  return to_date_time(today) + seconds / kSecondsPerDay;
}

std::string format_date(DateTime when) {
  year_month_day const civil = calendar_day(when);
  char text[16];
  std::snprintf(text, sizeof text, "%02u.%02u.%04d", static_cast<unsigned>(civil.day()),
                static_cast<unsigned>(civil.month()), static_cast<int>(civil.year()));
  return text;
}

std::string format_date_time(DateTime when) {
  double const day = std::floor(when);
  int const seconds = std::min(static_cast<int>(std::lround((when - day) * 86400.0)), 86399);
  auto const two_digits = [](int value) { return std::string(value < 10 ? "0" : "") + std::to_string(value); };
  return format_date(when) + " " + two_digits(seconds / 3600) + ":" + two_digits(seconds / 60 % 60) + ":" +
         two_digits(seconds % 60);
}

std::optional<DateTime> parse_date(std::string_view text) {
  auto const d = take_number(text, 2);
  if (!d || !take_dot(text)) return std::nullopt;
  auto const m = take_number(text, 2);
  if (!m || !take_dot(text)) return std::nullopt;
  std::string_view const before_year = text;
  auto const y = take_number(text, 4);
  // take_number also accepts fewer digits, so the consumed length is compared: "1.2.24" fails
  // here, while the fifth digit of "1.2.20245" fails in the loop below.
  if (!y || before_year.size() - text.size() != 4) return std::nullopt;
  for (char const c : text) {
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return std::nullopt;
  }
  year_month_day const civil{year{static_cast<int>(*y)}, month{*m}, day{*d}};
  // chrono accepts year 0, which calendar_day cannot return, so it is refused separately; ok()
  // refuses days such as 31.2.
  if (*y < 1 || !civil.ok()) return std::nullopt;
  return to_date_time(civil);
}

DateTime add_days(DateTime when, std::int32_t days_to_add) { return when + days_to_add; }

std::int32_t days_between(DateTime a, DateTime b) {
  double const span = std::fabs(a - b) + kHalfMillisecond;
  constexpr double kMax = std::numeric_limits<std::int32_t>::max();
  // Written as a negation so that NaN, which fails every comparison, also takes this exit instead
  // of reaching the cast.
  if (!(span < kMax)) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(span);
}

}  // namespace supply
