// The window and `--liste` show the same opening: every fixture the program reads is opened by
// both, and each medication row the window shows must be the terminal table's row.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "GuiSupport.h"
#include "cli/SupplyList.h"
#include "program/OpenedSupply.h"
#include "supply/DateTime.h"
#include "support/Fixtures.h"
#include "support/Sandbox.h"
#include "support/ScopedEnvironment.h"
#include "ui/Tabletten_1.h"
#include "widgets/Color.h"
#include "widgets/Form.h"
#include "widgets/MessageBox.h"

namespace {

using namespace std::chrono_literals;
using testing_support::pump_until;
using testing_support::Sandbox;

// The supply files among the fixtures, named when the tests are registered: the source tree may
// be closed to the ordinary user the tests run as.
std::vector<std::string> supply_fixtures() {
  std::vector<std::string> names;
  for (auto const& entry : std::filesystem::directory_iterator(FIXTURES_DIR)) {
    if (entry.path().extension() == ".ini") names.push_back(entry.path().filename().string());
  }
  std::ranges::sort(names);
  return names;
}

// The words a terminal gives the lamps the window shows; a lamp without colour (a pause, a dose
// taken as needed without an estimate) is "keine".
std::string lamp_word(widgets::Color shown) {
  static std::map<widgets::Color, std::string> const words = {
      {widgets::clGreen, "grün"}, {widgets::clYellow, "gelb"}, {widgets::clRed, "rot"}};
  auto const found = words.find(shown);
  return found != words.end() ? found->second : "keine";
}

// UTF-8 text as its characters, so columns are counted as a terminal shows them.
std::vector<std::string> characters(std::string_view utf8) {
  std::vector<std::string> result;
  for (char const byte : utf8) {
    bool const continues = (static_cast<unsigned char>(byte) & 0xC0U) == 0x80U;
    if (continues && !result.empty()) {
      result.back() += byte;
    } else {
      result.emplace_back(1, byte);
    }
  }
  return result;
}

std::vector<std::string> lines_of(std::string const& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A table column as its heading places it: a text starts where a left-aligned heading starts
// and ends where a right-aligned one ends.
struct Column {
  std::string_view heading;
  bool right_aligned;
};
constexpr std::array<Column, 6> kColumns = {
    {{"Medikament", false}, {"Einnahme", false}, {"Vorrat", true}, {"Tage", true}, {"Datum", false}, {"Ampel", false}}};

// The table line the terminal must print for a row showing `cells`, placed by the heading line.
std::string expected_line(std::string const& heading_line, std::array<std::string, 6> const& cells) {
  std::vector<std::string> line;
  for (std::size_t c = 0; c < kColumns.size(); ++c) {
    std::size_t const heading_start = heading_line.find(kColumns[c].heading);  // the headings are ASCII
    if (heading_start == std::string::npos) return "no heading " + std::string(kColumns[c].heading);
    std::size_t const heading_end = heading_start + kColumns[c].heading.size();
    std::vector<std::string> const text = characters(cells[c]);
    if (kColumns[c].right_aligned && text.size() > heading_end) return "no room for " + cells[c];
    std::size_t const start = kColumns[c].right_aligned ? heading_end - text.size() : heading_start;
    if (line.size() < start + text.size()) line.resize(start + text.size(), " ");
    std::copy(text.begin(), text.end(), line.begin() + static_cast<std::ptrdiff_t>(start));
  }
  std::string joined;
  for (std::string const& character : line) joined += character;
  joined.erase(joined.find_last_not_of(' ') + 1);
  return joined;
}

class OpeningAgreementTest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    widgets::set_message_box_recorder(
        [this](std::string_view /*caption*/, std::string_view text) { messages.emplace_back(text); });
    problems_before_ = testing_support::gtk_problem_count();
  }

  void TearDown() override {
    form_.reset();
    gdk_display_sync(gdk_display_get_default());
    EXPECT_TRUE(testing_support::run_until_at_rest()) << "the teardown never came to rest";
    widgets::set_message_box_recorder({});
    EXPECT_EQ(testing_support::gtk_problem_count(), problems_before_) << testing_support::last_gtk_problem();
  }

  // Shows the window and waits until the window system has activated it, which opens the file.
  ui::TForm_Tabletten& open_window() {
    form_ = std::make_unique<ui::TForm_Tabletten>(ui::Environment{[this] { return today; }, box.dir(), 1.0});
    form_->show();
    GtkWindow* window = form_->Form.window();
    if (testing_support::window_manager_running() &&
        !pump_until([window] { return gtk_window_is_active(window) != FALSE; }, 500ms)) {
      testing_support::activate(window);
    }
    EXPECT_TRUE(testing_support::settle(window)) << "the window was never activated";
    return *form_;
  }

  Sandbox box;  // the program's folder, where the supply file lies
  Sandbox home_box;
  testing_support::ScopedEnvironment data_home_variable{"XDG_DATA_HOME", home_box.path("daten").c_str()};
  testing_support::ScopedEnvironment home_variable{"HOME", home_box.path("heim").c_str()};
  // 14 December 2026, 10:00: thirteen days after the fixtures' save date.
  supply::DateTime today =
      supply::to_date_time(std::chrono::year{2026} / std::chrono::December / std::chrono::day{14}) + 10.0 / 24.0;
  std::vector<std::string> messages;

 private:
  std::unique_ptr<ui::TForm_Tabletten> form_;
  int problems_before_ = 0;
};

TEST_P(OpeningAgreementTest, the_window_and_the_terminal_table_show_the_same_rows) {
  box.write("Tabletten.ini", testing_support::read_fixture(GetParam()));
  std::string const path = box.path("Tabletten.ini");
  ui::TForm_Tabletten& w = open_window();
  cli::CommandOutput const terminal = cli::supply_list(program::open_supply(path, today), path);

  // A file the program does not read is refused by both.
  if (terminal.exit_code != program::ExitCode::Ok) {
    EXPECT_EQ(terminal.exit_code, program::ExitCode::UsageOrSupplyError) << terminal.err;
    ASSERT_EQ(messages.size(), 1U);
    EXPECT_TRUE(messages[0].starts_with("Tabletten.ini kann nicht gelesen werden:")) << messages[0];
    return;
  }

  std::vector<std::string> const lines = lines_of(terminal.out);
  ASSERT_GE(lines.size(), 5U) << terminal.out;
  EXPECT_TRUE(lines.front().ends_with("   Tage vergangen: " + w.Label_Tage.caption())) << lines.front();
  EXPECT_EQ(lines.back(), "Speichern: " + w.Label_Speichermitteilung.caption());

  std::vector<std::array<std::string, 6>> window_rows;
  for (int n = 1; n <= ui::TForm_Tabletten::kRows; ++n) {
    ui::MedicationRow& row = w.row(n);
    if (row.Edit_M.text().empty()) continue;  // a row without a medication is no table row
    window_rows.push_back({row.Edit_M.text(), row.ListBox_M.selected_text(), row.Edit_Vorrat.text(),
                           row.Label_Tage.caption(), row.Label_Datum.caption(), lamp_word(row.Shape.brush_color())});
  }
  // The table lies between the date line's blank line and the blank line before the advice.
  std::vector<std::string> const table(lines.begin() + 2, lines.end() - 2);
  if (window_rows.empty()) {
    EXPECT_EQ(table, std::vector<std::string>{"Keine Medikamente eingetragen."});
    return;
  }
  ASSERT_EQ(table.size(), window_rows.size() + 1) << terminal.out;
  // The order-by column is the planning dialog's, which the window's rows do not show.
  std::size_t const order_by_column = table[0].find("  Bestellen bis");
  ASSERT_NE(order_by_column, std::string::npos) << table[0];
  auto const shown_columns = [order_by_column](std::string const& line) {
    std::vector<std::string> text = characters(line);
    text.resize(std::min(text.size(), order_by_column));
    std::string joined;
    for (std::string const& character : text) joined += character;
    return joined.erase(joined.find_last_not_of(' ') + 1);
  };
  for (std::size_t i = 0; i < window_rows.size(); ++i) {
    EXPECT_EQ(shown_columns(table[i + 1]), expected_line(shown_columns(table[0]), window_rows[i]))
        << "row " << i + 1 << " of " << GetParam();
  }
}

// Test names take the fixture's name, with what gtest does not allow in a name as '_'.
std::string fixture_test_name(::testing::TestParamInfo<std::string> const& info) {
  std::string name = std::filesystem::path(info.param).stem().string();
  std::ranges::replace_if(
      name, [](char c) { return std::isalnum(static_cast<unsigned char>(c)) == 0; }, '_');
  return name;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, OpeningAgreementTest, ::testing::ValuesIn(supply_fixtures()), fixture_test_name);

}  // namespace
