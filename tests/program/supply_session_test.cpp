// The supply file's life without a window: an opening, a save with its questions, a take-back,
// and the warnings an opening gives once.
#include "program/SupplySession.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "program/UnaskedQuestions.h"
#include "supply/DateTime.h"
#include "support/Sandbox.h"
#include "support/ScopedEnvironment.h"

namespace {

using program::ChangeChoice;
using program::FileChange;
using program::RowEntry;
using program::WriteEnd;
using testing_support::Sandbox;

supply::DateTime const today =
    supply::to_date_time(std::chrono::year{2026} / std::chrono::December / std::chrono::day{14}) + 9.0 / 24.0;

constexpr char const* kFile =
    "LetztesDatum=14.12.2026\n"
    "Medikament1=Ramipril 5 mg\nEinnahme1=1 tgl.\nVorrat1=33\nVorlauf1=7\n"
    "Medikament2=ASS 100\nEinnahme2=1 tgl.\nVorrat2=20\nVorlauf2=7\n";

// The rows as the file above holds them, which a save may then change.
std::vector<RowEntry> rows_as_read() {
  std::vector<RowEntry> rows(10);
  rows[0] = {"Ramipril 5 mg", "1 tgl.", "33", 7, 0};
  rows[1] = {"ASS 100", "1 tgl.", "20", 7, 0};
  for (std::size_t i = 2; i < rows.size(); ++i) rows[i] = {"", "wählen", "", 7, 0};
  return rows;
}

using testing_support::no_change_question;
using testing_support::no_large_change_question;

struct SessionTest : testing::Test {
  Sandbox box;
  Sandbox data_box;
  testing_support::ScopedEnvironment data_home{"XDG_DATA_HOME", data_box.path("daten").c_str()};
  program::SupplySession session{[] { return today; }, box.dir()};

  void open_written(std::string const& text) {
    box.write("Tabletten.ini", text);
    program::SupplySession::Opening const opening = session.open();
    ASSERT_EQ(opening.found, program::FileKind::Read) << opening.failure;
    ASSERT_EQ(session.path(), box.path("Tabletten.ini"));
  }
  [[nodiscard]] program::History history() const { return session.history(); }
};

TEST_F(SessionTest, a_save_of_an_unchanged_file_asks_nothing_and_keeps_the_change_in_the_history) {
  open_written(kFile);
  std::vector<RowEntry> rows = rows_as_read();
  rows[0].stock = "30";
  program::WriteOutcome const outcome = session.save(rows, no_large_change_question, no_change_question);
  ASSERT_EQ(outcome.end, WriteEnd::Written) << outcome.error;
  EXPECT_TRUE(outcome.notes.empty());
  EXPECT_NE(box.read("Tabletten.ini").find("Vorrat1=30\n"), std::string::npos);
  program::History const recorded = history();
  ASSERT_EQ(recorded.records.size(), 1U);
  EXPECT_EQ(recorded.records[0].before, std::optional<std::string>(kFile));
  EXPECT_EQ(recorded.records[0].changes, (std::vector<std::string>{"Ramipril 5 mg: Vorrat 33 → 30 (-3)"}));
  EXPECT_EQ(recorded.records[0].when, "14.12.2026 09:00:00");
  // What was saved is what the session shows next, so a second save over it asks nothing either.
  EXPECT_EQ(session.values().at(1, program::RowField::Vorrat), "30");
  ASSERT_EQ(session.save(rows, no_large_change_question, no_change_question).end, WriteEnd::Written);
  EXPECT_EQ(history().records.size(), 2U);
  EXPECT_TRUE(history().records[1].changes.empty());
}

// Each answer to "changed since it was read" does what it says, and an overwrite goes over the
// file as it is when the user answers, which the history then keeps.
TEST_F(SessionTest, a_file_changed_since_it_was_read_is_asked_about_before_it_is_written) {
  struct Case {
    ChangeChoice answer;
    WriteEnd end;
    bool written;
  };
  for (Case const& c :
       {Case{ChangeChoice::Cancel, WriteEnd::Cancelled, false}, Case{ChangeChoice::Reread, WriteEnd::Reread, false},
        Case{ChangeChoice::Overwrite, WriteEnd::Written, true}}) {
    SCOPED_TRACE(static_cast<int>(c.answer));
    open_written(kFile);
    std::string const other = std::string(kFile) + "Medikament3=Metformin\n";
    box.write("Tabletten.ini", other);
    std::vector<FileChange> asked;
    program::WriteOutcome const outcome =
        session.save(rows_as_read(), no_large_change_question, [&](FileChange change) {
          asked.push_back(change);
          return c.answer;
        });
    EXPECT_EQ(asked, (std::vector<FileChange>{FileChange::Modified}));
    EXPECT_EQ(outcome.end, c.end);
    EXPECT_EQ(box.read("Tabletten.ini") != other, c.written);
    if (c.written) {
      ASSERT_FALSE(history().records.empty());
      EXPECT_EQ(history().records.back().before, std::optional<std::string>(other));
    }
  }
}

// An overwrite goes over the file as it is when the user answers, though it changed again while
// the question was open, and the history keeps those bytes.
TEST_F(SessionTest, an_overwrite_goes_over_the_file_as_it_is_when_answered) {
  open_written(kFile);
  box.write("Tabletten.ini", std::string(kFile) + "x=1\n");
  int asked = 0;
  program::WriteOutcome const outcome = session.save(rows_as_read(), no_large_change_question, [&](FileChange) {
    if (++asked == 1) box.write("Tabletten.ini", std::string(kFile) + "x=2\n");
    return ChangeChoice::Overwrite;
  });
  ASSERT_EQ(outcome.end, WriteEnd::Written) << outcome.error;
  EXPECT_EQ(asked, 1);
  ASSERT_EQ(history().records.size(), 1U);
  EXPECT_EQ(history().records[0].before, std::optional<std::string>(std::string(kFile) + "x=2\n"));
}

TEST_F(SessionTest, a_large_stock_change_is_asked_about_first_and_back_writes_nothing) {
  open_written(kFile);
  std::vector<RowEntry> rows = rows_as_read();
  rows[1].stock = "520";
  std::vector<std::string> named;
  auto const answer = [&](bool save) {
    return [&named, save](std::vector<program::LargeChange> const& changes) {
      for (program::LargeChange const& change : changes) named.push_back(change.words);
      return save;
    };
  };
  program::WriteOutcome const back = session.save(rows, answer(false), no_change_question);
  EXPECT_EQ(back.end, WriteEnd::Cancelled);
  EXPECT_EQ(back.large_change_row, 2);
  EXPECT_EQ(named, (std::vector<std::string>{"ASS 100: Vorrat 20 → 520 (+500)"}));
  EXPECT_EQ(box.read("Tabletten.ini"), kFile);
  EXPECT_EQ(history().file.kind, program::FileKind::Missing);

  program::WriteOutcome const saved = session.save(rows, answer(true), no_change_question);
  EXPECT_EQ(saved.end, WriteEnd::Written) << saved.error;
  EXPECT_EQ(saved.large_change_row, 0);
  EXPECT_NE(box.read("Tabletten.ini").find("Vorrat2=520\n"), std::string::npos);
}

// The packs added, and the later terms of a typed sum, explain a rise; an opening forgets them.
TEST_F(SessionTest, packs_added_explain_a_rise_and_the_record_names_them) {
  open_written(kFile);
  session.add_pack("ASS 100", "20", 500);
  std::vector<RowEntry> rows = rows_as_read();
  rows[1].stock = "520";
  ASSERT_EQ(session.save(rows, no_large_change_question, no_change_question).end, WriteEnd::Written);
  EXPECT_EQ(history().records.back().packs, (std::vector<std::pair<std::string, int>>{{"ASS 100", 500}}));
  EXPECT_EQ(session.offered_pack_amount("ASS 100"), std::optional<int>(500));

  open_written(kFile);
  session.add_typed_sum("ASS 100", "20+500");
  ASSERT_EQ(session.save(rows, no_large_change_question, no_change_question).end, WriteEnd::Written);

  open_written(kFile);
  session.add_pack("ASS 100", "20", 500);
  session.open();
  int asked = 0;
  session.save(
      rows,
      [&](std::vector<program::LargeChange> const&) {
        ++asked;
        return false;
      },
      no_change_question);
  EXPECT_EQ(asked, 1);
}

TEST_F(SessionTest, a_take_back_restores_the_bytes_before_the_save_it_names) {
  open_written(kFile);
  std::vector<RowEntry> rows = rows_as_read();
  rows[0].stock = "30";
  ASSERT_EQ(session.save(rows, no_large_change_question, no_change_question).end, WriteEnd::Written);
  std::size_t const number = history().records.back().number;

  EXPECT_FALSE(session.take_back_target(false, number + 1));
  EXPECT_FALSE(session.take_back_target(true, number));
  std::optional<program::TakeBackTarget> const target = session.take_back_target(false, number);
  ASSERT_TRUE(target);
  program::WriteOutcome const outcome = session.take_back(*target, no_change_question);
  ASSERT_EQ(outcome.end, WriteEnd::Written) << outcome.error;
  EXPECT_EQ(box.read("Tabletten.ini"), kFile);
  program::History const recorded = history();
  ASSERT_EQ(recorded.records.size(), 2U);
  EXPECT_EQ(recorded.records[1].kind, program::HistoryRecord::Kind::TakenBack);
  EXPECT_EQ(recorded.records[1].takes_back, number);
  EXPECT_NE(recorded.records[1].before->find("Vorrat1=30\n"), std::string::npos);
  // The same target is taken back only once: the history has moved on.
  EXPECT_FALSE(session.take_back_target(false, number));
  EXPECT_TRUE(session.take_back_target(true, recorded.records[1].number));
}

TEST_F(SessionTest, a_take_back_over_a_file_changed_since_the_save_asks_first) {
  open_written(kFile);
  ASSERT_EQ(session.save(rows_as_read(), no_large_change_question, no_change_question).end, WriteEnd::Written);
  std::optional<program::TakeBackTarget> const target =
      session.take_back_target(false, history().records.back().number);
  ASSERT_TRUE(target);
  box.write("Tabletten.ini", "LetztesDatum=01.01.2027\n");
  std::vector<FileChange> asked;
  auto const answering = [&asked](ChangeChoice answer) {
    return [&asked, answer](FileChange change) {
      asked.push_back(change);
      return answer;
    };
  };
  EXPECT_EQ(session.take_back(*target, answering(ChangeChoice::Cancel)).end, WriteEnd::Cancelled);
  EXPECT_EQ(box.read("Tabletten.ini"), "LetztesDatum=01.01.2027\n");
  EXPECT_EQ(session.take_back(*target, answering(ChangeChoice::Overwrite)).end, WriteEnd::Written);
  EXPECT_EQ(asked, (std::vector<FileChange>{FileChange::Modified, FileChange::Modified}));
  EXPECT_EQ(box.read("Tabletten.ini"), kFile);
  EXPECT_EQ(history().records.back().before, std::optional<std::string>("LetztesDatum=01.01.2027\n"));
}

TEST_F(SessionTest, an_opening_warns_once_per_file_content) {
  std::string const bad_lead = "LetztesDatum=14.12.2026\nMedikament1=A\nEinnahme1=1 tgl.\nVorrat1=30\nVorlauf1=abc\n";
  box.write("Tabletten.ini", bad_lead);
  EXPECT_EQ(session.open().warnings.size(), 1U);
  EXPECT_TRUE(session.open().warnings.empty());
  box.write("Tabletten.ini", bad_lead + "\n");
  EXPECT_EQ(session.open().warnings.size(), 1U);
}

TEST_F(SessionTest, a_missing_file_is_told_and_the_first_save_makes_it) {
  program::SupplySession::Opening const opening = session.open();
  EXPECT_EQ(opening.found, program::FileKind::Missing);
  EXPECT_FALSE(opening.failure.empty());
  ASSERT_EQ(session.save(rows_as_read(), no_large_change_question, no_change_question).end, WriteEnd::Written);
  EXPECT_NE(box.read("Tabletten.ini").find("Medikament2=ASS 100\n"), std::string::npos);
  EXPECT_EQ(history().records.back().before, std::nullopt);
}

}  // namespace
