// The history read back after appending: every field survives, and a damaged file is read
// around its damage and appended to after its last complete record.
#include "storage/History.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "storage/SupplyFile.h"
#include "support/FileBytes.h"
#include "support/Sandbox.h"

namespace {

using storage::History;
using storage::HistoryRecord;
using testing_support::Sandbox;

HistoryRecord save_record(std::optional<std::string> before) {
  HistoryRecord record;
  record.when = "03.01.2027 05:17:56";
  record.before = std::move(before);
  record.written_digest = storage::FileSnapshot::of_contents("written").digest;
  record.changes = {"Ramipril 5 mg: Vorrat 33 → 83 (+50)", "Reihenfolge der Zeilen geändert"};
  record.taken = {"Ramipril 5 mg: 14 Tage, 14 Tabletten"};
  record.packs = {{"Ramipril 5 mg", 50}, {"ASS 100: 1", 100}};
  return record;
}

void expect_same(HistoryRecord const& read, HistoryRecord const& written, std::size_t number) {
  EXPECT_EQ(read.number, number);
  EXPECT_EQ(read.kind, written.kind);
  EXPECT_EQ(read.takes_back, written.takes_back);
  EXPECT_EQ(read.when, written.when);
  EXPECT_EQ(read.before, written.before);
  EXPECT_EQ(read.written_digest, written.written_digest);
  EXPECT_EQ(read.changes, written.changes);
  EXPECT_EQ(read.taken, written.taken);
  EXPECT_EQ(read.packs, written.packs);
}

TEST(History, EveryFieldReadsBackAsAppended) {
  std::string binary;
  for (int byte = 0; byte < 256; ++byte) binary.push_back(static_cast<char>(byte));
  std::vector<std::optional<std::string>> const befores{
      std::string("[Tabletten]\r\nLetztesDatum=01.01.2027\r\n"),
      std::string("no trailing line feed"),
      std::string(),
      std::nullopt,
      binary,
      std::string("\n\n"),
      std::string("| == Ende Eintrag 1 ==\n== Eintrag 9: Speicherung ==\n"),
  };
  Sandbox sandbox;
  std::string const path = sandbox.path("Tabletten-Verlauf.txt");
  std::vector<HistoryRecord> written;
  for (auto const& before : befores) {
    written.push_back(save_record(before));
    ASSERT_EQ(storage::append_history(path, written.back()), "");
  }
  HistoryRecord take_back;
  take_back.kind = HistoryRecord::Kind::TakenBack;
  take_back.takes_back = 2;
  take_back.when = "04.01.2027 00:00:01";
  take_back.before = "x";
  written.push_back(take_back);
  ASSERT_EQ(storage::append_history(path, take_back), "");

  History const history = storage::read_history(path);
  EXPECT_TRUE(history.file.is_read());
  EXPECT_EQ(history.unreadable, 0u);
  ASSERT_EQ(history.records.size(), written.size());
  for (std::size_t i = 0; i < written.size(); ++i) {
    SCOPED_TRACE(i);
    expect_same(history.records[i], written[i], i + 1);
  }
  struct stat status {};
  ASSERT_EQ(::stat(path.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0600u);
}

TEST(History, AMissingHistoryIsNoFault) {
  Sandbox sandbox;
  History const history = storage::read_history(sandbox.path("Tabletten-Verlauf.txt"));
  EXPECT_EQ(history.file.kind, storage::FileState::Kind::Missing);
  EXPECT_TRUE(history.records.empty());
  EXPECT_EQ(history.unreadable, 0u);
}

TEST(History, IsNamedBesideTheSupplyFile) {
  EXPECT_EQ(storage::history_path("/home/a/Tabletten.ini"), "/home/a/Tabletten-Verlauf.txt");
  EXPECT_EQ(storage::history_path("Tabletten.ini"), "Tabletten-Verlauf.txt");
}

// Three good records, then the fixture's damage applied to the whole text.
struct Damage {
  char const* name;
  std::string (*apply)(std::string const& three, std::string const& record3);
  std::size_t complete;
  std::size_t unreadable;
  std::size_t next;  // the number the next append gives: above every number left in the history
};

std::string replace_once(std::string text, std::string const& from, std::string const& to) {
  std::size_t const at = text.find(from);
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

TEST(History, ADamagedHistoryIsReadAroundItsDamage) {
  std::vector<Damage> const damages{
      {"torn in the last record",
       [](std::string const& t, std::string const& r3) { return t.substr(0, t.size() - r3.size() / 2); }, 2, 1, 3},
      {"truncated by one byte", [](std::string const& t, std::string const&) { return t.substr(0, t.size() - 1); }, 2,
       1, 4},
      {"junk behind", [](std::string const& t, std::string const&) { return t + std::string("\x01\xff\0junk\n", 8); },
       3, 1, 4},
      {"torn in the middle",
       [](std::string const& t, std::string const& r3) {
         std::string const head = t.substr(0, t.size() - r3.size());
         return head.substr(0, head.size() - std::string("== Ende Eintrag 2 ==\n").size()) + r3;
       },
       2, 1, 4},
      {"a hand-edited stored byte",
       [](std::string const& t, std::string const&) { return replace_once(t, "| Vorrat=33", "| Vorrat=34"); }, 2, 1, 4},
      {"a stored marker line",
       [](std::string const& t, std::string const&) {
         return replace_once(t, "| Vorrat=33", "| == Ende Eintrag 1 ==");
       },
       2, 1, 4},
      {"binary from the start",
       [](std::string const& t, std::string const&) { return std::string("\0\0\xfe\n", 4) + t; }, 3, 1, 4},
      {"numbers out of order",
       [](std::string const& t, std::string const&) {
         return replace_once(replace_once(t, "== Eintrag 3:", "== Eintrag 1:"),
                             "== Ende Eintrag 3 ==", "== Ende Eintrag 1 ==");
       },
       2, 1, 3},
  };
  for (auto const& damage : damages) {
    SCOPED_TRACE(damage.name);
    Sandbox sandbox;
    std::string const path = sandbox.path("Tabletten-Verlauf.txt");
    std::size_t size_after_two = 0;
    for (int i = 0; i < 3; ++i) {
      ASSERT_EQ(storage::append_history(path, save_record("Vorrat=33\n")), "");
      if (i == 1) size_after_two = sandbox.read("Tabletten-Verlauf.txt").size();
    }
    std::string const three = sandbox.read("Tabletten-Verlauf.txt");
    std::string const damaged = damage.apply(three, three.substr(size_after_two));
    ASSERT_NE(damaged, three);
    sandbox.write("Tabletten-Verlauf.txt", damaged);

    History const history = storage::read_history(path);
    EXPECT_TRUE(history.file.is_read());
    EXPECT_EQ(history.records.size(), damage.complete);
    EXPECT_EQ(history.unreadable, damage.unreadable);

    ASSERT_EQ(storage::append_history(path, save_record(std::nullopt)), "");
    History const appended = storage::read_history(path);
    EXPECT_EQ(appended.unreadable, 0u);
    ASSERT_EQ(appended.records.size(), damage.complete + 1);
    EXPECT_EQ(appended.records.back().before, std::nullopt);
    EXPECT_EQ(appended.records.back().number, damage.next);
  }
}

}  // namespace
