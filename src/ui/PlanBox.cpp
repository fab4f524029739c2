#include "ui/PlanBox.h"

#include <array>
#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "program/Autostart.h"
#include "program/OrderList.h"
#include "program/ProgramLocale.h"
#include "program/SafeText.h"
#include "program/TableTexts.h"
#include "supply/Planning.h"
#include "supply/RowFigures.h"
#include "ui/WindowTexts.h"
#include "widgets/CheckBox.h"
#include "widgets/CheckCell.h"
#include "widgets/DateField.h"
#include "widgets/Dialog.h"
#include "widgets/Grid.h"
#include "widgets/NumberField.h"
#include "widgets/PartRow.h"
#include "widgets/PrintJob.h"
#include "widgets/PushButton.h"
#include "widgets/ScrolledParts.h"
#include "widgets/TextCell.h"
#include "widgets/TextField.h"
#include "widgets/TextLine.h"

namespace ui {
namespace {

using namespace plan_texts;

// The table's columns, in order; row 0 holds the headings.
// The next intake day and its weekday are the dialog's own: the terminal's table has no such
// columns.
enum Column : int {
  kName,
  kDose,
  kStock,
  kRunOut,
  kLead,
  kOrderBy,
  kLastsColumn,
  kMissing,
  kNextIntake,
  kWeekday,
  kPackSize,
  kNote,
  kOrdered,
  kColumns
};
constexpr std::array<std::string_view, kColumns> kHeadings = {
    program::texts::kMedicationHead,
    program::texts::kDoseHead,
    program::texts::kStockTodayHead,
    program::texts::kRunOutHead,
    program::texts::kLeadHead,
    program::texts::kOrderByHead,
    program::texts::kLastsHead,
    program::texts::kMissingHead,
    kNextIntakeHead,
    kWeekdayHead,
    "Packungsgröße",
    "Notiz",
    kOrderedHead,
};

// The order list's texts.
constexpr std::string_view kOrderFor = "Bestellung _für";
constexpr std::string_view kAllRows = "a_lle Medikamente aufführen";
constexpr std::string_view kPackHead = "Packungsgröße";
constexpr std::string_view kPrintedPackHead = "Packung";  // narrow, so that the notes have the room
constexpr std::string_view kNoteHead = "Notiz";
constexpr std::string_view kAmountHead = "Menge";
constexpr std::string_view kOrderedHead = "bestellt";
constexpr int kNoteChars = 12;
constexpr int kOrderForChars = 24;
std::string order_title(std::string_view day) { return "Bestellung vom " + std::string(day); }

// The weekday of a day, as a calendar abbreviates it.
std::string_view weekday_text(supply::DateTime when) {
  constexpr std::array<std::string_view, 7> kWeekdays = {"So", "Mo", "Di", "Mi", "Do", "Fr", "Sa"};
  std::chrono::weekday const day{std::chrono::sys_days(supply::calendar_day(when))};
  return kWeekdays.at(day.c_encoding());
}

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
      .calendar_locale = program::kGermanTextLocales.front(),
  };
}

class PlanBox {
 public:
  PlanBox(widgets::Form& form, PlanRequest const& request)
      : request_(request),
        rows_(request.rows),
        dialog_(form, "PlanBox", texts::kPlanName, texts::kClose),
        table_area_(dialog_, "PlanBox_table_area"),
        table_(table_area_, "PlanBox_table", static_cast<int>(rows_.size()) + 1, kColumns),
        until_(dialog_, "PlanBox_until", kUntil, date_format(),
               supply::format_date(supply::add_days(request.today, program::kDefaultPlanDays))),
        until_note_(dialog_, "PlanBox_until_note"),
        actions_(dialog_),
        reminder_(actions_, "PlanBox_reminder", kReminder, request.reminder_at_login),
        print_(actions_, "PlanBox_print", kPrint),
        calendar_(actions_, "PlanBox_calendar", kCalendar, request.calendar_on),
        open_calendar_(actions_, "PlanBox_open_calendar", kOpenCalendar),
        own_entry_note_(actions_, "PlanBox_reminder_own"),
        order_row_(dialog_),
        order_for_(order_row_, "PlanBox_BestellungFuer", kOrderFor, request.order_for, kOrderForChars),
        all_rows_(order_row_, "PlanBox_all_rows", kAllRows, true) {
    order_for_.on_change([this](std::string const& text) { order_for_text_ = text; });
    dialog_.set_description(kDescription);
    for (std::size_t i = 0; i < rows_.size(); ++i) {
      program::PlannedRow const& row = rows_[i];
      auto field = std::make_unique<widgets::NumberField>(
          table_, static_cast<int>(i) + 1, kLead, "PlanBox_Vorlauf" + std::to_string(row.n), lead_field_name(row.name),
          0, supply::kMostLeadDays, supply::lead_days, row.lead ? supply::lead_text(*row.lead) : std::string());
      field->on_change([this, i](std::string const& text) {
        program::change_lead(rows_[i], supply::lead_days(text));
        show_lines();
      });
      leads_.push_back(std::move(field));
      table_.set_text(static_cast<int>(i) + 1, kWeekday, "");
      if (row.figures.dose.kind == supply::DoseKind::Interval) {
        add_next_intake_field(i);
      } else {
        table_.set_text(static_cast<int>(i) + 1, kNextIntake, "");
      }
      add_order_fields(i);
      add_ordered_box(i);
    }
    for (int column = 0; column < kColumns; ++column) {
      // The lead time's heading marks the letter that, with Alt, goes to the first row's field.
      std::string heading = column == kLead || column == kPackSize || column == kNote ? "_" : "";
      heading += kHeadings.at(static_cast<std::size_t>(column));
      GtkWidget* target = nullptr;
      if (column == kLead && !leads_.empty()) target = leads_.front()->widget();
      if (column == kPackSize && !pack_sizes_.empty()) target = pack_sizes_.front()->widget();
      if (column == kNote && !notes_.empty()) target = notes_.front()->widget();
      table_.set_heading(column, heading, target);
    }
    until_.on_change([this](std::string const& /*text*/) { show_lines(); });
    show_entry_owner(request.reminder_entry_own);
    reminder_.on_toggle([this](bool on) { switch_reminder(on); });
    print_.set_tooltip(kPrintTip);
    print_.on_click([this] { print(); });
    calendar_.set_description(calendar_description());
    calendar_.on_toggle([this](bool on) { switch_calendar(on); });
    open_calendar_.set_tooltip(kOpenCalendarTip);
    open_calendar_.set_enabled(request.calendar_on);
    open_calendar_.on_click([this] { open_calendar(); });
    show_lines();
  }

  PlanAnswer run() {
    dialog_.run();
    PlanAnswer answer;
    answer.leads.reserve(rows_.size());
    answer.next_intakes.reserve(rows_.size());
    answer.ordered.reserve(rows_.size());
    for (std::size_t i = 0; i < rows_.size(); ++i) {
      program::PlannedRow const& row = rows_[i];
      answer.leads.push_back(row.lead);
      answer.next_intakes.push_back(row.figures.next_intake);
      // An offered size the user left alone is no input: the row keeps none.
      std::string const& pack_text = pack_texts_.at(i);
      answer.pack_sizes.push_back(pack_text == shown_pack_sizes_.at(i) ? row.pack_size
                                                                       : program::pack_size_of(pack_text));
      answer.notes.push_back(program::one_line_note(row.note));
      answer.ordered.push_back(row.ordered_on);
    }
    answer.order_for = program::one_line_note(order_for_text_);
    return answer;
  }

 private:
  // Ticked, the row is marked ordered today, and a day it was marked before stays while it is
  // ticked; the box tells that day to a screen reader.
  void add_ordered_box(std::size_t i) {
    program::PlannedRow const& row = rows_[i];
    std::optional<supply::DateTime> const marked_before = row.ordered_on;
    auto box = std::make_unique<widgets::CheckCell>(table_, static_cast<int>(i) + 1, kOrdered,
                                                    "PlanBox_Bestellt" + std::to_string(row.n),
                                                    std::string(kOrderedName) + row.name, marked_before.has_value());
    widgets::CheckCell& shown = *box;
    auto const describe = [&shown](std::optional<supply::DateTime> const& day) {
      shown.set_description(day ? ordered_on_text(*day) : std::string());
    };
    describe(marked_before);
    box->on_toggle([this, i, marked_before, describe](bool on) {
      std::optional<supply::DateTime>& ordered = rows_[i].ordered_on;
      ordered.reset();
      if (on) ordered = marked_before.value_or(supply::to_date_time(supply::calendar_day(request_.today)));
      describe(ordered);
    });
    ordered_.push_back(std::move(box));
  }

  // The row's figures follow its next intake day as typed: a text that is no day leaves the row
  // without one, as the window's input check then says.
  void add_next_intake_field(std::size_t i) {
    program::PlannedRow const& row = rows_[i];
    std::string const shown = row.figures.next_intake ? supply::format_date(*row.figures.next_intake) : "";
    auto field = std::make_unique<widgets::TextCell>(table_, static_cast<int>(i) + 1, kNextIntake,
                                                     "PlanBox_Einnahmetag" + std::to_string(row.n),
                                                     std::string(kNextIntakeName) + row.name, shown, kDateChars);
    widgets::TextCell& cell = *field;
    show_weekday(cell, i);
    field->on_change([this, i, &cell](std::string const& text) {
      program::PlannedRow& changed = rows_[i];
      std::optional<supply::DateTime> const day = supply::parse_date(text);
      changed.figures = supply::input_figures(changed.name, changed.dose, changed.figures.stock_text, request_.today,
                                              changed.figures.begun_quarters, day);
      changed.plan = supply::row_plan(changed.figures, changed.lead);
      show_weekday(cell, i);
      show_lines();
    });
    next_intakes_.push_back(std::move(field));
  }

  // The pack size and the note of the order list, after the columns the dialog had before them.
  void add_order_fields(std::size_t i) {
    program::PlannedRow const& row = rows_[i];
    int const r = static_cast<int>(i) + 1;
    std::optional<std::int32_t> offered = row.pack_size;
    if (!offered && i < request_.offered_pack_sizes.size()) offered = request_.offered_pack_sizes[i];
    std::string const shown = offered ? std::to_string(*offered) : std::string();
    shown_pack_sizes_.push_back(shown);
    pack_texts_.push_back(shown);
    pack_sizes_.push_back(std::make_unique<widgets::NumberField>(
        table_, r, kPackSize, "PlanBox_Packung" + std::to_string(row.n), std::string(kPackHead) + ": " + row.name,
        program::kFewestPackTablets, program::kMostPackTablets, program::pack_size_of, shown));
    pack_sizes_.back()->on_change([this, i](std::string const& text) { pack_texts_.at(i) = text; });
    notes_.push_back(std::make_unique<widgets::TextCell>(table_, r, kNote, "PlanBox_Notiz" + std::to_string(row.n),
                                                         std::string(kNoteHead) + ": " + row.name, row.note,
                                                         kNoteChars));
    notes_.back()->on_change([this, i](std::string const& text) { rows_.at(i).note = text; });
  }

  // A weekly dose is taken on one weekday, which the row tells beside the day.
  void show_weekday(widgets::TextCell& cell, std::size_t i) {
    program::PlannedRow const& row = rows_[i];
    bool const weekly = row.figures.dose.cycle_days == kWeekDays && row.figures.next_intake;
    std::string_view const weekday = weekly ? weekday_text(*row.figures.next_intake) : "";
    table_.set_text(static_cast<int>(i) + 1, kWeekday, weekday);
    cell.set_description(weekday);
  }

  static constexpr int kDateChars = 10;  // "dd.mm.yyyy"
  static constexpr int kWeekDays = 7;

  [[nodiscard]] std::optional<supply::DateTime> until() const { return supply::parse_date(until_.text()); }

  [[nodiscard]] std::vector<program::PlanLine> lines() const {
    return program::plan_lines(rows_, request_.today, until().value_or(request_.today));
  }

  void show_lines() {
    std::optional<supply::DateTime> const chosen = until();
    until_note_.set_text(chosen ? std::string() : no_day(until_.text()));
    std::vector<program::PlanLine> const plan = lines();
    using Align = widgets::Grid::Align;
    for (std::size_t i = 0; i < plan.size(); ++i) {
      program::PlanLine const& line = plan[i];
      int const r = static_cast<int>(i) + 1;
      table_.set_text(r, kName, line.name);
      table_.set_text(r, kDose, line.dose);
      table_.set_text(r, kStock, line.stock, Align::Right);
      table_.set_text(r, kRunOut, line.run_out);
      table_.set_text(r, kOrderBy, line.planned ? line.order_by : "");
      bool const answered = line.planned && chosen;
      table_.set_text(r, kLastsColumn, answered ? (line.covered ? kLasts : kShort) : "");
      table_.set_text(r, kMissing, answered ? std::to_string(line.missing_tablets) : "", Align::Right);
    }
  }

  // The note sits after the row's buttons, so that showing it moves none of them.
  void show_entry_owner(bool own) {
    own_entry_ = own;
    own_entry_note_.set_text(own ? kOwnEntry : "");
    reminder_.set_description(own ? kOwnEntryDescription : "");
  }

  // The user's own entry is replaced or removed only once the user agreed.
  bool may_switch_own_entry(bool on) {
    std::string const text = own_entry_question(program::kAutostartEntryName, on);
    return dialog_.form().question_box(kOwnEntryCaption, text, {kOwnEntryYes, kOwnEntryNo}, 1) == 0;
  }

  void switch_reminder(bool on) {
    bool const over_own_entry = own_entry_;
    if (over_own_entry && !may_switch_own_entry(on)) {
      reminder_.set_checked(!on);
      return;
    }
    std::string const reason = request_.set_reminder_at_login ? request_.set_reminder_at_login(on, over_own_entry)
                                                              : std::string(kReminderUnavailable);
    if (reason.empty()) {
      show_entry_owner(false);
      return;
    }
    dialog_.form().message_box(texts::kErrorCaption, reason);
    reminder_.set_checked(!on);
  }

  void switch_calendar(bool on) {
    std::string const reason = request_.set_calendar ? request_.set_calendar(on) : std::string(kReminderUnavailable);
    if (!reason.empty()) {
      dialog_.form().message_box(texts::kErrorCaption, reason);
      calendar_.set_checked(!on);
    }
    open_calendar_.set_enabled(calendar_.checked());
  }

  void open_calendar() {
    std::string const reason = request_.open_calendar ? request_.open_calendar() : std::string(kReminderUnavailable);
    if (!reason.empty()) dialog_.form().message_box(texts::kErrorCaption, reason);
  }

  // The order list for the chosen day: the rows to order first, with their packs, then, unless
  // the user leaves them out, those that last.
  void print() {
    std::optional<supply::DateTime> const chosen = until();
    supply::DateTime const day = chosen.value_or(request_.today);
    using Cell = widgets::PrintedCell;
    // What the file holds or the user typed is shown as --liste shows it: no tab or direction mark
    // of it acts on the page.
    auto const typed = [](std::string const& text) { return Cell{program::safe_to_show(text), Cell::Kind::Name}; };
    std::vector<program::PlannedRow> rows = rows_;
    std::vector<std::optional<std::int32_t>> pack_sizes;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      pack_sizes.push_back(program::pack_size_of(pack_texts_.at(i)));
      rows[i].note = program::one_line_note(rows[i].note);
    }
    program::OrderList const list = program::order_list(rows, pack_sizes, request_.today, day);
    std::string const today = supply::format_date(request_.today);
    widgets::PrintedPage page;
    page.job_name = order_title(today);
    page.title = order_title(today);
    page.file_name = program::order_list_file_name(request_.today);
    if (std::string const name = program::one_line_note(order_for_text_); !name.empty()) {
      page.above.push_back({{{"für: "}, typed(name)}});
    }
    using namespace program::texts;
    page.columns = {{std::string(kMedicationHead)},   {std::string(kDoseHead)},
                    {std::string(kNoteHead)},         {std::string(kPrintedPackHead), true},
                    {std::string(kAmountHead), true}, {std::string(kOrderedHead)}};
    for (program::OrderLine const& line : list.due) {
      page.rows.push_back(
          {typed(line.name), {line.dose}, typed(line.note), {line.pack_size}, {line.amount}, {line.ordered}});
    }
    if (all_rows_.checked() && !list.lasting.empty()) {
      page.below.push_back({{{"reicht bis " + supply::format_date(day)}}, true});
      for (program::LastingLine const& line : list.lasting) {
        page.below.push_back({{typed(line.name), {", " + line.dose + ": " + line.run_out}}});
      }
    }
    if (!chosen) page.below.push_back({{{std::string(kNoDayChosen)}}});
    std::string const failure = widgets::print_page(dialog_, page);
    if (!failure.empty()) dialog_.form().message_box(texts::kErrorCaption, std::string(kPrintFailed) + failure);
  }

  PlanRequest const& request_;
  std::vector<program::PlannedRow> rows_;  // with the lead times and notes as edited
  widgets::Dialog dialog_;
  widgets::ScrolledParts table_area_;  // the table scrolls where the dialog would not fit the screen
  widgets::Grid table_;
  std::vector<std::unique_ptr<widgets::NumberField>> leads_;
  std::vector<std::unique_ptr<widgets::TextCell>> next_intakes_;
  std::vector<std::unique_ptr<widgets::CheckCell>> ordered_;
  widgets::DateField until_;
  widgets::TextLine until_note_;
  widgets::PartRow actions_;
  widgets::CheckBox reminder_;
  widgets::PushButton print_;
  widgets::CheckBox calendar_;
  widgets::PushButton open_calendar_;
  widgets::TextLine own_entry_note_;
  std::vector<std::unique_ptr<widgets::NumberField>> pack_sizes_;
  std::vector<std::string> shown_pack_sizes_;  // what each pack size field opened with
  std::vector<std::string> pack_texts_;        // and what it holds
  std::vector<std::unique_ptr<widgets::TextCell>> notes_;
  widgets::PartRow order_row_;  // below the dialog's other parts, so that none of them moves
  widgets::TextField order_for_;
  widgets::CheckBox all_rows_;
  std::string order_for_text_ = request_.order_for;
  bool own_entry_ = false;  // the autostart entry is the user's own
};

}  // namespace

PlanAnswer show_plan(widgets::Form& form, PlanRequest const& request) { return PlanBox(form, request).run(); }

}  // namespace ui
