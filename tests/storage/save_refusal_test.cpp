// Saves that are refused or fail: they say why and change nothing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "SupplyFileSamples.h"
#include "storage/FileAccess.h"
#include "storage/SupplyFile.h"
#include "storage/SupplyFileFormat.h"
#include "storage/SupplyKeys.h"
#include "storage/TextDecoding.h"
#include "support/FileBytes.h"
#include "support/OutcomeDescriptions.h"
#include "support/RunInChild.h"
#include "support/Sandbox.h"

namespace {

using namespace storage;
using storage_samples::fixture;
using storage_samples::kTwoRowsFile;
using storage_samples::two_rows;
using testing_support::ChildUser;
using testing_support::describe;
using testing_support::run_in_child;
using testing_support::Sandbox;

// Everything in the sandbox, with the bytes of its files, to tell that nothing there changed.
std::string everything_in(Sandbox const& box) {
  std::vector<std::string> entries;
  for (auto const& entry : std::filesystem::recursive_directory_iterator(box.dir())) {
    std::string const name = entry.path().string().substr(box.dir().size());
    entries.push_back(
        entry.is_symlink() || !entry.is_regular_file() ? name : name + "=" + testing_support::read_file(entry.path()));
  }
  std::sort(entries.begin(), entries.end());
  std::string joined;
  for (std::string const& entry : entries) joined += entry + "\n";
  return joined;
}

// A save that cannot write the file fails with its path and the system's reason, and leaves
// everything as it was: no file changed, no temporary file left.
TEST(SaveSupplyFile, fails_with_path_and_reason_where_it_cannot_write_and_changes_nothing) {
  struct Case {
    char const* what;
    std::function<void(Sandbox const&)> prepare;
    ChildUser user;  // who saves
    char const* reason;
  };
  std::vector<Case> const cases = {
      {"a directory in the way",
       [](Sandbox const& box) {
         ASSERT_EQ(::mkdir(box.path("Tabletten.ini").c_str(), 0755), 0);
         box.write("Tabletten.ini/inhalt", "bleibt");
       },
       ChildUser::Same, "Ist ein Verzeichnis"},
      {"a link to itself",
       [](Sandbox const& box) { ASSERT_EQ(::symlink("Tabletten.ini", box.path("Tabletten.ini").c_str()), 0); },
       ChildUser::Same, "Zu viele Ebenen aus symbolischen Links"},
      // Root's file, readable by all: the ordinary user may neither replace it in the read-only
      // directory nor write it in place.
      {"another user's file in a read-only directory",
       [](Sandbox const& box) {
         box.write("Tabletten.ini", kTwoRowsFile);
         ASSERT_EQ(::chmod(box.path("Tabletten.ini").c_str(), 0644), 0);
         ASSERT_EQ(::chmod(box.dir().c_str(), 0555), 0);
       },
       ChildUser::Ordinary, "Keine Berechtigung"},
  };
  for (auto const& [what, prepare, user, reason] : cases) {
    SCOPED_TRACE(what);
    if (user == ChildUser::Ordinary && ::geteuid() != 0) {
      GTEST_SKIP() << "needs a file of another owner than the saving user: run as root";
    }
    Sandbox box;
    prepare(box);
    if (HasFatalFailure()) return;
    std::string const before = everything_in(box);
    std::string const path = box.path("Tabletten.ini");
    std::string const outcome =
        run_in_child([&] { return describe(SaveSupplyFile(path, "06.03.2026", two_rows(), std::nullopt)); }, user);
    ::chmod(box.dir().c_str(), 0777);
    EXPECT_EQ(outcome, "Failed: " + path + ": " + reason);
    EXPECT_EQ(everything_in(box), before);
  }
}

// A save goes over what the caller read, and only over that: when someone else has changed the
// file since, it says how and leaves the file alone; a save over whatever is there then goes
// ahead. A file that cannot be read when saving is refused either way. Touching a file or
// copying the same bytes over it changes nothing.
TEST(SaveSupplyFile, over_what_was_read_reports_a_change_since_and_touches_nothing) {
  constexpr std::string_view kReadFile = "LetztesDatum=04.03.2026\nMedikament1=Blutdruck 5 mg\nEinnahme1=1 tgl.\n";
  constexpr std::string_view kOtherFile = "LetztesDatum=04.03.2026\nMedikament1=Blutdruck 5 mg\nEinnahme1=2 tgl.\n";
  std::string const too_large(kMaxSupplyFileSize + 1, '\n');
  auto const nothing = [](Sandbox const&) {};
  auto const read_file_there = [&](Sandbox const& box) { box.write("Tabletten.ini", kReadFile); };
  struct ChangeSinceRead {
    char const* what;
    std::function<void(Sandbox const&)> as_read;  // the path when the caller read it
    std::function<void(Sandbox const&)> since;    // what happened to it afterwards
    SaveStatus status;
    FileChange change;
    char const* refused;  // Failed: the reason
  };
  std::vector<ChangeSinceRead> const cases = {
      {"written by someone else", read_file_there, [&](Sandbox const& box) { box.write("Tabletten.ini", kOtherFile); },
       SaveStatus::Changed, FileChange::Modified, nullptr},
      {"only touched",
       read_file_there,
       [](Sandbox const& box) {
         timespec const long_ago[2] = {{946684800, 0}, {946684800, 0}};
         ASSERT_EQ(::utimensat(AT_FDCWD, box.path("Tabletten.ini").c_str(), long_ago, 0), 0);
       },
       SaveStatus::Saved,
       {},
       nullptr},
      {"replaced by a copy of the same bytes",
       read_file_there,
       [&](Sandbox const& box) {
         box.write("copy", kReadFile);
         ASSERT_EQ(::rename(box.path("copy").c_str(), box.path("Tabletten.ini").c_str()), 0);
       },
       SaveStatus::Saved,
       {},
       nullptr},
      {"removed", read_file_there,
       [](Sandbox const& box) { ASSERT_EQ(::unlink(box.path("Tabletten.ini").c_str()), 0); }, SaveStatus::Changed,
       FileChange::Removed, nullptr},
      {"created", nothing, read_file_there, SaveStatus::Changed, FileChange::Created, nullptr},
      {"still missing", nothing, nothing, SaveStatus::Saved, {}, nullptr},
      {"readable again", [&](Sandbox const& box) { box.write("Tabletten.ini", too_large); }, read_file_there,
       SaveStatus::Changed, FileChange::NowReadable, nullptr},
      {"grown past 1 MiB",
       read_file_there,
       [&](Sandbox const& box) { box.write("Tabletten.ini", too_large); },
       SaveStatus::Failed,
       {},
       "Die Datei ist größer als 1 MiB"},
      {"given a NUL byte",
       read_file_there,
       [&](Sandbox const& box) { box.write("Tabletten.ini", std::string(kReadFile) + '\0'); },
       SaveStatus::Failed,
       {},
       "enthält Nullbytes"},
      {"rid of its NUL byte", [&](Sandbox const& box) { box.write("Tabletten.ini", std::string(kReadFile) + '\0'); },
       read_file_there, SaveStatus::Changed, FileChange::NowReadable, nullptr},
      {"read as UTF-16",
       [](Sandbox const& box) { box.write("Tabletten.ini", fixture("utf16le.ini")); },
       nothing,
       SaveStatus::Saved,
       {},
       nullptr},
  };

  for (ChangeSinceRead const& situation : cases) {
    SCOPED_TRACE(situation.what);
    Sandbox box;
    std::string const path = box.path("Tabletten.ini");
    situation.as_read(box);
    SavedValues values;
    FileSnapshot const seen = LoadSupplyFile(path, values).snapshot;
    situation.since(box);
    if (HasFatalFailure()) return;
    std::string const left = box.read("Tabletten.ini");
    std::string const listing = box.listing();

    SaveResult expected;
    expected.status = situation.status;
    expected.change = situation.change;
    expected.written = FileSnapshot::of_contents(kTwoRowsFile);
    if (situation.refused != nullptr) expected.error = path + ": " + situation.refused;
    EXPECT_EQ(describe(SaveSupplyFile(path, "05.03.2026", two_rows(), seen)), describe(expected));
    if (situation.status == SaveStatus::Saved) {
      EXPECT_EQ(box.read("Tabletten.ini"), kTwoRowsFile);
      EXPECT_EQ(box.listing(), "Tabletten.ini ");
      continue;
    }
    EXPECT_TRUE(box.read("Tabletten.ini") == left) << "the file was changed";
    EXPECT_EQ(box.listing(), listing);

    SaveResult const over_anything = SaveSupplyFile(path, "05.03.2026", two_rows(), std::nullopt);
    if (situation.status == SaveStatus::Failed) {
      EXPECT_EQ(describe(over_anything), describe(expected));
      EXPECT_TRUE(box.read("Tabletten.ini") == left) << "the file was changed";
    } else {
      EXPECT_EQ(describe(over_anything), "Saved, " + describe(FileSnapshot::of_contents(kTwoRowsFile)));
      EXPECT_EQ(box.read("Tabletten.ini"), kTwoRowsFile);
    }
    EXPECT_EQ(box.listing(), "Tabletten.ini ");
  }
}

// A line break in a value would start a line of its own in the file; such a save is refused
// whole. Rows without a name are not written, so what they hold does not matter.
TEST(SaveSupplyFile, refuses_a_value_holding_a_line_break_and_writes_nothing) {
  struct LineBreak {
    char const* where;
    std::function<void(SavedValues&, std::string&)> put;
  };
  std::vector<LineBreak> const cases = {
      {"LF in a name", [](SavedValues& values, std::string&) { values.at(1, RowField::Medikament) = "Blutdruck\n"; }},
      {"CR in a dose", [](SavedValues& values, std::string&) { values.at(3, RowField::Einnahme) = "1\rtgl."; }},
      {"CR LF in the stock of row 10",
       [](SavedValues& values, std::string&) {
         values.at(10, RowField::Medikament) = "Zehn";
         values.at(10, RowField::Vorrat) = "\r\n10";
       }},
      {"LF in the date", [](SavedValues&, std::string& date) { date = "05.03.2026\n"; }},
  };
  for (LineBreak const& line_break : cases) {
    SCOPED_TRACE(line_break.where);
    Sandbox box;
    box.write("Tabletten.ini", "LetztesDatum=01.03.2026\n");
    SavedValues values = two_rows();
    std::string date = "05.03.2026";
    line_break.put(values, date);
    EXPECT_EQ(supply_file_text(date, values), std::nullopt);
    SaveResult const saved = SaveSupplyFile(box.path("Tabletten.ini"), date, values, std::nullopt);
    EXPECT_EQ(describe(saved), "Failed: " + box.path("Tabletten.ini") + ": Ein Wert enthält einen Zeilenumbruch");
    EXPECT_EQ(box.read("Tabletten.ini"), "LetztesDatum=01.03.2026\n");
    EXPECT_EQ(box.listing(), "Tabletten.ini ");
  }

  Sandbox box;
  SavedValues values = two_rows();
  values.at(2, RowField::Einnahme) = "1\ntgl.";
  SaveResult const saved = SaveSupplyFile(box.path("Tabletten.ini"), "05.03.2026", values, std::nullopt);
  ASSERT_TRUE(saved.ok()) << saved.error;
  EXPECT_EQ(box.read("Tabletten.ini"), kTwoRowsFile);
}

}  // namespace
