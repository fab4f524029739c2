// The check of the window's input before a save.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "supply/InputCheck.h"

namespace {

using namespace supply;

TEST(InputCheck, reports_every_named_row_without_dose_or_stock) {
  struct Case {
    std::vector<RowInput> rows;
    bool passed;
    std::string report;
  };
  std::vector<Case> const cases = {
      {{{"", "wählen", ""}, {"", "", ""}, {"", "wählen", " "}}, true, ""},
      {{{"A", "wählen", "0"}}, false, "Keine Dosis für A gewählt\r\n"},
      {{{"  ", "1 tgl.", ""}}, false, "Kein gültiger Vorrat für    gewählt\r\n"},
      {{{"A", "1 tgl.", "5"}, {"B", "wählen", "5"}, {"", "wählen", ""}, {"C", "1 tgl.", "5"}, {"D", "2 tgl.", "x"}},
       false,
       "Keine Dosis für B gewählt\r\nKein gültiger Vorrat für D gewählt\r\n"},
      {{{"A", "", "12"}}, true, ""},
      // A stock must be the number typed: beyond the signed 32-bit range it would wrap.
      {{{"A", "1 tgl.", "2147483647"}, {"B", "1 tgl.", "-2147483648"}, {"C", "1 tgl.", "$7FFFFFFF"}}, true, ""},
      {{{"A", "1 tgl.", "2147483648"},
        {"B", "1 tgl.", "-2147483649"},
        {"C", "1 tgl.", "4294967306"},
        {"D", "1 tgl.", "$80000000"},
        {"E", "wählen", "9223372036854775807"}},
       false,
       "Kein gültiger Vorrat für A gewählt\r\nKein gültiger Vorrat für B gewählt\r\n"
       "Kein gültiger Vorrat für C gewählt\r\nKein gültiger Vorrat für D gewählt\r\n"
       "Keine Dosis für E gewählt\r\nKein gültiger Vorrat für E gewählt\r\n"},
  };
  for (auto const& [rows, passed, report] : cases) {
    InputCheck const result = check_input(rows);
    EXPECT_EQ(result.passed, passed) << report;
    EXPECT_EQ(result.report, report);
  }
}

TEST(InputCheck, a_row_without_a_name_that_holds_a_dose_or_a_stock_is_refused_in_row_order) {
  struct Case {
    RowInput unnamed;
    std::string report;  // with a named row before it and one after it that lacks a dose
  };
  std::vector<Case> const cases = {
      {{"", "1 tgl.", ""}, "Kein Name in Zeile 2 eingetragen\r\n"},
      {{"", "wählen", "50"}, "Kein Name in Zeile 2 eingetragen\r\n"},
      {{"", "", "abc"}, "Kein Name in Zeile 2 eingetragen\r\n"},
      {{"", "½ tgl.", "50"}, "Kein Name in Zeile 2 eingetragen\r\n"},
      {{"", "wählen", ""}, ""},
      {{"", "", ""}, ""},
      {{"", "wählen", " \t"}, ""},
  };
  for (auto const& [unnamed, report] : cases) {
    std::vector<RowInput> const rows = {{"A", "1 tgl.", "5"}, unnamed, {"C", "wählen", "5"}};
    InputCheck const result = check_input(rows);
    EXPECT_FALSE(result.passed);
    EXPECT_EQ(result.report, report + "Keine Dosis für C gewählt\r\n") << unnamed.dose << ' ' << unnamed.stock;
    ASSERT_TRUE(result.first_problem.has_value());
    EXPECT_EQ(result.first_problem->row, report.empty() ? 3U : 2U);
    EXPECT_EQ(result.first_problem->part, report.empty() ? RowPart::Dose : RowPart::Name);
  }
}

TEST(InputCheck, names_the_row_and_part_of_its_first_line) {
  std::vector<RowInput> const stock_first = {{"A", "1 tgl.", "5"}, {"B", "1 tgl.", "1.000"}, {"C", "wählen", "5"}};
  InputCheck const stock = check_input(stock_first);
  ASSERT_TRUE(stock.first_problem.has_value());
  EXPECT_EQ(stock.first_problem->row, 2U);
  EXPECT_EQ(stock.first_problem->part, RowPart::Stock);

  std::vector<RowInput> const dose_first = {{"A", "wählen", "x"}};
  ASSERT_TRUE(check_input(dose_first).first_problem.has_value());
  EXPECT_EQ(check_input(dose_first).first_problem->part, RowPart::Dose);

  std::vector<RowInput> const fine = {{"A", "1 tgl.", "5"}};
  EXPECT_FALSE(check_input(fine).first_problem.has_value());
}

TEST(InputCheck, stock_passes_when_it_is_a_number_zero_included) {
  // StockValue gives 0 for a text that is no number; the check tells the two apart.
  for (std::string const stock : {"", "abc", "null", "zwölf", "12 ", "1,5", "1.5", "-", "12+50"}) {
    RowInput const row{"A", "1 tgl.", stock};
    EXPECT_FALSE(check_input({&row, 1}).passed) << '"' << stock << '"';
  }
  for (std::string const stock : {"0", "00", "-0", "12", "  12", "+7", "-5", "007"}) {
    RowInput const row{"A", "1 tgl.", stock};
    EXPECT_TRUE(check_input({&row, 1}).passed) << '"' << stock << '"';
  }
}

}  // namespace
