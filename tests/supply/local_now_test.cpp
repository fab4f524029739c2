// Today in local time, against a clock faked to a known local time: run under faketime with
// TABLETTEN_FAKED_LOCAL_TIME ("yyyy-mm-dd hh:mm:ss") naming the time it fakes, in TZ's zone.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "supply/DateTime.h"

namespace {

TEST(LocalNow, is_the_local_date_and_time_of_the_clock) {
  char const* const faked = std::getenv("TABLETTEN_FAKED_LOCAL_TIME");
  ASSERT_NE(faked, nullptr) << "run under faketime with TABLETTEN_FAKED_LOCAL_TIME set";
  int year = 0;
  unsigned month = 0;
  unsigned day = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;
  ASSERT_EQ(std::sscanf(faked, "%d-%u-%u %d:%d:%d", &year, &month, &day, &hour, &minute, &second), 6) << faked;
  supply::DateTime const expected =
      supply::to_date_time(std::chrono::year{year} / std::chrono::month{month} / std::chrono::day{day}) +
      (hour * 3600 + minute * 60 + second) / 86400.0;
  supply::DateTime const measured = supply::local_now();
  // The faked clock runs on from the time it was given, for as long as the process took to start.
  EXPECT_GE(measured, expected) << supply::format_date_time(measured);
  EXPECT_LT(measured, expected + 10.0 / 86400.0) << supply::format_date_time(measured);
}

}  // namespace
