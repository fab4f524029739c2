// Processes appending to one history: killed at random moments, or taking turns with another,
// they leave every complete record readable and never a record mixed from two.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "CrashSeed.h"
#include "HistoryLoopRecords.h"
#include "storage/History.h"
#include "support/Sandbox.h"
#include "support/WorkLoop.h"

namespace {

using testing_support::Sandbox;

using AppendLoop = testing_support::WorkLoop;

AppendLoop start_append_loop(Sandbox const& box, int writer, long appends) {
  AppendLoop loop =
      testing_support::start_work_loop(HISTORY_LOOP, {box.dir(), std::to_string(writer), std::to_string(appends)});
  if (!loop.ready) ADD_FAILURE() << "the appending process did not start";
  return loop;
}

// Every record is the one its change line names, whole; returns the indices per writer in order.
std::map<int, std::vector<long>> check_records(storage::History const& history) {
  std::map<int, std::vector<long>> indices;
  for (std::size_t i = 0; i < history.records.size(); ++i) {
    storage::HistoryRecord const& record = history.records[i];
    EXPECT_EQ(record.changes.size(), 1U);
    if (record.changes.size() != 1) continue;
    std::string const& mark = record.changes[0];
    int const writer = std::stoi(mark.substr(0, mark.find(':')));
    long const index = std::stol(mark.substr(mark.find(':') + 1));
    EXPECT_EQ(record.before, testing_support::loop_record(writer, index).before) << "record " << record.number;
    if (i > 0) {
      EXPECT_EQ(record.number, history.records[i - 1].number + 1);
    }
    indices[writer].push_back(index);
  }
  return indices;
}

// A process appending over and over is killed at random moments, during 1,000 appends in all:
// every append it finished reads back, a torn one at most is unreadable, and the next process
// appends after the last complete record.
TEST(HistoryCrash, EveryCompleteRecordReadsBackAfterAKill) {
  Sandbox box;
  std::string const path = box.path(storage::kHistoryFileName);
  unsigned const seed = testing_support::crash_seed();
  RecordProperty("seed", std::to_string(seed));
  SCOPED_TRACE(testing_support::crash_seed_note(seed));
  std::mt19937 random(seed);
  unsigned appended = 0;
  int torn = 0;
  for (int writer = 0; appended < 1000; ++writer) {
    AppendLoop loop = start_append_loop(box, writer, -1);
    unsigned const count = std::uniform_int_distribution<unsigned>(1, 20)(random);
    auto const append_time = loop.wait_for(count);
    ASSERT_TRUE(append_time.has_value()) << "the appending process ended by itself";
    std::this_thread::sleep_for(
        std::chrono::microseconds(std::uniform_int_distribution<std::int64_t>(0, append_time->count())(random)));
    int const status = loop.process.kill();
    ASSERT_TRUE(WIFSIGNALED(status)) << "the appending process ended by itself, status " << status;
    appended += count;

    SCOPED_TRACE("after kill of writer " + std::to_string(writer) + " (seed " + std::to_string(seed) + ")");
    storage::History const history = storage::read_history(path);
    ASSERT_TRUE(history.file.is_read()) << history.file.reason;
    ASSERT_LE(history.unreadable, 1U);
    if (history.unreadable == 1) ++torn;
    std::map<int, std::vector<long>> const indices = check_records(history);
    ASSERT_TRUE(indices.contains(writer));
    // Its appends are in order, and each one it said was done is there.
    std::vector<long> const& own = indices.at(writer);
    ASSERT_GE(own.size(), count);
    for (std::size_t i = 0; i < own.size(); ++i) EXPECT_EQ(own[i], static_cast<long>(i));
  }
  RecordProperty("torn", std::to_string(torn));
  storage::History const history = storage::read_history(path);
  EXPECT_LE(history.records.size(), storage::kMostHistoryRecords);
  EXPECT_GT(history.records.size(), 500U);
}

// Two processes appending at once take turns: every record of both is there, whole, in each
// one's order.
TEST(HistoryCrash, TwoProcessesAppendingAtOnceNeverInterleave) {
  Sandbox box;
  constexpr long kAppends = 100;
  AppendLoop first = start_append_loop(box, 1, kAppends);
  AppendLoop second = start_append_loop(box, 2, kAppends);
  int const first_status = first.process.wait();
  int const second_status = second.process.wait();
  ASSERT_TRUE(WIFEXITED(first_status) && WEXITSTATUS(first_status) == 0);
  ASSERT_TRUE(WIFEXITED(second_status) && WEXITSTATUS(second_status) == 0);

  storage::History const history = storage::read_history(box.path(storage::kHistoryFileName));
  EXPECT_EQ(history.unreadable, 0U);
  ASSERT_EQ(history.records.size(), 2U * kAppends);
  std::map<int, std::vector<long>> const indices = check_records(history);
  std::vector<long> in_order(kAppends);
  for (long i = 0; i < kAppends; ++i) in_order[static_cast<std::size_t>(i)] = i;
  EXPECT_EQ(indices.at(1), in_order);
  EXPECT_EQ(indices.at(2), in_order);
}

}  // namespace
