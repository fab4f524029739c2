// The history's text without any file: what record_text writes, parse reads back, and where the
// records, the damage and a torn tail lie in the bytes.
#include "storage/HistoryFormat.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using storage::HistoryRecord;
namespace format = storage::history_format;

HistoryRecord numbered(std::size_t number, std::optional<std::string> before) {
  HistoryRecord record;
  record.number = number;
  record.when = "04.01.2027 12:00:00";
  record.before = std::move(before);
  record.changes = {"ASS 100: Vorrat 42 → 40 (−2)"};
  record.packs = {{"ASS 100", 20}};
  return record;
}

// A piece as "record 1 at 0-120" or "damage after 1 at 120-125".
std::string shown(format::Piece const& piece) {
  return (piece.record ? "record" : "damage after " + std::to_string(piece.after)) + " at " +
         std::to_string(piece.begin) + "-" + std::to_string(piece.end);
}

TEST(HistoryFormat, TellsRecordsDamageAndATornTailApartByTheirBytes) {
  std::string const one = format::record_text(numbered(1, "Vorrat1=42\n"));
  std::string const two = format::record_text(numbered(2, std::nullopt));
  std::string const three = format::record_text(numbered(3, ""));
  std::string const junk = "Müll\n";
  std::string const torn = three.substr(0, three.size() / 2);
  auto const at = [](std::size_t begin, std::size_t length) {
    return std::to_string(begin) + "-" + std::to_string(begin + length);
  };
  struct Case {
    char const* what;
    std::string bytes;
    std::vector<std::string> pieces;
    std::size_t kept_end;
    std::size_t records;
    std::size_t unreadable;
  };
  std::vector<Case> const cases{
      {"whole records",
       one + two,
       {"record at " + at(0, one.size()), "record at " + at(one.size(), two.size())},
       one.size() + two.size(),
       2,
       0},
      {"junk between records",
       one + junk + two,
       {"record at " + at(0, one.size()), "damage after 1 at " + at(one.size(), junk.size()),
        "record at " + at(one.size() + junk.size(), two.size())},
       one.size() + junk.size() + two.size(),
       2,
       1},
      {"a torn tail",
       one + two + torn,
       {"record at " + at(0, one.size()), "record at " + at(one.size(), two.size())},
       one.size() + two.size(),
       2,
       1},
      {"a record pasted again",
       one + two + one,
       {"record at " + at(0, one.size()), "record at " + at(one.size(), two.size()),
        "damage after 2 at " + at(one.size() + two.size(), one.size())},
       2 * one.size() + two.size(),
       2,
       1},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    format::Parsed const parsed = format::parse(c.bytes, true);
    std::vector<std::string> pieces;
    for (format::Piece const& piece : parsed.pieces) pieces.push_back(shown(piece));
    EXPECT_EQ(pieces, c.pieces);
    EXPECT_EQ(parsed.kept_end, c.kept_end);
    EXPECT_EQ(parsed.history.records.size(), c.records);
    EXPECT_EQ(parsed.history.unreadable, c.unreadable);
    EXPECT_EQ(parsed.highest, 2U);
    ASSERT_GE(parsed.history.records.size(), 2U);
    EXPECT_EQ(parsed.history.records[0].before, "Vorrat1=42\n");
    EXPECT_EQ(parsed.history.records[1].before, std::nullopt);
    EXPECT_EQ(parsed.history.records[1].packs, (std::vector<std::pair<std::string, int>>{{"ASS 100", 20}}));
  }
}

TEST(HistoryFormat, ReadsFromWithinAFileOnlyFromTheFirstHead) {
  std::string const one = format::record_text(numbered(1, "a\n"));
  std::string const two = format::record_text(numbered(2, "b\n"));
  format::Parsed const parsed = format::parse(one.substr(10) + two, false);
  ASSERT_EQ(parsed.history.records.size(), 1U);
  EXPECT_EQ(parsed.history.records[0].number, 2U);
  EXPECT_EQ(parsed.history.unreadable, 1U);
  EXPECT_FALSE(parsed.damaged);
}

TEST(HistoryFormat, SetsAsideEachPieceBehindALineTellingWhence) {
  std::string const one = format::record_text(numbered(1, "a\n"));
  std::string const bytes = "vorn" + one + "Müll";
  format::Parsed const parsed = format::parse(bytes, true);
  EXPECT_EQ(format::set_aside_text(bytes, parsed.pieces, 0, "04.01.2027 12:00:00"),
            "== Beiseitegelegt am 04.01.2027 12:00:00 aus Tabletten-Verlauf.txt: 4 Bytes vor dem ersten Eintrag ==\n"
            "vorn\n"
            "== Beiseitegelegt am 04.01.2027 12:00:00 aus Tabletten-Verlauf.txt: 5 Bytes nach Eintrag 1 ==\n"
            "Müll\n");
}

}  // namespace
