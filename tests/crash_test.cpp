#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "CrashSeed.h"
#include "CrashValues.h"
#include "storage/SupplyFile.h"
#include "support/Sandbox.h"
#include "support/WorkLoop.h"

namespace {

using testing_support::crash_date;
using testing_support::crash_values;
using testing_support::Sandbox;

std::string file_content(bool long_version, int writer = 0, std::size_t long_name = testing_support::kManyPagesName) {
  Sandbox box;
  EXPECT_TRUE(storage::SaveSupplyFile(box.path("Tabletten.ini"), crash_date(long_version),
                                      crash_values(long_version, writer, long_name), std::nullopt)
                  .ok());
  return box.read("Tabletten.ini");
}

using SaveLoop = testing_support::WorkLoop;

// Starts save_loop on the sandbox's directory with `options` and returns once it is ready.
SaveLoop start_save_loop(Sandbox const& box, std::vector<std::string> const& options = {}) {
  std::vector<std::string> arguments = {box.dir()};
  arguments.insert(arguments.end(), options.begin(), options.end());
  SaveLoop saver = testing_support::start_work_loop(SAVE_LOOP, arguments);
  if (!saver.ready) ADD_FAILURE() << "the saving process did not start";
  return saver;
}

// `now` is `version`, followed by nothing but line feeds: what a save in place leaves when it
// is stopped between padding the file and cutting it.
bool is_version_with_padding(std::string const& now, std::string const& version) {
  return now.starts_with(version) && now.find_first_not_of('\n', version.size()) == std::string::npos;
}

// How far `now` agrees with each version, for the message when it is neither.
std::string compared_with(std::string const& now, std::string const& short_file, std::string const& long_file) {
  auto const agreeing = [&now](std::string const& version) {
    auto const [differs, ignored] = std::mismatch(now.begin(), now.end(), version.begin(), version.end());
    return std::to_string(differs - now.begin());
  };
  return "the file holds " + std::to_string(now.size()) + " bytes; its first " + agreeing(short_file) +
         " are the short version's (" + std::to_string(short_file.size()) + " bytes), its first " +
         agreeing(long_file) + " the long version's (" + std::to_string(long_file.size()) + " bytes)";
}

std::size_t temporary_files_in(Sandbox const& box) {
  std::size_t count = 0;
  for (auto const& entry : std::filesystem::directory_iterator(box.dir())) {
    std::string const name = entry.path().filename().string();
    if (name.starts_with(".Tabletten.ini.tmp-") && name.size() == std::string(".Tabletten.ini.tmp-XXXXXX").size()) {
      ++count;
    }
  }
  return count;
}

ino_t inode_of(std::string const& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 ? status.st_ino : 0;
}

struct CrashVariant {
  char const* name;
  bool hard_linked;       // a second name forces the save to write in place
  std::size_t long_name;  // of the long version
};

void PrintTo(CrashVariant const& variant, std::ostream* out) { *out << variant.name; }

class CrashDuringSave : public testing::TestWithParam<CrashVariant> {};

// A process saving over and over is killed at random moments. Replaced in one step, the file
// is always exactly one of the two versions; written in place, one of them followed by at most
// line feeds, and still the same file under both its names. Never empty, cut short or mixed.
// In place that holds for what one write puts down in one piece: a page.
TEST_P(CrashDuringSave, the_file_is_always_a_whole_old_or_new_version) {
  bool const in_place = GetParam().hard_linked;
  std::size_t const long_name = GetParam().long_name;
  std::string const short_file = file_content(false, 0, long_name);
  std::string const long_file = file_content(true, 0, long_name);
  if (in_place) {
    ASSERT_GT(long_file.size(), 3000U);
    ASSERT_LE(long_file.size(), 4096U);
  } else {
    ASSERT_GT(long_file.size(), 50000U);
  }

  Sandbox box;
  box.write("Tabletten.ini", short_file);
  if (in_place) {
    ASSERT_EQ(::link(box.path("Tabletten.ini").c_str(), box.path("zweiter-name.ini").c_str()), 0);
  }
  ino_t const inode = inode_of(box.path("Tabletten.ini"));
  unsigned const seed = testing_support::crash_seed();
  RecordProperty("seed", std::to_string(seed));
  SCOPED_TRACE(testing_support::crash_seed_note(seed));
  std::mt19937 random(seed);
  int killed_mid_save = 0;
  int long_seen = 0;
  constexpr int kKills = 150;
  for (int kill = 0; kill < kKills; ++kill) {
    SaveLoop saver = start_save_loop(box, {"0", "-1", std::to_string(long_name)});
    // After one of the first few saves, somewhere within the next, which takes about as long.
    auto const save_time = saver.wait_for(std::uniform_int_distribution<unsigned>(1, 3)(random));
    ASSERT_TRUE(save_time.has_value()) << "the saving process ended by itself";
    std::this_thread::sleep_for(
        std::chrono::microseconds(std::uniform_int_distribution<std::int64_t>(0, save_time->count())(random)));
    int const status = saver.process.kill();
    ASSERT_TRUE(WIFSIGNALED(status)) << "the saving process ended by itself, status " << status;

    std::string const now = box.read("Tabletten.ini");
    SCOPED_TRACE("after kill " + std::to_string(kill) + " (seed " + std::to_string(seed) +
                 "): " + compared_with(now, short_file, long_file));
    if (in_place) {
      ASSERT_TRUE(is_version_with_padding(now, short_file) || is_version_with_padding(now, long_file));
      ASSERT_EQ(inode_of(box.path("Tabletten.ini")), inode);
      ASSERT_EQ(inode_of(box.path("zweiter-name.ini")), inode);
      if (now != short_file && now != long_file) ++killed_mid_save;
    } else {
      ASSERT_TRUE(now == short_file || now == long_file);
      if (temporary_files_in(box) > 0) ++killed_mid_save;
    }
    if (now.starts_with(long_file)) ++long_seen;
  }
  RecordProperty("killed_mid_save", std::to_string(killed_mid_save));
  RecordProperty("long_version_seen", std::to_string(long_seen));
  EXPECT_GT(killed_mid_save, 0) << "no kill landed inside a save; the test proved nothing";
  EXPECT_GT(long_seen, 0) << "no save ever completed";
  EXPECT_LT(long_seen, kKills) << "the file never changed back";

  // What a killed save left behind is cleared by the next one.
  ASSERT_TRUE(
      storage::SaveSupplyFile(box.path("Tabletten.ini"), crash_date(false), crash_values(false), std::nullopt).ok());
  EXPECT_EQ(box.listing(), in_place ? "Tabletten.ini zweiter-name.ini " : "Tabletten.ini ");
  EXPECT_EQ(box.read("Tabletten.ini"), short_file);
  if (in_place) {
    EXPECT_EQ(box.read("zweiter-name.ini"), short_file);
  }
}

INSTANTIATE_TEST_SUITE_P(Saves, CrashDuringSave,
                         testing::Values(CrashVariant{"replaced_in_one_step", false, testing_support::kManyPagesName},
                                         CrashVariant{"written_in_place", true, testing_support::kOnePageName}),
                         [](testing::TestParamInfo<CrashVariant> const& variant) { return variant.param.name; });

// Two processes save the same file over and over, each its own two versions, over whatever is
// there. They take turns: no save fails, and the file, read at random moments meanwhile and at
// the end, is always one whole version.
TEST(SavesByTwoProcesses, take_turns_and_leave_a_whole_version) {
  std::array<std::string, 4> const versions = {file_content(false, 0), file_content(true, 0), file_content(false, 1),
                                               file_content(true, 1)};
  auto const version_of = [&](std::string const& now) -> std::optional<std::size_t> {
    for (std::size_t index = 0; index < versions.size(); ++index) {
      if (now == versions[index]) return index;
    }
    return std::nullopt;
  };

  Sandbox box;
  box.write("Tabletten.ini", versions[0]);
  unsigned const seed = testing_support::crash_seed();
  RecordProperty("seed", std::to_string(seed));
  SCOPED_TRACE(testing_support::crash_seed_note(seed));
  std::mt19937 random(seed);
  constexpr char const* kSaves = "300";
  SaveLoop first = start_save_loop(box, {"0", kSaves});
  SaveLoop second = start_save_loop(box, {"1", kSaves});
  ASSERT_FALSE(HasFailure());

  std::set<std::size_t> seen;
  int reads = 0;
  while (!first.process.ended() || !second.process.ended()) {
    std::string const now = box.read("Tabletten.ini");
    auto const version = version_of(now);
    ASSERT_TRUE(version.has_value()) << "read " << reads << " (seed " << seed << ") found " << now.size() << " bytes";
    seen.insert(*version);
    ++reads;
    std::this_thread::sleep_for(
        std::chrono::microseconds(std::uniform_int_distribution<std::int64_t>(0, 2000)(random)));
  }
  EXPECT_EQ(first.process.wait(), 0) << "the first saving process failed";
  EXPECT_EQ(second.process.wait(), 0) << "the second saving process failed";
  EXPECT_TRUE(version_of(box.read("Tabletten.ini")).has_value()) << "at the end";
  EXPECT_EQ(box.listing(), "Tabletten.ini ");
  RecordProperty("reads", std::to_string(reads));
  EXPECT_GT(seen.size(), 1U) << "the file never changed while it was read";
}

// A reading while another process saves over and over, in place (the file has a second name),
// the file growing and shrinking by many pages: every reading finds one whole version, never a
// save half done (new bytes ahead of old ones, or the new version padded before it is cut).
TEST(ReadingDuringSaves, finds_only_whole_versions) {
  std::string const short_file = file_content(false);
  std::string const long_file = file_content(true);
  storage::FileSnapshot const short_version = storage::FileSnapshot::of_contents(short_file);
  storage::FileSnapshot const long_version = storage::FileSnapshot::of_contents(long_file);
  Sandbox box;
  box.write("Tabletten.ini", short_file);
  ASSERT_EQ(::link(box.path("Tabletten.ini").c_str(), box.path("zweiter-name.ini").c_str()), 0);
  ino_t const inode = inode_of(box.path("Tabletten.ini"));

  SaveLoop saver = start_save_loop(box, {"0", "3000"});
  ASSERT_FALSE(HasFailure());
  int reads = 0;
  std::set<std::string> seen;
  while (!saver.process.ended()) {
    storage::SavedValues values;
    storage::LoadResult const loaded = storage::LoadSupplyFile(box.path("Tabletten.ini"), values);
    ASSERT_EQ(loaded.file.kind, storage::FileState::Kind::Read) << "read " << reads << ": " << loaded.file.reason;
    ASSERT_TRUE(loaded.snapshot == short_version || loaded.snapshot == long_version)
        << "read " << reads << " found neither version; now "
        << compared_with(box.read("Tabletten.ini"), short_file, long_file);
    bool const long_one = loaded.snapshot == long_version;
    storage::SavedValues expected = crash_values(long_one);
    expected.LetztesDatum() = crash_date(long_one);
    ASSERT_TRUE(values == expected) << "read " << reads << " gave other values than its version's";
    seen.insert(loaded.snapshot.digest);
    ++reads;
  }
  EXPECT_EQ(saver.process.wait(), 0) << "a save failed";
  EXPECT_EQ(inode_of(box.path("Tabletten.ini")), inode) << "the saves were not in place";
  RecordProperty("reads", std::to_string(reads));
  EXPECT_GT(reads, 100);
  EXPECT_EQ(seen.size(), 2U) << "the file never changed while it was read";
}

}  // namespace
