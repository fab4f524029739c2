// A damaged history keeps every record that is whole: the damage goes to the side file at the
// next append, the records around it stay, and the numbers go on rising.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "storage/History.h"
#include "storage/SupplyFile.h"
#include "support/Sandbox.h"

namespace {

using storage::History;
using storage::HistoryRecord;
using testing_support::Sandbox;

constexpr std::string_view kName = storage::kHistoryFileName;
constexpr std::string_view kSideName = storage::kHistorySetAsideFileName;

// Supply files of every shape a record stores: line feeds at the end, empty lines, lines ending
// in blanks, none at all.
std::optional<std::string> before_of(std::size_t n) {
  switch (n % 5) {
    case 0: return "LetztesDatum=01.12.2026\nMedikament1=ASS 100\nVorrat1=" + std::to_string(n) + "\n";
    case 1: return "Medikament1=Ramipril \n\n\t\nVorrat1=" + std::to_string(n) + " \t\n";
    case 2: return std::nullopt;
    case 3: return "Vorrat1=" + std::to_string(n) + "\r\n\r\n";
    default: return "ohne Zeilenende " + std::to_string(n);
  }
}

HistoryRecord record_for(std::size_t n) {
  HistoryRecord record;
  record.when = "04.01.2027 10:00:" + std::string(n % 60 < 10 ? "0" : "") + std::to_string(n % 60);
  record.before = before_of(n);
  record.written_digest = storage::FileSnapshot::of_contents("nach " + std::to_string(n)).digest;
  record.changes = {"ASS 100: Vorrat " + std::to_string(n) + " → " + std::to_string(n + 1) + " (+1)"};
  record.taken = {"ASS 100: 1 Tage, 1 Tabletten"};
  if (n % 3 == 0) record.packs = {{"ASS 100", static_cast<int>(n)}};
  return record;
}

// What a reading shows of a record, number included.
std::string shown(HistoryRecord const& r) {
  std::string text = std::to_string(r.number) + "|" + r.when + "|" + r.written_digest + "|" +
                     (r.before ? "=" + *r.before : "-") + "|" + std::to_string(r.takes_back);
  for (auto const& c : r.changes) text += "|c:" + c;
  for (auto const& t : r.taken) text += "|t:" + t;
  for (auto const& [name, tablets] : r.packs) text += "|p:" + name + std::to_string(tablets);
  return text;
}

std::vector<std::string> shown(History const& history) {
  std::vector<std::string> lines;
  for (auto const& record : history.records) lines.push_back(shown(record));
  return lines;
}

// A history of `count` records as the program writes them; `spans` gets where each one lies.
std::string written_history(Sandbox const& box, std::size_t count,
                            std::vector<std::pair<std::size_t, std::size_t>>* spans = nullptr) {
  std::string const path = box.path(kName);
  std::size_t size = 0;
  for (std::size_t n = 1; n <= count; ++n) {
    EXPECT_EQ(storage::append_history(path, record_for(n)), "");
    std::size_t const now = box.read(kName).size();
    if (spans != nullptr) spans->emplace_back(size, now);
    size = now;
  }
  return box.read(kName);
}

// The reading of a history, without the records at the positions `without` (0-based).
std::vector<std::string> shown_without(std::vector<std::string> lines, std::vector<std::size_t> const& without) {
  for (auto i = without.rbegin(); i != without.rend(); ++i)
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(*i));
  return lines;
}

TEST(HistoryDamage, OneChangedByteCostsOnlyItsRecordAndIsSetAsideOnce) {
  for (std::size_t const damaged : {0U, 1U, 2U, 4U}) {
    SCOPED_TRACE("record " + std::to_string(damaged + 1) + " of 5");
    Sandbox box;
    std::string const path = box.path(kName);
    std::vector<std::pair<std::size_t, std::size_t>> spans;
    std::string text = written_history(box, 5, &spans);
    std::vector<std::string> const whole = shown(storage::read_history(path));
    ASSERT_EQ(whole.size(), 5U);
    auto const [begin, end] = spans[damaged];
    std::size_t const at = text.find("Zeit: ", begin) + 8;
    ASSERT_LT(at, end);
    text[at] = 'X';
    box.write(kName, text);
    std::string const damaged_bytes = text.substr(begin, end - begin);

    History const read = storage::read_history(path);
    EXPECT_EQ(read.unreadable, 1U);
    EXPECT_EQ(shown(read), shown_without(whole, {damaged}));

    storage::HistoryAppend const appended = storage::append_to_history(path, record_for(6));
    EXPECT_EQ(appended.error, "");
    std::string const side = box.path(kSideName);
    EXPECT_NE(appended.set_aside.find(side), std::string::npos) << appended.set_aside;
    EXPECT_NE(appended.set_aside.find(std::to_string(damaged_bytes.size()) + " Bytes"), std::string::npos)
        << appended.set_aside;
    EXPECT_NE(appended.set_aside.find(damaged == 0 ? std::string("vor dem ersten Eintrag")
                                                   : "nach Eintrag " + std::to_string(damaged)),
              std::string::npos)
        << appended.set_aside;
    History const after = storage::read_history(path);
    EXPECT_EQ(after.unreadable, 0U);
    std::vector<std::string> expected = shown_without(whole, {damaged});
    HistoryRecord sixth = record_for(6);
    sixth.number = 6;
    expected.push_back(shown(sixth));
    EXPECT_EQ(shown(after), expected);
    // The side file holds the damaged record byte for byte, behind a line telling whence.
    std::string const kept = box.read(kSideName);
    EXPECT_TRUE(kept.starts_with("== Beiseitegelegt am 04.01.2027 10:00:06 aus Tabletten-Verlauf.txt: ")) << kept;
    EXPECT_TRUE(kept.ends_with("\n" + damaged_bytes)) << kept;

    // Said once: the next append finds nothing to set aside.
    storage::HistoryAppend const next = storage::append_to_history(path, record_for(7));
    EXPECT_EQ(next.error, "");
    EXPECT_EQ(next.set_aside, "");
    EXPECT_EQ(storage::read_history(path).records.size(), 6U);
    EXPECT_EQ(box.read(kSideName), kept);
  }
}

TEST(HistoryDamage, AHistoryOf950RecordsWithOneDamagedKeepsTheOther949) {
  Sandbox box;
  std::string const path = box.path(kName);
  std::string one;
  {
    Sandbox single;
    ASSERT_EQ(storage::append_history(single.path(kName), record_for(0)), "");
    one = single.read(kName);
  }
  std::string const head = "== Eintrag 1:";
  std::string const end = "== Ende Eintrag 1 ==\n";
  std::string const body = one.substr(head.size(), one.size() - head.size() - end.size());
  std::string text;
  for (std::size_t n = 1; n <= 950; ++n) {
    std::string record =
        "== Eintrag " + std::to_string(n) + ":" + body + "== Ende Eintrag " + std::to_string(n) + " ==\n";
    if (n == 400) record.replace(record.find("Vorrat1="), 1, "W");
    text += record;
  }
  box.write(kName, text);
  ASSERT_EQ(storage::read_history(path).records.size(), 949U);

  storage::HistoryAppend const appended = storage::append_to_history(path, record_for(1));
  EXPECT_EQ(appended.error, "");
  EXPECT_NE(appended.set_aside.find("nach Eintrag 399"), std::string::npos) << appended.set_aside;
  History const after = storage::read_history(path);
  EXPECT_EQ(after.unreadable, 0U);
  ASSERT_EQ(after.records.size(), 950U);
  EXPECT_EQ(after.records[398].number, 399U);
  EXPECT_EQ(after.records[399].number, 401U);
  EXPECT_EQ(after.records.back().number, 951U);
}

// `sed -i 's/[ \t]*$//'`, as an editor that trims trailing blanks does on saving.
void trim_trailing_blanks(std::string const& path) {
  std::string const command = "sed -i 's/[ \\t]*$//' '" + path + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

TEST(HistoryDamage, AnEditorTrimmingTrailingBlanksCostsNoRecord) {
  struct Case {
    char const* written_by;
    std::string (*as_written)(std::string const& text);
  };
  std::vector<Case> const cases{
      {"this program", [](std::string const& text) { return text; }},
      // A history may hold a stored empty line as "| ", which trimming turns into the bare mark.
      {"stored empty lines holding their blank",
       [](std::string const& text) {
         std::string old;
         std::size_t line = 0;
         while (line < text.size()) {
           std::size_t const end = text.find('\n', line);
           std::string_view const whole = std::string_view(text).substr(line, end - line);
           old.append(whole == "|" ? "| " : std::string(whole)).append("\n");
           line = end + 1;
         }
         return old;
       }},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.written_by);
    Sandbox box;
    std::string const path = box.path(kName);
    std::string const text = c.as_written(written_history(box, 6));
    box.write(kName, text);
    std::vector<std::string> const whole = shown(storage::read_history(path));
    ASSERT_EQ(whole.size(), 6U);

    trim_trailing_blanks(path);
    if (HasFatalFailure()) return;
    History const trimmed = storage::read_history(path);
    EXPECT_EQ(trimmed.unreadable, 0U);
    EXPECT_EQ(shown(trimmed), whole);

    storage::HistoryAppend const appended = storage::append_to_history(path, record_for(7));
    EXPECT_EQ(appended.error, "");
    EXPECT_EQ(appended.set_aside, "");
    History const after = storage::read_history(path);
    ASSERT_EQ(after.records.size(), 7U);
    std::vector<std::string> earlier = shown(after);
    earlier.pop_back();
    EXPECT_EQ(earlier, whole);
  }
}

TEST(HistoryDamage, AnEditorTrimmingTrailingBlanksStillFindsATornRecord) {
  Sandbox box;
  std::string const path = box.path(kName);
  std::string const text = written_history(box, 3);
  std::size_t const third = text.find("== Eintrag 3:");
  box.write(kName, text.substr(0, text.find('|', third) + 1) + "\n");
  trim_trailing_blanks(path);
  if (HasFatalFailure()) return;
  History const history = storage::read_history(path);
  EXPECT_EQ(history.records.size(), 2U);
  EXPECT_EQ(history.unreadable, 1U);
}

// A last record that lost only its line feed holds everything it had: it is set aside and told,
// never cut as a crash's leftover.
TEST(HistoryDamage, ALastRecordWithoutItsLineFeedIsSetAsideNotCut) {
  Sandbox box;
  std::string const path = box.path(kName);
  std::string const text = written_history(box, 3);
  std::string const third = text.substr(text.find("== Eintrag 3:"));
  box.write(kName, text.substr(0, text.size() - 1));
  EXPECT_EQ(storage::read_history(path).records.size(), 2U);

  storage::HistoryAppend const appended = storage::append_to_history(path, record_for(4));
  EXPECT_EQ(appended.error, "");
  EXPECT_NE(appended.set_aside.find("nach Eintrag 2"), std::string::npos) << appended.set_aside;
  EXPECT_TRUE(box.read(kSideName).ends_with("\n" + third)) << box.read(kSideName);
  History const after = storage::read_history(path);
  ASSERT_EQ(after.records.size(), 3U);
  EXPECT_EQ(after.records.back().number, 4U);
}

// A history whose records carry the numbers given, each otherwise as the program writes it.
std::string numbered_history(std::vector<std::size_t> const& numbers) {
  Sandbox single;
  EXPECT_EQ(storage::append_history(single.path(kName), record_for(0)), "");
  std::string const one = single.read(kName);
  std::string const head = "== Eintrag 1:";
  std::string const end = "== Ende Eintrag 1 ==\n";
  std::string const body = one.substr(head.size(), one.size() - head.size() - end.size());
  std::string text;
  for (std::size_t const n : numbers) {
    text += "== Eintrag " + std::to_string(n) + ":" + body + "== Ende Eintrag " + std::to_string(n) + " ==\n";
  }
  return text;
}

TEST(HistoryDamage, ANumberThatWouldOverflowIsDamageNotAWrap) {
  constexpr std::size_t kLast = std::numeric_limits<std::size_t>::max();
  Sandbox box;
  std::string const path = box.path(kName);
  box.write(kName, numbered_history({1, 2, kLast}));
  History const history = storage::read_history(path);
  ASSERT_EQ(history.records.size(), 2U);
  EXPECT_EQ(history.unreadable, 1U);

  storage::HistoryAppend const appended = storage::append_to_history(path, record_for(3));
  EXPECT_EQ(appended.error, "");
  EXPECT_NE(appended.set_aside.find("nach Eintrag 2"), std::string::npos) << appended.set_aside;
  History const after = storage::read_history(path);
  ASSERT_EQ(after.records.size(), 3U);
  EXPECT_EQ(after.records.back().number, 3U);
  EXPECT_EQ(box.read(kName).find("Eintrag 0"), std::string::npos);
  EXPECT_NE(box.read(kSideName).find("== Eintrag " + std::to_string(kLast) + ":"), std::string::npos);

  // The last number that can be counted on leaves none for a next record: refused, unchanged.
  box.write(kName, numbered_history({1, kLast - 1}));
  std::string const full = box.read(kName);
  EXPECT_EQ(storage::read_history(path).records.size(), 2U);
  EXPECT_EQ(storage::append_history(path, record_for(3)), path + ": Der Verlauf hat keine Eintragsnummer mehr frei");
  EXPECT_EQ(box.read(kName), full);
}

TEST(HistoryDamage, ThePastedOrRenumberedRecordIsTheOneSetAside) {
  struct Case {
    std::vector<std::size_t> numbers;
    std::vector<std::size_t> read;
  };
  std::vector<Case> const cases{
      {{1, 2, 5, 3, 4, 5}, {1, 2, 3, 4, 5}},
      {{1, 2, 3, 2}, {1, 2, 3}},
      {{1, 99, 3, 4}, {1, 3, 4}},
      {{7, 1, 2, 3}, {1, 2, 3}},
  };
  for (Case const& c : cases) {
    Sandbox box;
    std::string const path = box.path(kName);
    box.write(kName, numbered_history(c.numbers));
    std::vector<std::size_t> read;
    for (auto const& record : storage::read_history(path).records) read.push_back(record.number);
    EXPECT_EQ(read, c.read);
    ASSERT_EQ(storage::append_history(path, record_for(1)), "");
    History const after = storage::read_history(path);
    // Above every number the history showed, the damage included.
    std::size_t highest = 0;
    for (std::size_t const n : c.numbers) highest = std::max(highest, n);
    EXPECT_EQ(after.records.back().number, highest + 1);
    EXPECT_EQ(after.records.size(), c.read.size() + 1);
  }
}

// Random damage, always the same for a seed: a byte changed, bytes deleted, junk put in, a
// stretch pasted again elsewhere, the end cut off. Every record the damage did not touch is read
// before the next append and after it, and the new record's number is above all others.
TEST(HistoryDamage, RandomDamageCostsNoUntouchedRecord) {
  std::mt19937 random(20270104);
  auto const pick = [&random](std::size_t below) {
    return std::uniform_int_distribution<std::size_t>(0, below - 1)(random);
  };
  for (int trial = 0; trial < 400; ++trial) {
    SCOPED_TRACE("trial " + std::to_string(trial));
    Sandbox box;
    std::string const path = box.path(kName);
    std::size_t const count = 2 + pick(9);
    std::vector<std::pair<std::size_t, std::size_t>> spans;
    std::string text = written_history(box, count, &spans);
    std::vector<std::string> const whole = shown(storage::read_history(path));
    ASSERT_EQ(whole.size(), count);

    std::size_t const at = pick(text.size());
    std::size_t const length = 1 + pick(std::min<std::size_t>(200, text.size() - at));
    std::size_t touched_from = at;
    std::size_t touched_to = at + 1;  // a record touched lies partly in [from, to)
    switch (pick(5)) {
      case 0: text[at] = static_cast<char>(static_cast<unsigned char>(text[at]) ^ (1 + pick(255))); break;
      case 1:
        text.erase(at, length);
        touched_to = at + length;
        break;
      case 2: {
        std::string junk;
        for (std::size_t i = 0; i < length; ++i) junk.push_back(static_cast<char>(pick(256)));
        text.insert(at, junk);
        touched_to = at;
        break;
      }
      case 3: {
        std::size_t const from = pick(text.size() - length + 1);
        text.insert(at, text.substr(from, length));
        touched_to = at;
        break;
      }
      default:
        text.resize(at);
        touched_to = std::string::npos;
        break;
    }
    box.write(kName, text);
    std::vector<std::size_t> lost;
    for (std::size_t i = 0; i < spans.size(); ++i) {
      bool const inserted_into = touched_to == at && at > spans[i].first && at < spans[i].second;
      bool const overlapped = touched_to != at && spans[i].first < touched_to && spans[i].second > touched_from;
      if (inserted_into || overlapped) lost.push_back(i);
    }
    std::vector<std::string> const untouched = shown_without(whole, lost);

    auto const contains_all = [&untouched](std::vector<std::string> const& lines) {
      std::size_t next = 0;
      for (std::string const& line : lines) {
        if (next < untouched.size() && line == untouched[next]) ++next;
      }
      return next == untouched.size();
    };
    History const damaged = storage::read_history(path);
    EXPECT_TRUE(contains_all(shown(damaged)));
    std::size_t highest = 0;
    for (auto const& record : damaged.records) highest = std::max(highest, record.number);

    storage::HistoryAppend const appended = storage::append_to_history(path, record_for(count + 1));
    ASSERT_EQ(appended.error, "");
    History const after = storage::read_history(path);
    EXPECT_EQ(after.unreadable, 0U);
    ASSERT_FALSE(after.records.empty());
    EXPECT_GT(after.records.back().number, highest);
    std::vector<std::string> earlier = shown(after);
    earlier.pop_back();
    EXPECT_EQ(earlier, shown(damaged));
  }
}

}  // namespace
