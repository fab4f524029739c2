#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <string>

#include "CrashValues.h"
#include "Sandbox.h"
#include "SupplyFile.h"

namespace {

using testing_support::crash_date;
using testing_support::crash_values;
using testing_support::Sandbox;

std::string file_content(bool long_version) {
  Sandbox box;
  storage::LineBuffer lines;
  EXPECT_TRUE(
      storage::SaveSupplyFile(box.path("Tabletten.ini"), crash_date(long_version), crash_values(long_version), lines)
          .ok);
  return box.read("Tabletten.ini");
}

// A process saving over and over is killed at random moments: the file is always exactly one
// of the two versions, never empty, cut short or mixed.
TEST(CrashDuringSave, the_file_is_always_a_whole_old_or_new_version) {
  std::string const short_file = file_content(false);
  std::string const long_file = file_content(true);
  ASSERT_GT(long_file.size(), 50000U);

  Sandbox box;
  box.write("Tabletten.ini", short_file);
  unsigned const seed = static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count());
  RecordProperty("seed", std::to_string(seed));
  std::mt19937 random(seed);
  int killed_mid_save = 0;
  int long_seen = 0;
  constexpr int kKills = 300;
  for (int kill = 0; kill < kKills; ++kill) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t const saver = ::fork();
    ASSERT_GE(saver, 0);
    if (saver == 0) {
      ::dup2(ready[1], STDOUT_FILENO);
      ::execl(SAVE_LOOP, SAVE_LOOP, box.dir().c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(ready[1]);
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1) << "the saving process did not start";
    ::close(ready[0]);
    ::usleep(static_cast<useconds_t>(random() % 8000));  // somewhere among the next few saves
    ::kill(saver, SIGKILL);
    int status = 0;
    ::waitpid(saver, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the saving process ended by itself, status " << status;

    std::string const now = box.read("Tabletten.ini");
    ASSERT_TRUE(now == short_file || now == long_file)
        << "after kill " << kill << " (seed " << seed << ") the file holds " << now.size() << " bytes";
    if (box.exists(".Tabletten.ini.tmp")) ++killed_mid_save;
    if (now == long_file) ++long_seen;
  }
  RecordProperty("killed_mid_save", std::to_string(killed_mid_save));
  RecordProperty("long_version_seen", std::to_string(long_seen));
  EXPECT_GT(killed_mid_save, 0) << "no kill landed inside a save; the test proved nothing";
  EXPECT_GT(long_seen, 0) << "no save ever completed";
  EXPECT_LT(long_seen, kKills) << "the file never changed back";

  // What a killed save left behind is cleared by the next one.
  storage::LineBuffer lines;
  ASSERT_TRUE(storage::SaveSupplyFile(box.path("Tabletten.ini"), crash_date(false), crash_values(false), lines).ok);
  EXPECT_EQ(box.listing(), "Tabletten.ini ");
  EXPECT_EQ(box.read("Tabletten.ini"), short_file);
}

}  // namespace
