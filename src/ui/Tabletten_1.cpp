#include "ui/Tabletten_1.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "program/Autostart.h"
#include "program/LoadFailure.h"
#include "program/OpenedSupply.h"
#include "program/OrderCalendar.h"
#include "program/OrderList.h"
#include "program/Plan.h"
#include "program/SaveRecord.h"
#include "program/StockCheck.h"
#include "program/TableTexts.h"
#include "program/UseEstimates.h"
#include "program/Version.h"
#include "supply/DoseText.h"
#include "supply/Evaluation.h"
#include "supply/InputCheck.h"
#include "supply/Lamp.h"
#include "supply/NewPack.h"
#include "supply/Planning.h"
#include "supply/RowFigures.h"
#include "supply/StockSum.h"
#include "supply/SupplyFileName.h"
#include "ui/HistoryBox.h"
#include "ui/Icon.h"
#include "ui/Lamps.h"
#include "ui/PackBox.h"
#include "ui/PlanBox.h"
#include "ui/Question.h"
#include "ui/WindowLayout.h"
#include "ui/WindowTexts.h"
#include "widgets/Application.h"
#include "widgets/Color.h"

namespace ui {
namespace {

using supply::Lamp;
using widgets::Alignment;
using widgets::clDefault;
using widgets::clGreen;
using widgets::clLime;
using widgets::clYellow;
using widgets::Sizing;
using Field = program::RowField;
using namespace texts;
namespace place = layout;

// A row's days and date until a reading gives figures for it.
using supply::kNoFigure;

std::string numbered(std::string_view family, int n) { return std::string(family) + std::to_string(n); }

// The entries keep the order of kDoses, because rows are selected by index later. They are views
// into that table, not copies.
std::vector<std::string_view> dose_entries() {
  std::vector<std::string_view> entries;
  entries.reserve(supply::kDoses.size());
  for (supply::Dose const& dose : supply::kDoses) entries.push_back(dose.text);
  return entries;
}

// Asks whether the reminder should run at login, unless the user's own entry says so already.
void offer_reminder_at_login(widgets::Form& form) {
  if (program::reminder_at_login_chosen()) return;
  std::string const error = ask(form, kReminderCaption, kReminderText, kReminderQuestion) == ReminderAnswer::Yes
                                ? program::set_reminder_at_login(true)
                                : program::decline_reminder_at_login();
  if (!error.empty()) form.message_box(kErrorCaption, std::string(kReminderFailure) + error);
}

// The labels' texts are their names; the row they belong to is told by their descriptions. The
// date tells its plan beside itself (run-out and order-by date), and days and a date that are
// estimated tell from what, there and as a tooltip.
void show_figure_notes(MedicationRow& row, int n, supply::RowFigures const& figures, supply::RowPlan const& plan) {
  std::string const estimate =
      figures.has_days && figures.estimate ? supply::estimate_description(*figures.estimate) : "";
  std::string date_note = program::run_out_description(figures, plan);
  if (!estimate.empty()) date_note += (date_note.empty() ? "" : "; ") + estimate;
  auto const after = [](std::string const& note) { return note.empty() ? note : "; " + note; };
  row.Label_Tage.set_accessible_description(row_figure_description(program::texts::kDaysHead, n) + after(estimate));
  row.Label_Datum.set_accessible_description(row_figure_description(program::texts::kDateHead, n) + after(date_note));
  row.Label_Tage.set_tooltip(estimate);
  row.Label_Datum.set_tooltip(date_note);
}

}  // namespace

MedicationRow::MedicationRow(widgets::Container& form, int n, layout::RowPlaces const& at)
    : Edit_M(form, numbered("Edit_M", n), in_column(place::kNameColumn, at.name), place::kText),
      ListBox_M(form, numbered("ListBox_M", n), in_column(place::kDoseColumn, at.dose), place::kText,
                place::kDoseEntryHeight, dose_entries()),
      Edit_Vorrat(form, numbered("Edit_Vorrat", n), in_column(place::kStockColumn, at.stock), place::kText,
                  widgets::Edit::TextAlignment::Center),
      Label_Tage(form, numbered("Label_Tage", n),
                 {at.days_left, at.days, place::kDaysColumn.width, place::kDaysColumn.height}, place::kText, kNoFigure,
                 Sizing::Fixed, Alignment::Right),
      Label_Datum(form, numbered("Label_Datum", n), in_column(place::kDateColumn, at.date), place::kText, kNoFigure,
                  Sizing::Fixed, Alignment::Right),
      Shape(form, numbered("Shape", n), in_column(place::kLampColumn, at.lamp), clDefault) {
  Edit_M.set_read_only(true);
  Edit_Vorrat.set_read_only(true);
  Edit_M.set_accessible_name(row_field_name(program::texts::kMedicationHead, n));
  ListBox_M.set_accessible_name(row_field_name(program::texts::kDoseHead, n));
  Edit_Vorrat.set_accessible_name(row_field_name(program::texts::kStockHead, n));
  Edit_Vorrat.set_tooltip(kStockTip);
  // The labels' texts are their names; the row they belong to is told by their descriptions.
  show_figure_notes(*this, n, supply::RowFigures{}, supply::RowPlan{});
}

TForm_Tabletten::TForm_Tabletten(Environment environment)
    : Form("Form_Tabletten", kTitle, place::kForm, environment.scale),
      Label1(Form, "Label1", place::kLabel1, place::kText, kTodayLabel),
      Label_Datum(Form, "Label_Datum", place::kLabel_Datum, place::kText, kTodayUnread),
      Label2(Form, "Label2", place::kLabel2, place::kHeading, program::texts::kMedicationHead),
      Label3(Form, "Label3", place::kLabel3, place::kHeading, program::texts::kDoseHead),
      Label4(Form, "Label4", place::kLabel4, place::kHeading, program::texts::kStockHead),
      Label5(Form, "Label5", place::kLabel5, place::kHeading, program::texts::kDaysHead),
      Label_Mitteilung(Form, "Label_Mitteilung", place::kLabel_Mitteilung, place::kText, kViewingHint),
      Button_Ende(Form, "Button_Ende", place::kButton_Ende, place::kText, kOk),
      Label6(Form, "Label6", place::kLabel6, place::kText, kSavedDateLabel),
      Label_Altdatum(Form, "Label_Altdatum", place::kLabel_Altdatum, place::kText, kNoSavedDate),
      Label_Vergangen(Form, "Label_Vergangen", place::kLabel_Vergangen, place::kText, kDaysPassedLabel),
      Label_Tage(Form, "Label_Tage", place::kLabel_Tage, place::kText, "0"),
      Label7(Form, "Label7", place::kLabel7, place::kHeading, program::texts::kDateHead),
      Panel_HochRunter(Form, "Panel_HochRunter", place::kPanel_HochRunter),
      Button_hoch(Panel_HochRunter, "Button_hoch", place::kButton_hoch, place::kArrow, "\u2B06\uFE0F"),
      Button_runter(Form, "Button_runter", place::kButton_runter, place::kArrow, "\u2B07\uFE0F",
                    widgets::Button::Stacking::Above),
      Panel_Speichern(Form, "Panel_Speichern", place::kPanel_Speichern),
      Button_Bearbeiten(Panel_Speichern, "Button_Bearbeiten", place::kButton_Bearbeiten, place::kText, kEdit),
      Shape11(Form, "Shape11", place::kShape11, clGreen),
      Label_Speichermitteilung(Form, "Label_Speichermitteilung", place::kLabel_Speichermitteilung, place::kText,
                               supply::save_advice(0)),
      Button_Planen(Form, "Button_Planen", place::kButton_Planen, place::kText, kPlan),
      Button_Verlauf(Form, "Button_Verlauf", place::kButton_Verlauf, place::kText, kHistory),
      environment_(std::move(environment)),
      session_(environment_.clock, environment_.program_directory) {
  // A self-sizing text may come out wider than its table width with the fonts at hand; the text
  // after it moves right by as much, so the gap the tables leave stays. The advice keeps one
  // place after the longer mode hint, so it stays put when the mode changes.
  Label_Datum.shift_right(Label1.overrun(Label1.caption()));
  Label_Altdatum.shift_right(Label6.overrun(Label6.caption()));
  Label_Tage.shift_right(Label_Vergangen.overrun(Label_Vergangen.caption()));
  Label_Speichermitteilung.shift_right(
      std::max(Label_Mitteilung.overrun(kViewingHint), Label_Mitteilung.overrun(kEditingHint)));
  show_save_lamp(Shape11, Lamp::Green);
  Shape11.set_tooltip(supply::kSaveAdviceTip);
  Label_Speichermitteilung.set_tooltip(supply::kSaveAdviceTip);
  Button_hoch.set_accessible_name(kUpName);
  Button_hoch.set_accessible_description(kUpDescription);
  Button_runter.set_accessible_name(kDownName);
  Button_runter.set_accessible_description(kDownDescription);
  for (int n = 1; n <= kRows; ++n) {
    rows_.push_back(std::make_unique<MedicationRow>(Form, n, place::row_places(n)));
    // A row has no name until a reading or the user gives it one: its lamp tells that it is empty.
    show_row_lamp(row(n).Shape, n, Lamp::Off, supply::row_lamp_description(supply::RowFigures{}));
    row(n).Edit_M.on_enter([this, n] { Edit_MEnter(n); });
    row(n).Edit_Vorrat.on_enter([this, n] { Edit_VorratEnter(n); });
    row(n).Edit_Vorrat.on_exit([this, n] { Edit_VorratExit(n); });
    // A pack belongs to a medication: a row without a name has none to add to.
    row(n).Edit_Vorrat.set_menu_item(
        kPackItem, [this, n] { return !row(n).Edit_M.text().empty(); }, [this, n] { Edit_VorratPackungClick(n); });
    // Alt+arrows in a row's fields do what the arrow buttons do, for a keyboard alone.
    for (widgets::Edit* field : {&row(n).Edit_M, &row(n).Edit_Vorrat}) {
      field->on_alt_arrow([this](int step) { step < 0 ? Button_hochClick() : Button_runterClick(); });
      field->on_change([this, n] { follow_input(n); });
      // Typing is input, as choosing a dose is: it enters the edit mode instead of going to waste.
      field->on_change_attempt([this] {
        if (!edit_mode_) Button_Bearbeiten.click();
      });
    }
    row(n).ListBox_M.on_selection_change([this, n] { ListBox_MSelectionChange(n); });
  }

  std::vector<widgets::Control const*> tab_order;
  auto const add_row_stops = [&](int n) {
    tab_order.insert(tab_order.end(), {&row(n).Edit_M, &row(n).ListBox_M, &row(n).Edit_Vorrat});
  };
  for (int n = 1; n <= place::kRowsBeforeOk; ++n) add_row_stops(n);
  tab_order.push_back(&Button_Ende);
  for (int n = place::kRowsBeforeOk + 1; n <= kRows; ++n) add_row_stops(n);
  tab_order.insert(tab_order.end(),
                   {&Panel_HochRunter, &Button_runter, &Panel_Speichern, &Button_Planen, &Button_Verlauf});
  Form.set_tab_order(tab_order);

  Form.set_description(window_description(program::kComment, program::kProductVersion));
  Form.set_icon(application_icon());

  Form.on_activate([this] { FormActivate(); });
  Form.on_paint([this] { FormPaint(); });
  // Closing the window is ending the program, as OK is.
  Form.on_close([this] { Button_EndeClick(); });
  Button_Ende.on_click([this] { Button_EndeClick(); });
  Button_Bearbeiten.on_click([this] { Button_BearbeitenClick(); });
  Button_hoch.on_click([this] { Button_hochClick(); });
  Button_runter.on_click([this] { Button_runterClick(); });
  Button_Planen.set_accessible_name(kPlanName);
  Button_Planen.set_tooltip(kPlanTip);
  Button_Planen.on_click([this] { Button_PlanenClick(); });
  Button_Verlauf.set_accessible_name(kHistoryName);
  Button_Verlauf.set_tooltip(kHistoryTip);
  Button_Verlauf.on_click([this] { Button_VerlaufClick(); });
  // Until a reading succeeds, anything typed into the empty rows is unsaved.
  remember_shown_inputs();
}

void TForm_Tabletten::FormActivate() {
  // Unsaved input outlives a switch to another window and back.
  if (edit_mode_) return;

  opened_ = true;
  edit_mode_ = false;
  program::SupplySession::Opening const opening = session_.open();
  Label_Datum.set_caption(session_.today_text());
  switch (opening.found) {
    case program::FileKind::Read:
      fill_rows_from_saved_values();
      Label_Altdatum.set_caption(session_.values().LetztesDatum());
      Auswertung(session_.shown().evaluation);
      VorratAnpassen(session_.shown().rows);
      remember_shown_inputs();
      estimate_when_painted();
      Button_Bearbeiten.set_focus();
      for (std::string const& warning : opening.warnings) Form.message_box(kErrorCaption, warning);
      break;
    case program::FileKind::Missing:
      Form.message_box(kErrorCaption, opening.failure);
      show_no_supply_file();
      remember_shown_inputs();
      break;
    case program::FileKind::Unreadable: Form.message_box(kErrorCaption, opening.failure); break;
  }
}

void TForm_Tabletten::fill_rows_from_saved_values() {
  // The figures follow once the rows are filled; VorratAnpassen gives them.
  writing_rows_ = true;
  for (int n = 1; n <= kRows; ++n) {
    MedicationRow& shown = row(n);
    shown.Edit_M.set_text(session_.values().at(n, Field::Medikament));
    std::string const& dose = session_.values().at(n, Field::Einnahme);
    shown.ListBox_M.select(dose.empty() ? 0 : supply::DoseIndex(dose));
    shown.Edit_Vorrat.set_text(session_.values().at(n, Field::Vorrat));
    state(n).lead = supply::kDefaultLeadDays;
    // The opening carries the next intake day forward and reads the order mark; VorratAnpassen
    // gives both.
    state(n).next_intake = std::nullopt;
    state(n).ordered_on = std::nullopt;
    state(n).pack_size = program::pack_size_of(session_.values().at(n, Field::Packung));
    state(n).note = session_.values().at(n, Field::Notiz);
    // Figures belong only to the rows the file names; VorratAnpassen gives those.
    shown.Label_Tage.set_caption(kNoFigure);
    shown.Label_Datum.set_caption(kNoFigure);
  }
  // Only a named row has a lead time of its own.
  for (program::OpenedSupply::Row const& opened : session_.shown().rows) state(opened.n).lead = opened.lead_days;
  writing_rows_ = false;
}

void TForm_Tabletten::show_no_supply_file() {
  // FormActivate gets here only in viewing mode, so this click unlocks the fields instead of
  // saving. The lines after it replace the usual editing hint and panel colour with those for a
  // missing file.
  Button_Bearbeiten.click();
  Label_Mitteilung.set_caption(kNoDataHint);
  Label_Speichermitteilung.set_visible(false);
  Label_Mitteilung.set_font_color(clGreen);
  edit_mode_ = true;
  Panel_Speichern.set_color(clLime);
  Button_Bearbeiten.set_caption(kSave);
}

void TForm_Tabletten::FormPaint() {
  row(1).Edit_M.clear_selection();
  row(1).Edit_M.set_color(clDefault);
  row(1).Edit_Vorrat.set_color(clDefault);
  painted_ = true;
  if (std::exchange(estimates_due_, false)) estimating_.run_once([this] { show_estimates(); });
}

void TForm_Tabletten::estimate_when_painted() {
  if (!program::has_as_needed_row(session_.shown())) return;
  if (painted_) {
    estimating_.run_once([this] { show_estimates(); });
  } else {
    estimates_due_ = true;
  }
}

// An estimate belongs to the row that was opened with its medication, wherever it moved since;
// a row whose input changed meanwhile keeps showing what its input has.
void TForm_Tabletten::show_estimates() {
  if (!session_.estimate_as_needed()) return;
  for (program::OpenedSupply::Row const& estimated : session_.shown().rows) {
    if (!estimated.figures.estimate) continue;
    for (int n = 1; n <= kRows; ++n) {
      RowFiguresShown& figures = state(n).figures;
      if (figures.basis.name != estimated.name || figures.basis_figures.dose.kind != supply::DoseKind::AsNeeded) {
        continue;
      }
      figures.basis_figures = estimated.figures;
      follow_input(n);
      break;
    }
  }
}

// Both the OK button and closing the window end here. When may_end says no, because the user goes
// on editing or a save did not succeed, the window stays open.
void TForm_Tabletten::Button_EndeClick() {
  if (!may_end()) return;
  opened_ = false;
  widgets::quit_application();
}

void TForm_Tabletten::set_fields_read_only(bool read_only) {
  for (int n = 1; n <= kRows; ++n) {
    row(n).Edit_M.set_read_only(read_only);
    row(n).Edit_Vorrat.set_read_only(read_only);
  }
}

// One button has two jobs, chosen by edit_mode_: it saves while editing and unlocks the fields
// otherwise. Code that clicks it just to start editing must therefore test edit_mode_ first.
void TForm_Tabletten::Button_BearbeitenClick() {
  if (edit_mode_) {
    save();
    return;
  }
  set_fields_read_only(false);
  Button_Bearbeiten.set_caption(kSave);
  Panel_Speichern.set_color(clGreen);
  Label_Mitteilung.set_caption(kEditingHint);
  Label_Mitteilung.set_font_color(clGreen);
  edit_mode_ = true;
}

bool TForm_Tabletten::save() {
  // Speichern leaves no field, so a sum typed into the focused one is taken in here.
  for (int n = 1; n <= kRows; ++n) settle_typed_sum(n);
  if (!Fehlerkontrolle()) return false;

  // The file is written before anything changes, so a failed write leaves the input to retry.
  std::vector<program::RowEntry> rows;
  rows.reserve(kRows);
  for (int n = 1; n <= kRows; ++n) {
    RowInputs entered = read_inputs(n);
    // The begun tablet belongs to the row, whatever was typed or added to its stock. The check
    // passed, so a named row has its lead time; a row without a name is not written.
    rows.push_back({std::move(entered.name), std::move(entered.dose), std::move(entered.stock),
                    entered.lead.value_or(supply::kDefaultLeadDays), begun_of_row(n), entered.next_intake,
                    entered.ordered_on});
    rows.back().pack_size = state(n).pack_size;
    rows.back().note = state(n).note;
  }
  program::WriteOutcome const outcome = session_.save(
      rows, [this](std::vector<program::LargeChange> const& changes) { return confirm_large_changes(changes); },
      [this](program::FileChange change) { return ask_about_change(change, kChangeChoicesExplained); });
  switch (outcome.end) {
    case program::WriteEnd::Written: break;
    case program::WriteEnd::Failed: Form.message_box(kErrorCaption, outcome.error); return false;
    case program::WriteEnd::Reread:
      leave_edit_mode();
      FormActivate();
      return false;
    case program::WriteEnd::Cancelled:
      if (outcome.large_change_row != 0) point_at(outcome.large_change_row, supply::RowPart::Stock);
      return false;
  }
  // A row without a name is not in the file, and neither are its lead time, next intake day and
  // order mark.
  for (int n = 1; n <= kRows; ++n) {
    if (row(n).Edit_M.text().empty()) {
      state(n).lead = supply::kDefaultLeadDays;
      state(n).next_intake = std::nullopt;
      state(n).ordered_on = std::nullopt;
      state(n).pack_size = std::nullopt;
      state(n).note.clear();
    }
  }
  leave_edit_mode();
  tell_notes(outcome);
  program::OpenedSupply const& saved = session_.shown();
  Auswertung(saved.evaluation);
  VorratAnpassen(saved.rows);
  Label_Altdatum.set_caption(saved.today_text);
  remember_shown_inputs();
  estimate_when_painted();
  if (outcome.made_first_file) offer_reminder_at_login(Form);
  return true;
}

bool TForm_Tabletten::confirm_large_changes(std::vector<program::LargeChange> const& changes) {
  std::string text = std::string(kLargeChangeText) + "\n";
  for (program::LargeChange const& change : changes) text += "\n" + change.words;
  text += "\n\n" + std::string(kLargeChangeChoicesExplained);
  return ask(Form, kLargeChangeCaption, text, kLargeChangeQuestion) == LargeChangeAnswer::SaveAsEntered;
}

void TForm_Tabletten::tell_notes(program::WriteOutcome const& outcome) {
  for (std::string const& note : outcome.notes) Form.message_box(kErrorCaption, note);
}

void TForm_Tabletten::leave_edit_mode() {
  set_fields_read_only(true);
  Button_Bearbeiten.set_caption(kEdit);
  Panel_Speichern.set_color(clDefault);
  Label_Mitteilung.set_caption(kViewingHint);
  Label_Mitteilung.set_font_color(clDefault);
  edit_mode_ = false;
}

TForm_Tabletten::RowInputs TForm_Tabletten::shown_inputs(int n) {
  RowInputs shown = read_inputs(n);
  // A list without a selection and one showing "wählen" both say that no dose is chosen;
  // moving rows turns the one into the other.
  if (shown.dose.empty()) shown.dose = supply::kNoDose;
  return shown;
}

void TForm_Tabletten::remember_shown_inputs() {
  for (int n = 1; n <= kRows; ++n) state(n).as_read_or_saved = shown_inputs(n);
}

bool TForm_Tabletten::has_unsaved_input() {
  for (int n = 1; n <= kRows; ++n) {
    if (shown_inputs(n) != state(n).as_read_or_saved) return true;
    if (state(n).pack_size != program::pack_size_of(session_.values().at(n, Field::Packung))) return true;
    if (state(n).note != session_.values().at(n, Field::Notiz)) return true;
  }
  return session_.order_for() != session_.values()[storage::kOrderForKey];
}

bool TForm_Tabletten::may_end() {
  if (!has_unsaved_input()) return true;
  switch (ask(Form, kUnsavedCaption, kUnsavedText, kUnsavedQuestion)) {
    // A save that is refused or fails gives false, so the program does not end with the input
    // lost.
    case UnsavedAnswer::Save: return save();
    case UnsavedAnswer::Discard: return true;
    case UnsavedAnswer::KeepEditing: return false;
  }
  return false;
}

void TForm_Tabletten::Button_VerlaufClick() {
  HistoryRequest const request{[this] { return session_.history(); },
                               [this](bool undo, std::size_t named) { take_back(undo, named); }};
  show_history(Form, request);
}

void TForm_Tabletten::take_back(bool undo, std::size_t named) {
  // The target is fixed before any question: input saved on the way would be the newest save,
  // and so the one taken back, though the dialog named another.
  std::optional<program::TakeBackTarget> const target = session_.take_back_target(undo, named);
  if (!target) {
    Form.message_box(kErrorCaption, kTakeBackGone);
    return;
  }
  std::string const what = taken_back(undo, target->record.when);
  if (has_unsaved_input()) {
    if (ask(Form, kUnsavedCaption, take_back_input_text(what), kTakeBackInputQuestion) ==
        TakeBackInputAnswer::KeepInput) {
      return;
    }
    // The fields show the file again, whatever becomes of the take-back.
    leave_edit_mode();
    FormActivate();
  }
  if (edit_mode_) leave_edit_mode();

  program::WriteOutcome const outcome = session_.take_back(*target, [this, &what](program::FileChange change) {
    return ask_about_change(change, take_back_change_choices(what));
  });
  switch (outcome.end) {
    case program::WriteEnd::Written: break;
    case program::WriteEnd::Failed: Form.message_box(kErrorCaption, outcome.error); return;
    case program::WriteEnd::Reread: FormActivate(); return;
    case program::WriteEnd::Cancelled: return;
  }
  tell_notes(outcome);
  FormActivate();
}

program::ChangeChoice TForm_Tabletten::ask_about_change(program::FileChange change, std::string_view choices) {
  std::string_view what;
  switch (change) {
    case program::FileChange::Modified: what = kFileModified; break;
    case program::FileChange::Created: what = kFileCreated; break;
    case program::FileChange::Removed: what = kFileRemoved; break;
    case program::FileChange::NowReadable: what = kFileNowReadable; break;
  }
  std::string const text = session_.display_path() + "\n" + std::string(what) + "\n\n" + std::string(choices);
  switch (ask(Form, change_caption(), text, kChangeQuestion)) {
    case ChangeAnswer::Overwrite: return program::ChangeChoice::Overwrite;
    case ChangeAnswer::Reread: return program::ChangeChoice::Reread;
    case ChangeAnswer::Cancel: return program::ChangeChoice::Cancel;
  }
  return program::ChangeChoice::Cancel;
}

void TForm_Tabletten::ListBox_MSelectionChange(int n) {
  std::string const chosen = row(n).ListBox_M.selected_text();
  // A dose on intake days is taken first today, unless the planning dialog says another day.
  if (!writing_rows_ && opened_ && supply::dose_of(chosen).kind == supply::DoseKind::Interval &&
      !state(n).next_intake) {
    state(n).next_intake = supply::to_date_time(supply::calendar_day(session_.today()));
  }
  follow_input(n);
  if (chosen == session_.values().at(n, Field::Einnahme) || chosen == supply::kNoDose || edit_mode_) return;
  Button_Bearbeiten.click();
}

void TForm_Tabletten::Auswertung(supply::Evaluation const& evaluation) {
  days_passed_ = evaluation.days_passed;
  Label_Tage.set_caption(std::to_string(days_passed_));
  show_save_lamp(Shape11, evaluation.lamp);
  Label_Speichermitteilung.set_caption(evaluation.advice);
}

// The rows with a medication, as an opening or a save carried them forward; the others show no lamp.
void TForm_Tabletten::VorratAnpassen(std::vector<program::OpenedSupply::Row> const& carried_rows) {
  auto next = carried_rows.begin();
  for (int n = 1; n <= kRows; ++n) {
    if (next != carried_rows.end() && next->n == n) {
      state(n).ordered_on = next->ordered_on;
      show_row_figures(n, next->figures, next->plan);
      ++next;
    } else {
      show_row_figures(n, supply::RowFigures{}, supply::RowPlan{});
    }
  }
}

void TForm_Tabletten::show_row_figures(int n, supply::RowFigures const& figures, supply::RowPlan const& plan) {
  if (figures.has_medication) {
    writing_rows_ = true;
    row(n).Edit_Vorrat.set_text(figures.stock_text);
    writing_rows_ = false;
    state(n).next_intake = figures.next_intake;
  }
  RowFiguresShown& shown = state(n).figures;
  shown.basis = read_inputs(n);
  shown.basis_figures = figures;
  shown.basis_plan = plan;
  show_figures(n, figures, false);
}

// Figures of an opening or a save leave a row without a medication as it showed; figures of
// input say that such a row has none.
void TForm_Tabletten::show_figures(int n, supply::RowFigures const& figures, bool of_input) {
  MedicationRow& shown = row(n);
  if (figures.has_medication || of_input) {
    shown.Label_Tage.set_caption(figures.has_medication ? figures.days_text : kNoFigure);
    shown.Label_Datum.set_caption(figures.has_medication ? figures.date_text : kNoFigure);
  }
  state(n).figures.shown = figures;
  show_row_lamp(shown.Shape, n, figures.lamp, supply::row_lamp_description(figures));
  show_figure_notes(shown, n, figures, supply::row_plan(figures, state(n).lead));
}

void TForm_Tabletten::follow_input(int n) {
  if (writing_rows_ || !opened_) return;
  RowInputs const input = read_inputs(n);
  show_figures(n, figures_of_input(n, input), input != state(n).figures.basis);
}

supply::RowFigures TForm_Tabletten::figures_of_input(int n, RowInputs const& input) const {
  RowFiguresShown const& figures = state(n).figures;
  if (input == figures.basis) return figures.basis_figures;
  return supply::input_figures(input.name, input.dose, input.stock, session_.today(), begun_of_row(n),
                               input.next_intake);
}

bool TForm_Tabletten::Fehlerkontrolle() {
  std::vector<RowInputs> entered;
  entered.reserve(kRows);
  for (int n = 1; n <= kRows; ++n) entered.push_back(read_inputs(n));
  std::vector<supply::RowInput> inputs;
  inputs.reserve(entered.size());
  for (RowInputs const& texts : entered) {
    inputs.push_back({texts.name, texts.dose, texts.stock, texts.lead, texts.next_intake});
  }
  supply::InputCheck const result = supply::check_input(inputs);
  if (!result.passed) {
    Form.message_box(kErrorCaption, result.report);
    if (result.first_problem) point_at(static_cast<int>(result.first_problem->row), result.first_problem->part);
  }
  return result.passed;
}

void TForm_Tabletten::point_at(int n, supply::RowPart part) {
  MedicationRow& shown = row(n);
  switch (part) {
    case supply::RowPart::Name:
      shown.Edit_M.set_focus();
      shown.Edit_M.select_all();
      break;
    case supply::RowPart::Dose: shown.ListBox_M.set_focus(); break;
    case supply::RowPart::Stock:
      shown.Edit_Vorrat.set_focus();
      shown.Edit_Vorrat.select_all();
      break;
    // A lead time is entered in the planning dialog, which its button opens.
    case supply::RowPart::LeadTime:
    case supply::RowPart::NextIntake: Button_Planen.set_focus(); break;
  }
}

void TForm_Tabletten::Edit_MEnter(int n) { MarkRow(n); }

void TForm_Tabletten::Edit_VorratEnter(int n) { MarkRow(n); }

// In viewing mode a field holds what the reading put there, which is no input to take in.
void TForm_Tabletten::Edit_VorratExit(int n) {
  // Leaving the field turns a typed "12+50" into "62"; save does the same for a field that still
  // has the focus.
  if (edit_mode_) settle_typed_sum(n);
}

void TForm_Tabletten::settle_typed_sum(int n) {
  widgets::Edit& stock = row(n).Edit_Vorrat;
  // What the file holds is never worked out: "12+50" there is a text, not a sum.
  std::string const typed = stock.text();
  if (typed == state(n).figures.basis.stock) return;
  std::string const settled = supply::settled_stock_text(typed);
  if (settled != typed) session_.add_typed_sum(row(n).Edit_M.text(), typed);
  stock.set_text(settled);
}

// The amount is added to what the field shows, typed or not; like any input, it is saved only
// by Speichern.
void TForm_Tabletten::Edit_VorratPackungClick(int n) {
  std::string const name = row(n).Edit_M.text();
  std::string const stock = row(n).Edit_Vorrat.text();
  std::optional<int> const amount = ask_pack_amount(Form, name, stock, session_.offered_pack_amount(name));
  if (!amount) return;
  session_.add_pack(name, stock, *amount);
  row(n).Edit_Vorrat.set_text(supply::stock_with_pack(stock, *amount));
  if (!edit_mode_) Button_Bearbeiten.click();
}

void TForm_Tabletten::MarkRow(int n) {
  // Stays set when the focus leaves the row, so the arrow buttons know which row to move after
  // being clicked.
  current_row_ = n;
  Panel_HochRunter.set_color(clYellow);
  for (int k = 1; k <= kRows; ++k) {
    widgets::Color const color = k == n ? clYellow : clDefault;
    row(k).Edit_M.set_color(color);
    row(k).Edit_Vorrat.set_color(color);
    // Tells a screen reader what the yellow colour shows; the empty text takes the mark off the
    // other rows.
    std::string_view const mark = k == n ? kMarkedRow : "";
    row(k).Edit_M.set_accessible_description(mark);
    row(k).Edit_Vorrat.set_accessible_description(mark);
  }
}

// The dialog plans with what the rows show, unsaved input included; a lead time changed there
// is input like any other, saved by Speichern.
void TForm_Tabletten::Button_PlanenClick() {
  PlanRequest request;
  request.today = session_.today();
  request.saved_date = Label_Altdatum.caption();
  for (int n = 1; n <= kRows; ++n) {
    RowInputs const input = read_inputs(n);
    if (input.name.empty()) continue;
    RowFiguresShown const& figures = state(n).figures;
    std::string dose(supply::dose_of(input.dose).text);
    if (input == figures.basis) {
      request.rows.push_back({n, input.name, std::move(dose), figures.basis_figures, input.lead, figures.basis_plan});
    } else {
      request.rows.push_back(
          program::planned_row(n, input.name, std::move(dose), figures_of_input(n, input), input.lead));
    }
    request.rows.back().ordered_on = input.ordered_on;
  }
  request.reminder_at_login = program::reminder_at_login();
  request.reminder_entry_own = program::user_entry_owner() == program::EntryOwner::User;
  request.set_reminder_at_login = [](bool on, bool over_own_entry) {
    return program::set_reminder_at_login(on, over_own_entry);
  };
  request.calendar_on = program::order_calendar_on(session_.path());
  // The calendar file shows what is saved, which every later save writes anew.
  request.set_calendar = [this](bool on) {
    return program::switch_order_calendar(session_.path(), on, session_.shown());
  };
  request.open_calendar = [this] { return program::open_order_calendar(session_.path()); };
  // The order list's figures: each row's own pack size, else the last pack added offered, and
  // its note.
  for (program::PlannedRow& planned : request.rows) {
    planned.pack_size = state(planned.n).pack_size;
    planned.note = state(planned.n).note;
    request.offered_pack_sizes.push_back(session_.offered_pack_amount(planned.name));
  }
  request.order_for = session_.order_for();
  PlanAnswer const answer = show_plan(Form, request);
  bool changed = false;
  for (std::size_t i = 0; i < answer.pack_sizes.size() && i < request.rows.size(); ++i) {
    RowState& row_state = state(request.rows[i].n);
    if (row_state.pack_size == answer.pack_sizes[i] && row_state.note == answer.notes.at(i)) continue;
    row_state.pack_size = answer.pack_sizes[i];
    row_state.note = answer.notes.at(i);
    changed = true;
  }
  if (answer.order_for != session_.order_for()) {
    session_.set_order_for(answer.order_for);
    changed = true;
  }
  for (std::size_t i = 0; i < answer.leads.size() && i < request.rows.size(); ++i) {
    std::optional<std::int32_t>& lead = state(request.rows[i].n).lead;
    if (lead == answer.leads[i]) continue;
    lead = answer.leads[i];
    changed = true;
  }
  for (std::size_t i = 0; i < answer.next_intakes.size() && i < request.rows.size(); ++i) {
    int const n = request.rows[i].n;
    if (state(n).next_intake == answer.next_intakes[i]) continue;
    state(n).next_intake = answer.next_intakes[i];
    follow_input(n);
    changed = true;
  }
  for (std::size_t i = 0; i < answer.ordered.size() && i < request.rows.size(); ++i) {
    int const n = request.rows[i].n;
    if (state(n).ordered_on == answer.ordered[i]) continue;
    state(n).ordered_on = answer.ordered[i];
    changed = true;
  }
  if (changed && !edit_mode_) Button_Bearbeiten.click();
}

void TForm_Tabletten::Button_hochClick() { move_marked_row(-1); }

void TForm_Tabletten::Button_runterClick() { move_marked_row(+1); }

void TForm_Tabletten::move_marked_row(int step) {
  // Editing starts before the swap, even if no move follows. While it is on, the doses selected by
  // write_row cannot trigger a click of their own in ListBox_MSelectionChange.
  if (!edit_mode_) Button_Bearbeiten.click();
  int const from = current_row_;
  int const to = from + step;
  // Both ends are tested: `from` may name no row, and the first row cannot go up nor the last one
  // down. The row at `to` may be empty; it simply changes places.
  if (from < 1 || from > kRows || to < 1 || to > kRows) return;
  if (row(from).Edit_M.text().empty()) return;
  SwapRows(from, to);
  // Entering the field marks the row at its new place through MarkRow, so pressing the arrow again
  // moves the same medication on.
  row(to).Edit_M.set_focus();
  row(to).Edit_M.clear_selection();
}

std::int32_t TForm_Tabletten::begun_of_row(int n) const { return state(n).figures.basis_figures.begun_quarters; }

TForm_Tabletten::RowInputs TForm_Tabletten::read_inputs(int n) {
  MedicationRow& shown = row(n);
  return {shown.Edit_M.text(),      shown.ListBox_M.selected_text(),
          shown.Edit_Vorrat.text(), state(n).lead,
          state(n).next_intake,     state(n).ordered_on};
}

TForm_Tabletten::RowValues TForm_Tabletten::read_row(int n) {
  MedicationRow& shown = row(n);
  return {read_inputs(n),   shown.Label_Tage.caption(), shown.Label_Datum.caption(),
          state(n).figures, state(n).pack_size,         state(n).note};
}

void TForm_Tabletten::write_row(int n, RowValues const& values) {
  MedicationRow& shown = row(n);
  writing_rows_ = true;
  shown.Edit_M.set_text(values.inputs.name);
  shown.ListBox_M.select(supply::DoseIndex(values.inputs.dose));
  shown.Edit_Vorrat.set_text(values.inputs.stock);
  state(n).lead = values.inputs.lead;
  state(n).next_intake = values.inputs.next_intake;
  state(n).ordered_on = values.inputs.ordered_on;
  state(n).pack_size = values.pack_size;
  state(n).note = values.note;
  writing_rows_ = false;
  shown.Label_Tage.set_caption(values.days);
  shown.Label_Datum.set_caption(values.date);
  state(n).figures = values.figures;
  supply::RowFigures const& lamp = values.figures.shown;
  show_row_lamp(shown.Shape, n, lamp.lamp, supply::row_lamp_description(lamp));
  show_figure_notes(shown, n, lamp, supply::row_plan(lamp, state(n).lead));
}

void TForm_Tabletten::SwapRows(int a, int b) {
  // Both rows are read before either is written; otherwise the first write would destroy the
  // contents the second one needs.
  RowValues const row_a = read_row(a);
  RowValues const row_b = read_row(b);
  write_row(b, row_a);
  write_row(a, row_b);
}

}  // namespace ui
