#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "SupplyFileSamples.h"
#include "storage/FileAccess.h"
#include "storage/SupplyFile.h"
#include "support/LockHolder.h"
#include "support/OutcomeDescriptions.h"
#include "support/Sandbox.h"

namespace {

using namespace storage;
using storage_samples::kTwoRowsFile;
using storage_samples::parse;
using storage_samples::two_rows;
using testing_support::describe;
using testing_support::LockHolder;
using testing_support::Sandbox;

// A reading or a save waits for another process holding the file's lock, but 2 s at most: a
// program that holds it for long (10 s here) does not hold the window with it. A shared hold,
// another reading's, keeps out saves only.
TEST(SupplyFileLock, another_holder_keeps_a_reading_or_a_save_waiting_two_seconds_at_most) {
  using namespace std::chrono_literals;
  std::string const in_use = "Tabletten.ini wird gerade von einem anderen Programm benutzt";
  static_assert(file_access::kLockWait == 2s);
  // The wait's deadline is taken on the test's clock, after the test's start.
  constexpr auto kLeastRefusalWait = file_access::kLockWait;
  struct Case {
    char const* what;
    LockHolder::Kind kind;
    std::chrono::milliseconds hold;
    bool saves;
    bool reads;
  };
  std::vector<Case> const cases = {
      {"exclusive for 10 s", LockHolder::Kind::Exclusive, 10s, false, false},
      {"shared for 10 s", LockHolder::Kind::Shared, 10s, false, true},
      {"exclusive for 0.3 s", LockHolder::Kind::Exclusive, 300ms, true, true},
  };
  for (auto const& [what, kind, hold, saves, reads] : cases) {
    SCOPED_TRACE(what);
    Sandbox box;
    std::string const path = box.path("Tabletten.ini");
    box.write("Tabletten.ini", kTwoRowsFile);
    LockHolder held(path, kind, hold);
    ASSERT_TRUE(held.holding());

    auto start = std::chrono::steady_clock::now();
    SaveResult const saved = SaveSupplyFile(path, "06.03.2026", SavedValues{}, std::nullopt);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
    // A refusal comes only after the whole wait, so a holder letting go soon is waited for.
    if (!saves) {
      EXPECT_GE(std::chrono::steady_clock::now() - start, kLeastRefusalWait);
    }
    EXPECT_EQ(describe(saved), saves ? "Saved, " + describe(FileSnapshot::of_contents("LetztesDatum=06.03.2026\n"))
                                     : "Failed: " + path + ": " + in_use);
    std::string const now = box.read("Tabletten.ini");
    EXPECT_EQ(now, saves ? "LetztesDatum=06.03.2026\n" : std::string(kTwoRowsFile));
    EXPECT_EQ(box.listing(), "Tabletten.ini ");

    start = std::chrono::steady_clock::now();
    SavedValues values = two_rows();
    LoadResult const loaded = LoadSupplyFile(path, values);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
    if (!reads) {
      EXPECT_GE(std::chrono::steady_clock::now() - start, kLeastRefusalWait);
    }
    EXPECT_EQ(describe(loaded),
              reads ? "Loaded, " + describe(FileSnapshot::of_contents(now)) : "Unreadable: " + in_use + ", Unreadable");
    EXPECT_EQ(values, reads ? parse(now) : two_rows());

    // Once the other process lets go, a save goes ahead.
    held.let_go();
    EXPECT_TRUE(SaveSupplyFile(path, "07.03.2026", two_rows(), std::nullopt).ok());
  }
}

// Whether this process has the file at `path` open, as a reading waiting for its lock has.
bool open_here(std::string const& path) {
  DIR* const listing = ::opendir("/proc/self/fd");
  if (listing == nullptr) return false;
  bool found = false;
  while (dirent const* entry = ::readdir(listing)) {
    std::string const fd = std::string("/proc/self/fd/") + entry->d_name;
    std::string target(4096, '\0');
    ssize_t const length = ::readlink(fd.c_str(), target.data(), target.size());
    if (length > 0 && target.substr(0, static_cast<std::size_t>(length)) == path) found = true;
  }
  ::closedir(listing);
  return found;
}

// A take-back that removes the file while a reading waits for its lock leaves no file to read:
// the reading finds it missing and never shows the bytes of the file removed.
TEST(SupplyFileLock, a_reading_that_waited_for_a_removal_finds_the_file_missing) {
  using namespace std::chrono_literals;
  Sandbox box;
  std::string const path = box.path("Tabletten.ini");
  box.write("Tabletten.ini", kTwoRowsFile);
  LockHolder held(path, LockHolder::Kind::Exclusive, 10s);
  ASSERT_TRUE(held.holding());

  SavedValues values = two_rows();
  std::future<LoadResult> loading = std::async(std::launch::async, [&] { return LoadSupplyFile(path, values); });
  auto const give_up = std::chrono::steady_clock::now() + 5s;
  while (!open_here(path) && std::chrono::steady_clock::now() < give_up) std::this_thread::yield();
  ASSERT_TRUE(open_here(path));
  ASSERT_EQ(::unlink(path.c_str()), 0);
  held.let_go();

  LoadResult const loaded = loading.get();
  EXPECT_EQ(loaded.file.kind, FileState::Kind::Missing) << describe(loaded);
  EXPECT_EQ(values, two_rows());
}

}  // namespace
