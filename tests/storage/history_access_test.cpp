// The history is written only as a file of its own: never through a symbolic link, never a file
// with another name or of another user, and never readable by others after an append.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "storage/History.h"
#include "support/FileBytes.h"
#include "support/RunInChild.h"
#include "support/Sandbox.h"

namespace {

using storage::History;
using storage::HistoryRecord;
using testing_support::Sandbox;

constexpr std::string_view kName = storage::kHistoryFileName;

HistoryRecord a_record() {
  HistoryRecord record;
  record.when = "04.01.2027 12:00:00";
  record.before = "Vorrat1=42\n";
  record.changes = {"ASS 100: Vorrat 42 → 40 (−2)"};
  return record;
}

unsigned mode_of(std::string const& path) {
  struct stat status {};
  EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
  return status.st_mode & 07777;
}

TEST(HistoryAccess, WhatIsNoFileOfItsOwnIsRefusedAndLeftAsItWas) {
  struct Case {
    char const* name;
    std::function<void(Sandbox const&)> prepare;
    char const* reason;
    char const* read;  // what a reading says, "" when it reads the file
  };
  constexpr char const* kLink = "Ist eine symbolische Verknüpfung, der der Verlauf nicht folgt";
  std::vector<Case> const cases{
      {"a symbolic link to the user's notes",
       [](Sandbox const& box) { ASSERT_EQ(::symlink("notizen.txt", box.path(kName).c_str()), 0); }, kLink, kLink},
      {"a symbolic link leading nowhere",
       [](Sandbox const& box) {
         ASSERT_EQ(::unlink(box.path("notizen.txt").c_str()), 0);
         ASSERT_EQ(::symlink("notizen.txt", box.path(kName).c_str()), 0);
       },
       kLink, kLink},
      {"a second name of the notes",
       [](Sandbox const& box) { ASSERT_EQ(::link(box.path("notizen.txt").c_str(), box.path(kName).c_str()), 0); },
       "Die Datei hat mehr als einen harten Link", ""},
      {"a history of another user",
       [](Sandbox const& box) {
         box.write(kName, "");
         ASSERT_EQ(::chmod(box.path(kName).c_str(), 0666), 0);
         uid_t const other = ::geteuid() == testing_support::kOrdinaryUserId ? 0 : testing_support::kOrdinaryUserId;
         if (::chown(box.path(kName).c_str(), other, other) != 0)
           GTEST_SKIP() << "cannot give a file away: run as root";
       },
       "Die Datei gehört einem anderen Benutzer", ""},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    Sandbox box;
    box.write("notizen.txt", "Meine Notizen\n");
    ASSERT_EQ(::chmod(box.path("notizen.txt").c_str(), 0644), 0);
    c.prepare(box);
    if (HasFatalFailure() || IsSkipped()) return;
    std::string const listing = box.listing();
    std::string const history_bytes = testing_support::read_file(box.path(kName));
    unsigned const history_mode = mode_of(box.path(kName));
    std::string const path = box.path(kName);

    EXPECT_EQ(storage::append_history(path, a_record()), path + ": " + c.reason);
    EXPECT_EQ(testing_support::read_file(box.path("notizen.txt")),
              box.exists("notizen.txt") ? "Meine Notizen\n" : "<missing>");
    EXPECT_EQ(testing_support::read_file(path), history_bytes);
    EXPECT_EQ(mode_of(path), history_mode);
    EXPECT_EQ(box.listing(), listing);
    History const history = storage::read_history(path);
    if (*c.read == '\0') {
      EXPECT_TRUE(history.file.is_read()) << history.file.reason;
    } else {
      EXPECT_EQ(history.file.kind, storage::FileState::Kind::Unreadable);
      EXPECT_EQ(history.file.reason, c.read);
    }
  }
}

TEST(HistoryAccess, AnAppendTightensAWiderModeTo0600) {
  for (unsigned const mode : {0644U, 0666U, 0660U, 0604U, 0600U, 0700U}) {
    SCOPED_TRACE(mode);
    Sandbox box;
    std::string const path = box.path(kName);
    ASSERT_EQ(storage::append_history(path, a_record()), "");
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
    ASSERT_EQ(storage::append_history(path, a_record()), "");
    EXPECT_EQ(mode_of(path), 0600U);
    EXPECT_EQ(storage::read_history(path).records.size(), 2U);
  }
}

// A side file that cannot be written keeps the damage in the history: nothing is lost, the new
// record is there, and the note says why the damage stayed.
TEST(HistoryAccess, DamageStaysInTheHistoryWhenTheSideFileIsRefused) {
  Sandbox box;
  std::string const path = box.path(kName);
  ASSERT_EQ(storage::append_history(path, a_record()), "");
  box.write(kName, box.read(kName) + "Müll\n");
  box.write("notizen.txt", "Meine Notizen\n");
  std::string const side = box.path(storage::kHistorySetAsideFileName);
  ASSERT_EQ(::symlink("notizen.txt", side.c_str()), 0);
  std::string const bytes = box.read(kName);

  storage::HistoryAppend const appended = storage::append_to_history(path, a_record());
  EXPECT_EQ(appended.error, "");
  EXPECT_NE(appended.set_aside.find(side + " verschoben werden: Ist eine symbolische Verknüpfung"), std::string::npos)
      << appended.set_aside;
  EXPECT_EQ(box.read("notizen.txt"), "Meine Notizen\n");
  std::string const after = box.read(kName);
  EXPECT_TRUE(after.starts_with(bytes)) << after;
  History const history = storage::read_history(path);
  EXPECT_EQ(history.records.size(), 2U);
  EXPECT_EQ(history.unreadable, 1U);
  EXPECT_EQ(history.records.back().number, 2U);
}

}  // namespace
