// The order list's figures and what the supply file keeps for it: a pack size and a note per
// row, and the name of the list once.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "program/OrderList.h"
#include "program/SupplySession.h"
#include "program/UnaskedQuestions.h"
#include "supply/CalendarDay.h"
#include "supply/DateTime.h"
#include "support/Sandbox.h"
#include "support/ScopedEnvironment.h"

namespace {

using program::RowEntry;
using program::WriteEnd;
using testing_support::no_change_question;
using testing_support::Sandbox;

using supply_testing::date;

TEST(PackSize, is_a_whole_number_of_tablets_from_one_to_9999) {
  struct Case {
    std::string text;
    std::optional<std::int32_t> tablets;
  };
  std::vector<Case> const cases = {
      {"50", 50}, {" 100 ", 100}, {"1", 1},    {"9999", 9999},  {"0", std::nullopt}, {"10000", std::nullopt},
      {"", {}},   {"-5", {}},     {"5,5", {}}, {"zwanzig", {}}, {"20 Stück", {}},    {"  ", {}},
  };
  for (Case const& c : cases) EXPECT_EQ(program::pack_size_of(c.text), c.tablets) << c.text;
}

TEST(PacksFor, cover_the_shortfall_rounded_up_and_at_least_one) {
  EXPECT_EQ(program::packs_for(42, 20), 3);
  EXPECT_EQ(program::packs_for(40, 20), 2);
  EXPECT_EQ(program::packs_for(41, 20), 3);
  EXPECT_EQ(program::packs_for(1, 100), 1);
  EXPECT_EQ(program::packs_for(0, 100), 1) << "due by its order-by date alone";
  EXPECT_EQ(program::packs_for(19999, 9999), 3);
}

TEST(OrderListTexts, tell_the_order_day_and_name_the_file_by_the_day) {
  EXPECT_EQ(program::ordered_on_text(date(2027, 2, 27) + 0.4), "bestellt am 27.02.");
  EXPECT_EQ(program::order_list_file_name(date(2027, 3, 5) + 0.9), "Bestellliste-2027-03-05.pdf");
  EXPECT_EQ(program::one_line_note("Rezept\nbei\tDr. Weber\r"), "Rezept bei Dr. Weber ");
}

struct OrderListFile : testing::Test {
  Sandbox box;
  Sandbox data_box;
  testing_support::ScopedEnvironment data_home{"XDG_DATA_HOME", data_box.path("daten").c_str()};
  supply::DateTime now = date(2027, 2, 27) + 9.0 / 24.0;
  program::SupplySession session{[this] { return now; }, box.dir()};

  void open() { ASSERT_EQ(session.open().found, program::FileKind::Read); }
  std::vector<RowEntry> rows_shown() {
    std::vector<RowEntry> rows(10);
    for (program::OpenedSupply::Row const& row : session.shown().rows) {
      RowEntry& entry = rows[static_cast<std::size_t>(row.n - 1)];
      entry = {row.name,
               row.dose,
               row.figures.stock_text,
               row.lead_days,
               row.figures.begun_quarters,
               row.figures.next_intake,
               row.ordered_on};
      entry.pack_size = row.pack_size;
      entry.note = row.note;
    }
    return rows;
  }
  void save(std::vector<RowEntry> const& rows) {
    ASSERT_EQ(session
                  .save(
                      rows, [](auto const&) { return true; }, no_change_question)
                  .end,
              WriteEnd::Written);
  }
};

TEST_F(OrderListFile, pack_sizes_notes_and_the_name_are_kept_beside_the_rows_and_read_back) {
  box.write("Tabletten.ini",
            "LetztesDatum=27.02.2027\n"
            "Medikament1=Ramipril 5 mg\nEinnahme1=1 tgl.\nVorrat1=30\nVorlauf1=7\n"
            "Medikament2=Bisoprolol 2,5\nEinnahme2=1 tgl.\nVorrat2=40\nVorlauf2=7\n");
  open();
  EXPECT_EQ(session.order_for(), "");
  std::vector<RowEntry> rows = rows_shown();
  rows[0].pack_size = 100;
  rows[0].note = "Rezept bei Dr. Weber";
  session.set_order_for("Erika\nMustermann");
  save(rows);
  std::string const saved = box.read("Tabletten.ini");
  EXPECT_EQ(saved,
            "LetztesDatum=27.02.2027\n"
            "BestellungFuer=Erika Mustermann\n"
            "Medikament1=Ramipril 5 mg\nEinnahme1=1 tgl.\nVorrat1=30\nVorlauf1=7\n"
            "Packung1=100\nNotiz1=Rezept bei Dr. Weber\n"
            "Medikament2=Bisoprolol 2,5\nEinnahme2=1 tgl.\nVorrat2=40\nVorlauf2=7\n")
      << "written only where given";

  program::SupplySession again{[this] { return now; }, box.dir()};
  ASSERT_EQ(again.open().found, program::FileKind::Read);
  EXPECT_EQ(again.order_for(), "Erika Mustermann");
  ASSERT_EQ(again.shown().rows.size(), 2U);
  EXPECT_EQ(again.shown().rows[0].pack_size, 100);
  EXPECT_EQ(again.shown().rows[0].note, "Rezept bei Dr. Weber");
  EXPECT_EQ(again.shown().rows[1].pack_size, std::nullopt);
  EXPECT_EQ(again.shown().rows[1].note, "");
  std::vector<program::PlannedRow> const planned = program::planned_rows(again.shown());
  EXPECT_EQ(planned[0].pack_size, 100);
  EXPECT_EQ(planned[0].note, "Rezept bei Dr. Weber");
}

TEST_F(OrderListFile, a_pack_size_that_is_no_number_of_tablets_is_none_and_not_written_again) {
  box.write("Tabletten.ini",
            "LetztesDatum=27.02.2027\n"
            "Medikament1=Ramipril 5 mg\nEinnahme1=1 tgl.\nVorrat1=30\nPackung1=viele\n"
            "Medikament2=Bisoprolol 2,5\nEinnahme2=1 tgl.\nVorrat2=40\nPackung2= 50 \n");
  open();
  EXPECT_EQ(session.shown().rows[0].pack_size, std::nullopt);
  EXPECT_EQ(session.shown().rows[1].pack_size, 50);
  save(rows_shown());
  std::string const saved = box.read("Tabletten.ini");
  EXPECT_EQ(saved.find("Packung1="), std::string::npos) << saved;
  EXPECT_NE(saved.find("Packung2=50\n"), std::string::npos) << saved;
}

// Five medications, two due by 27.03.2027: those first, with their packs; the rest last.
TEST(OrderList, puts_the_rows_due_first_with_the_packs_that_cover_the_shortfall) {
  supply::DateTime const today = date(2027, 2, 27) + 0.4;
  supply::DateTime const until = date(2027, 3, 27);
  auto const row = [&](int n, std::string const& name, std::string const& stock, std::int32_t lead,
                       std::optional<std::int32_t> pack) {
    program::PlannedRow planned = program::planned_row(
        n, name, "1 tgl.", supply::row_figures(name, "1 tgl.", stock, 0, today, 0, std::nullopt), lead);
    planned.pack_size = pack;
    return planned;
  };
  std::vector<program::PlannedRow> rows = {
      row(1, "Ramipril 5 mg", "100", 7, 50),  // lasts, orders by 28.05.
      row(2, "Bisoprolol 2,5", "10", 7, 20),  // 28 tablets to 27.03., 18 short: one pack
      row(3, "Vitamin D", "60", 7, std::nullopt),
      row(4, "Eisen", "35", 14, std::nullopt),  // lasts until 02.04., to be ordered by 19.03.
      row(5, "Magnesium", "90", 0, 30),
  };
  rows[3].ordered_on = date(2027, 2, 20);
  std::vector<std::optional<std::int32_t>> const packs = {50, 20, std::nullopt, std::nullopt, 30};
  program::OrderList const list = program::order_list(rows, packs, today, until);
  ASSERT_EQ(list.due.size(), 2U);
  EXPECT_EQ(list.due[0].name, "Bisoprolol 2,5");
  EXPECT_EQ(list.due[0].pack_size, "20");
  EXPECT_EQ(list.due[0].amount, "1 Packung");
  EXPECT_EQ(list.due[0].ordered, "");
  EXPECT_EQ(list.due[1].name, "Eisen");
  EXPECT_EQ(list.due[1].pack_size, "");
  EXPECT_EQ(list.due[1].amount, "1 Packung");
  EXPECT_EQ(list.due[1].ordered, "bestellt am 20.02.");
  ASSERT_EQ(list.lasting.size(), 3U);
  EXPECT_EQ(list.lasting[0].name, "Ramipril 5 mg");
  EXPECT_EQ(list.lasting[1].name, "Vitamin D");
  EXPECT_EQ(list.lasting[2].name, "Magnesium");
}

}  // namespace
