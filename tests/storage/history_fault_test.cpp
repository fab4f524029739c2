// The history's bounds, what it does where it cannot be written, and the restore of a supply
// file through the save path.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <string>
#include <vector>

#include "storage/History.h"
#include "storage/SupplyFile.h"
#include "support/FileBytes.h"
#include "support/RunInChild.h"
#include "support/Sandbox.h"
#include "support/SmallFileSystem.h"

namespace {

using storage::History;
using storage::HistoryRecord;
using testing_support::Sandbox;

HistoryRecord record_with(std::optional<std::string> before, std::string change = "A: neu") {
  HistoryRecord record;
  record.when = "01.02.2027 10:00:00";
  record.before = std::move(before);
  record.changes = {std::move(change)};
  return record;
}

// The text of `count` records as append_history writes them, numbered from 1.
std::string history_text(HistoryRecord const& record, std::size_t count) {
  Sandbox box;
  EXPECT_EQ(storage::append_history(box.path("h"), record), "");
  std::string const one = box.read("h");
  std::string const head = "== Eintrag 1:";
  std::string const end = "== Ende Eintrag 1 ==";
  EXPECT_TRUE(one.starts_with(head));
  EXPECT_NE(one.find(end), std::string::npos);
  std::string body = one.substr(head.size(), one.find(end) - head.size());
  std::string text;
  for (std::size_t n = 1; n <= count; ++n) {
    text += "== Eintrag " + std::to_string(n) + ":" + body + "== Ende Eintrag " + std::to_string(n) + " ==\n";
  }
  return text;
}

TEST(HistoryBounds, AHistoryOf5000RecordsKeepsTheNewest900AfterOneAppend) {
  Sandbox box;
  box.write("Tabletten-Verlauf.txt", history_text(record_with(std::nullopt), 5000));
  std::string const path = box.path("Tabletten-Verlauf.txt");
  ASSERT_EQ(storage::read_history(path).records.size(), 5000U);

  ASSERT_EQ(storage::append_history(path, record_with("neu", "B: neu")), "");
  History const history = storage::read_history(path);
  EXPECT_EQ(history.unreadable, 0U);
  ASSERT_EQ(history.records.size(), storage::kHistoryRecordsAfterTrim);
  EXPECT_EQ(history.records.front().number, 4102U);
  EXPECT_EQ(history.records.back().number, 5001U);
  EXPECT_EQ(history.records.back().before, "neu");
  struct stat status {};
  ASSERT_EQ(::stat(path.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0600U);
  EXPECT_EQ(box.listing(), "Tabletten-Verlauf.txt ");
}

TEST(HistoryBounds, TheHistoryStaysWithin2MiBDroppingTheOldest) {
  std::string const big(10000, 'x');
  Sandbox box;
  std::string const path = box.path("Tabletten-Verlauf.txt");
  box.write("Tabletten-Verlauf.txt", history_text(record_with(big), 205));
  ASSERT_LE(box.read("Tabletten-Verlauf.txt").size(), storage::kMostHistoryBytes);
  for (int i = 0; i < 5; ++i) {
    ASSERT_EQ(storage::append_history(path, record_with(big + std::to_string(i))), "");
    EXPECT_LE(box.read("Tabletten-Verlauf.txt").size(), storage::kMostHistoryBytes);
  }
  History const history = storage::read_history(path);
  EXPECT_EQ(history.unreadable, 0U);
  ASSERT_LT(history.records.size(), 210U);
  EXPECT_EQ(history.records.back().number, 210U);
  EXPECT_EQ(history.records.back().before, big + "4");
  for (std::size_t i = 1; i < history.records.size(); ++i) {
    EXPECT_EQ(history.records[i].number, history.records[i - 1].number + 1);
  }
}

// A trim leaves room below the bound: the appends after it add to the file as it is, until the
// bound is reached again, and only then is it written anew.
TEST(HistoryBounds, AfterATrimTheNextAppendsAddToTheFileInPlace) {
  Sandbox box;
  std::string const path = box.path("Tabletten-Verlauf.txt");
  box.write("Tabletten-Verlauf.txt", history_text(record_with(std::nullopt), storage::kMostHistoryRecords));
  ASSERT_EQ(storage::append_history(path, record_with("neu")), "");
  auto const inode = [&path] {
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0);
    return status.st_ino;
  };
  ino_t const trimmed = inode();
  for (std::size_t n = storage::kHistoryRecordsAfterTrim; n < storage::kMostHistoryRecords; ++n) {
    ASSERT_EQ(storage::append_history(path, record_with("mehr")), "");
    ASSERT_EQ(inode(), trimmed) << "with " << n << " records";
  }
  EXPECT_EQ(storage::read_history(path).records.size(), storage::kMostHistoryRecords);
  ASSERT_EQ(storage::append_history(path, record_with("voll")), "");
  EXPECT_NE(inode(), trimmed);
  History const history = storage::read_history(path);
  EXPECT_EQ(history.records.size(), storage::kHistoryRecordsAfterTrim);
  EXPECT_EQ(history.records.back().number, storage::kMostHistoryRecords + 102);
  EXPECT_EQ(history.records.back().before, "voll");
}

// However the file grew beyond the bounds, a reading shows every record in it and the next
// append keeps the newest ones.
TEST(HistoryBounds, AFileBeyondTheBoundKeepsItsNewestRecords) {
  struct Case {
    std::size_t count;
    std::size_t stored;  // bytes of the supply file each record holds
  };
  for (Case const& c : {Case{30, 100000}, Case{950, 10000}}) {
    SCOPED_TRACE(c.count);
    Sandbox box;
    std::string const path = box.path("Tabletten-Verlauf.txt");
    std::string const text = history_text(record_with(std::string(c.stored, 'y')), c.count);
    ASSERT_GT(text.size(), storage::kMostHistoryBytes);
    box.write("Tabletten-Verlauf.txt", text);
    History const history = storage::read_history(path);
    EXPECT_TRUE(history.file.is_read());
    EXPECT_EQ(history.records.size(), c.count);
    EXPECT_EQ(history.unreadable, 0U);

    ASSERT_EQ(storage::append_history(path, record_with("neu")), "");
    History const appended = storage::read_history(path);
    EXPECT_EQ(appended.unreadable, 0U);
    EXPECT_LE(box.read("Tabletten-Verlauf.txt").size(), storage::kMostHistoryBytes);
    std::size_t const fit = storage::kHistoryBytesAfterTrim / (text.size() / c.count);
    ASSERT_GE(appended.records.size(), fit - 1);
    ASSERT_LE(appended.records.size(), fit + 1);
    EXPECT_EQ(appended.records.back().number, c.count + 1);
    EXPECT_EQ(appended.records.back().before, "neu");
    for (std::size_t i = 1; i < appended.records.size(); ++i) {
      EXPECT_EQ(appended.records[i].number, appended.records[i - 1].number + 1);
    }
  }
}

// Whatever is in the history's way, the append says why with the path, and the supply file and
// anything else in the folder stay as they were.
TEST(HistoryFaults, AHistoryThatCannotBeWrittenSaysWhyAndTouchesNothingElse) {
  struct Case {
    char const* name;
    void (*prepare)(Sandbox const& box);
    testing_support::ChildUser user;
    char const* reason;
    char const* read;  // what a reading finds
  };
  std::vector<Case> const cases{
      {"a directory",
       [](Sandbox const& box) { ASSERT_EQ(::mkdir(box.path("Tabletten-Verlauf.txt").c_str(), 0755), 0); },
       testing_support::ChildUser::Same, "Ist ein Verzeichnis", "unreadable: Ist ein Verzeichnis"},
      {"a FIFO", [](Sandbox const& box) { ASSERT_EQ(::mkfifo(box.path("Tabletten-Verlauf.txt").c_str(), 0600), 0); },
       testing_support::ChildUser::Same, "Keine gewöhnliche Datei", "unreadable: Keine gewöhnliche Datei"},
      {"a read-only folder", [](Sandbox const& box) { ASSERT_EQ(::chmod(box.dir().c_str(), 0555), 0); },
       testing_support::ChildUser::Ordinary, "Keine Berechtigung", "missing"},
      {"a read-only history",
       [](Sandbox const& box) {
         box.write("Tabletten-Verlauf.txt", "");
         ASSERT_EQ(::chmod(box.path("Tabletten-Verlauf.txt").c_str(), 0444), 0);
       },
       testing_support::ChildUser::Ordinary, "Keine Berechtigung", "read, 0 records"},
      {"a read-only folder around a full history, which an append writes anew",
       [](Sandbox const& box) {
         box.write("Tabletten-Verlauf.txt", history_text(record_with(std::nullopt), storage::kMostHistoryRecords));
         ASSERT_EQ(::chown(box.path("Tabletten-Verlauf.txt").c_str(), testing_support::kOrdinaryUserId,
                           testing_support::kOrdinaryUserId),
                   0);
         ASSERT_EQ(::chmod(box.dir().c_str(), 0555), 0);
       },
       testing_support::ChildUser::Ordinary, "Keine Berechtigung", "read, 1000 records"},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.user == testing_support::ChildUser::Ordinary && ::geteuid() != 0) {
      GTEST_SKIP() << "needs a folder of another owner than the appending user: run as root";
    }
    Sandbox box;
    box.write("Tabletten.ini", "LetztesDatum=01.02.2027\n");
    ASSERT_EQ(::chmod(box.dir().c_str(), 0777), 0);
    c.prepare(box);
    if (HasFatalFailure()) return;
    std::string const listing = box.listing();
    std::string const path = box.path("Tabletten-Verlauf.txt");
    std::string const outcome =
        testing_support::run_in_child([&] { return storage::append_history(path, record_with("x")); }, c.user);
    std::string const read = testing_support::run_in_child(
        [&] {
          History const history = storage::read_history(path);
          switch (history.file.kind) {
            case storage::FileState::Kind::Missing: return std::string("missing");
            case storage::FileState::Kind::Unreadable: return "unreadable: " + history.file.reason;
            case storage::FileState::Kind::Read: break;
          }
          return "read, " + std::to_string(history.records.size()) + " records";
        },
        c.user);
    ::chmod(box.dir().c_str(), 0777);
    EXPECT_EQ(outcome, path + ": " + c.reason);
    EXPECT_EQ(box.read("Tabletten.ini"), "LetztesDatum=01.02.2027\n");
    EXPECT_EQ(box.listing(), listing);
    EXPECT_EQ(read, c.read);
  }
}

TEST(HistoryFaults, OnAFullDiskTheAppendFailsAndTheHistoryStaysReadable) {
  testing_support::SmallFileSystem disk(std::size_t{64} * 1024);
  if (!disk.mounted()) GTEST_SKIP() << "no file system of our own can be mounted here: run as root";
  std::string const path = disk.dir() + "Tabletten-Verlauf.txt";
  ASSERT_EQ(storage::append_history(path, record_with("klein")), "");
  std::string const before = testing_support::read_file(path);
  disk.fill();
  EXPECT_EQ(storage::append_history(path, record_with(std::string(20000, 'z'))),
            path + ": Auf dem Gerät ist kein Speicherplatz mehr verfügbar");
  EXPECT_EQ(testing_support::read_file(path), before);
  History const history = storage::read_history(path);
  EXPECT_EQ(history.records.size(), 1U);
  EXPECT_EQ(history.unreadable, 0U);
}

// A take-back puts exactly the bytes that were there, or removes a file that was not, and only
// over the file the caller expects.
TEST(Restore, WritesExactlyTheBytesGivenOverTheFileExpected) {
  std::vector<std::optional<std::string>> const contents{std::string("LetztesDatum=01.02.2027\r\nMedikament1=A\r\n"),
                                                         std::string("ohne Zeilenende"), std::string(),
                                                         std::string(5000, '\n'), std::nullopt};
  for (auto const& content : contents) {
    SCOPED_TRACE(content ? testing_support::hex(content->substr(0, 20)) : "no file");
    Sandbox box;
    std::string const path = box.path("Tabletten.ini");
    box.write("Tabletten.ini", "LetztesDatum=02.02.2027\n");
    storage::FileSnapshot const now = storage::FileSnapshot::of_contents("LetztesDatum=02.02.2027\n");
    storage::SaveResult const result = storage::restore_supply_file(path, content, now);
    ASSERT_TRUE(result.ok()) << result.error;
    EXPECT_EQ(testing_support::read_file(path), content.value_or("<missing>"));
    EXPECT_EQ(result.written, content ? storage::FileSnapshot::of_contents(*content) : storage::FileSnapshot{});
    EXPECT_EQ(box.listing(), content ? "Tabletten.ini " : "");
  }
}

TEST(Restore, AFileChangedSinceIsLeftAlone) {
  Sandbox box;
  std::string const path = box.path("Tabletten.ini");
  box.write("Tabletten.ini", "LetztesDatum=03.02.2027\n");
  storage::FileSnapshot const written = storage::FileSnapshot::of_contents("LetztesDatum=02.02.2027\n");
  for (auto const& content : {std::optional<std::string>("alt\n"), std::optional<std::string>()}) {
    storage::SaveResult const result = storage::restore_supply_file(path, content, written);
    EXPECT_EQ(result.status, storage::SaveStatus::Changed);
    EXPECT_EQ(result.change, storage::FileChange::Modified);
    EXPECT_EQ(box.read("Tabletten.ini"), "LetztesDatum=03.02.2027\n");
  }
  // A save that created the file, taken back after it was removed: there is nothing to remove.
  ::unlink(path.c_str());
  storage::SaveResult const removed = storage::restore_supply_file(path, std::nullopt, written);
  EXPECT_EQ(removed.status, storage::SaveStatus::Changed);
  EXPECT_EQ(removed.change, storage::FileChange::Removed);
  storage::SaveResult const created = storage::restore_supply_file(path, "neu\n", storage::FileSnapshot{});
  ASSERT_TRUE(created.ok()) << created.error;
  EXPECT_EQ(box.read("Tabletten.ini"), "neu\n");
}

}  // namespace
