#include "ui/PlanBox.h"

#include <array>
#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "storage/SystemReason.h"
#include "supply/RowFigures.h"
#include "ui/WindowTexts.h"
#include "widgets/CheckBox.h"
#include "widgets/DateField.h"
#include "widgets/Dialog.h"
#include "widgets/Grid.h"
#include "widgets/NumberField.h"
#include "widgets/PartRow.h"
#include "widgets/PrintJob.h"
#include "widgets/PushButton.h"
#include "widgets/ScrolledParts.h"
#include "widgets/TextLine.h"

namespace ui {
namespace {

using namespace plan_texts;

// The table's columns, in order; row 0 holds the headings.
enum Column : int { kName, kDose, kStock, kRunOut, kLead, kOrderBy, kLastsColumn, kMissing, kColumns };
constexpr std::array<std::string_view, kColumns> kHeadings = {
    "Medikament", "Einnahme", "Vorrat heute", "reicht bis", "_Vorlauf (Tage)", "bestellen bis", "reicht es?", "fehlen",
};

widgets::DateFormat date_format() {
  return {
      .write =
          [](widgets::CalendarDay day) {
            std::chrono::year_month_day const date{std::chrono::year(day.year),
                                                   std::chrono::month(static_cast<unsigned>(day.month)),
                                                   std::chrono::day(static_cast<unsigned>(day.day))};
            return supply::format_date(supply::to_date_time(date));
          },
      .read = [](std::string_view text) -> std::optional<widgets::CalendarDay> {
        std::optional<supply::DateTime> const when = supply::parse_date(text);
        if (!when) return std::nullopt;
        std::chrono::year_month_day const date = supply::calendar_day(*when);
        return widgets::CalendarDay{static_cast<int>(date.year()),
                                    static_cast<int>(static_cast<unsigned>(date.month())),
                                    static_cast<int>(static_cast<unsigned>(date.day()))};
      },
      // German month and day names, weeks from Monday: the program speaks German.
      .calendar_locale = storage::kGermanTextLocales.front(),
  };
}

// What a row without a plan shows in place of its run-out date: a row with a dose lacks a stock
// that is a number, which the window's date column shows as it does.
std::string_view no_plan_text(program::PlannedRow const& row) {
  return row.figures.dose_chosen ? supply::kNoFigure : program::kNoPlan;
}

class PlanBox {
 public:
  PlanBox(widgets::Form& form, PlanRequest const& request)
      : request_(request),
        rows_(request.rows),
        dialog_(form, "PlanBox", "Planen", "_Schließen"),
        table_area_(dialog_, "PlanBox_table_area"),
        table_(table_area_, "PlanBox_table", static_cast<int>(rows_.size()) + 1, kColumns),
        until_(dialog_, "PlanBox_until", "_Reicht es bis …?", date_format(),
               supply::format_date(supply::add_days(request.today, program::kDefaultPlanDays))),
        until_note_(dialog_, "PlanBox_until_note"),
        actions_(dialog_),
        reminder_(actions_, "PlanBox_reminder", "Beim _Anmelden erinnern", request.reminder_at_login),
        print_(actions_, "PlanBox_print", "_Drucken …") {
    dialog_.set_description("Vorlaufzeiten, Bestelldaten und ob der Vorrat bis zu einem Tag reicht");
    for (std::size_t i = 0; i < rows_.size(); ++i) {
      program::PlannedRow const& row = rows_[i];
      auto field = std::make_unique<widgets::NumberField>(
          table_, static_cast<int>(i) + 1, kLead, "PlanBox_Vorlauf" + std::to_string(row.n),
          "Vorlauf in Tagen: " + row.name, 0, supply::kMostLeadDays, row.lead);
      field->on_change([this, i](std::string const& text) {
        rows_[i].lead = text;
        show_lines();
      });
      leads_.push_back(std::move(field));
    }
    for (int column = 0; column < kColumns; ++column) {
      table_.set_heading(column, kHeadings.at(static_cast<std::size_t>(column)),
                         column == kLead && !leads_.empty() ? leads_.front()->widget() : nullptr);
    }
    until_.on_change([this](std::string const& /*text*/) { show_lines(); });
    reminder_.on_toggle([this](bool on) { switch_reminder(on); });
    print_.set_tooltip("Eine Seite mit Bestelldaten und fehlenden Tabletten drucken");
    print_.on_click([this] { print(); });
    show_lines();
  }

  std::vector<std::string> run() {
    dialog_.run();
    std::vector<std::string> leads;
    leads.reserve(rows_.size());
    for (program::PlannedRow const& row : rows_) leads.push_back(row.lead);
    return leads;
  }

 private:
  std::optional<supply::DateTime> until() const { return supply::parse_date(until_.text()); }

  std::vector<program::PlanLine> lines() const {
    return program::plan_lines(rows_, request_.today, until().value_or(request_.today));
  }

  void show_lines() {
    std::optional<supply::DateTime> const chosen = until();
    until_note_.set_text(chosen ? std::string()
                                : "„" + until_.text() + "“ ist kein Tag. Bitte als TT.MM.JJJJ eingeben.");
    std::vector<program::PlanLine> const plan = lines();
    using Align = widgets::Grid::Align;
    for (std::size_t i = 0; i < plan.size(); ++i) {
      program::PlanLine const& line = plan[i];
      int const r = static_cast<int>(i) + 1;
      table_.set_text(r, kName, line.name);
      table_.set_text(r, kDose, line.dose);
      table_.set_text(r, kStock, line.stock, Align::Right);
      table_.set_text(r, kRunOut, line.planned ? std::string_view(line.run_out) : no_plan_text(rows_[i]));
      table_.set_text(r, kOrderBy, line.planned ? line.order_by : "");
      bool const answered = line.planned && chosen;
      table_.set_text(r, kLastsColumn, answered ? (line.covered ? kLasts : kShort) : "");
      table_.set_text(r, kMissing, answered ? std::to_string(line.missing_tablets) : "", Align::Right);
    }
  }

  void switch_reminder(bool on) {
    std::string const reason =
        request_.set_reminder_at_login ? request_.set_reminder_at_login(on) : std::string("Nicht verfügbar.");
    if (reason.empty()) return;
    dialog_.form().message_box(texts::kErrorCaption, reason);
    reminder_.set_checked(!on);
  }

  void print() {
    std::optional<supply::DateTime> const chosen = until();
    widgets::PrintedPage page;
    page.job_name = std::string(kPrintTitle);
    page.title = std::string(kPrintTitle);
    page.lines.push_back({"Heute: " + supply::format_date(request_.today)});
    page.lines.push_back({"Gespeichert am: " + request_.saved_date});
    page.lines.push_back({""});
    std::vector<std::string> heading = {"Medikament", "Einnahme",       "Vorrat heute",
                                        "reicht bis", "Vorlauf (Tage)", "bestellen bis"};
    if (chosen) heading.push_back("fehlen bis " + supply::format_date(*chosen));
    page.lines.push_back(std::move(heading));
    std::vector<program::PlanLine> const plan = lines();
    for (std::size_t i = 0; i < plan.size(); ++i) {
      program::PlanLine const& line = plan[i];
      std::vector<std::string> cells = {line.name, line.dose, line.stock};
      if (line.planned) {
        cells.insert(cells.end(), {line.run_out, line.lead, line.order_by});
        if (chosen) cells.push_back(std::to_string(line.missing_tablets));
      } else {
        cells.insert(cells.end(), {std::string(no_plan_text(rows_[i])), line.lead, ""});
        if (chosen) cells.emplace_back();
      }
      page.lines.push_back(std::move(cells));
    }
    if (!chosen) {
      page.lines.push_back({""});
      page.lines.push_back({"Für „Reicht es bis …?“ ist kein Tag gewählt."});
    }
    std::string const failure = widgets::print_page(dialog_, page);
    if (!failure.empty()) dialog_.form().message_box(texts::kErrorCaption, "Drucken fehlgeschlagen: " + failure);
  }

  PlanRequest const& request_;
  std::vector<program::PlannedRow> rows_;  // with the lead times as edited
  widgets::Dialog dialog_;
  widgets::ScrolledParts table_area_;  // the table scrolls where the dialog would not fit the screen
  widgets::Grid table_;
  std::vector<std::unique_ptr<widgets::NumberField>> leads_;
  widgets::DateField until_;
  widgets::TextLine until_note_;
  widgets::PartRow actions_;
  widgets::CheckBox reminder_;
  widgets::PushButton print_;
};

}  // namespace

std::vector<std::string> show_plan(widgets::Form& form, PlanRequest const& request) {
  return PlanBox(form, request).run();
}

}  // namespace ui
