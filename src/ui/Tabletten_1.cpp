#include "ui/Tabletten_1.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "program/Autostart.h"
#include "program/LoadFailure.h"
#include "program/OpenedSupply.h"
#include "program/SaveRecord.h"
#include "program/StockCheck.h"
#include "program/SupplyFileLocation.h"
#include "program/Version.h"
#include "storage/DisplayPath.h"
#include "storage/History.h"
#include "storage/SupplyFolder.h"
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
using Field = storage::RowField;
using namespace texts;
namespace place = layout;

// A row's days and date until a reading gives figures for it.
using supply::kNoFigure;

std::string numbered(std::string_view family, int n) { return std::string(family) + std::to_string(n); }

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

// A record's digest names the file its write left; none, when it left no file.
storage::FileSnapshot written_by(storage::HistoryRecord const& record) {
  if (record.written_digest.empty()) return {};
  return {storage::FileState::Kind::Read, record.written_digest};
}

std::string digest_of(storage::FileSnapshot const& written) {
  return written.kind == storage::FileState::Kind::Read ? written.digest : std::string();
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
  Edit_M.set_accessible_name(numbered("Medikament ", n));
  ListBox_M.set_accessible_name(numbered("Einnahme ", n));
  Edit_Vorrat.set_accessible_name(numbered("Vorrat ", n));
  Edit_Vorrat.set_tooltip(kStockTip);
  // The labels' texts are their names; the row they belong to is told by their descriptions.
  Label_Tage.set_accessible_description(numbered("Tage, Zeile ", n));
  Label_Datum.set_accessible_description(numbered("Datum, Zeile ", n));
}

TForm_Tabletten::TForm_Tabletten(Environment environment)
    : Form("Form_Tabletten", kTitle, place::kForm, environment.scale),
      Label1(Form, "Label1", place::kLabel1, place::kText, "Heutiges Datum:"),
      Label_Datum(Form, "Label_Datum", place::kLabel_Datum, place::kText, "heute"),
      Label2(Form, "Label2", place::kLabel2, place::kHeading, "Medikament"),
      Label3(Form, "Label3", place::kLabel3, place::kHeading, "Einnahme"),
      Label4(Form, "Label4", place::kLabel4, place::kHeading, "Vorrat"),
      Label5(Form, "Label5", place::kLabel5, place::kHeading, "Tage"),
      Label_Mitteilung(Form, "Label_Mitteilung", place::kLabel_Mitteilung, place::kText, kViewingHint),
      Button_Ende(Form, "Button_Ende", place::kButton_Ende, place::kText, kOk),
      Label6(Form, "Label6", place::kLabel6, place::kText, "Speicherdatum:"),
      Label_Altdatum(Form, "Label_Altdatum", place::kLabel_Altdatum, place::kText, "noch keines"),
      Label_Vergangen(Form, "Label_Vergangen", place::kLabel_Vergangen, place::kText, "Tage vergangen:"),
      Label_Tage(Form, "Label_Tage", place::kLabel_Tage, place::kText, "0"),
      Label7(Form, "Label7", place::kLabel7, place::kHeading, "Datum"),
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
      environment_(std::move(environment)) {
  lead_texts_.fill(supply::lead_text(supply::kDefaultLeadDays));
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

  Form.set_description(std::string(program::kComment) + ", Version " + std::string(program::kProductVersion));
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
  program::SupplyFileLocation const location = program::supply_file_location(environment_.program_directory);
  supply_file_path_ = location.path;
  supply_folder_to_make_ = location.in_data_home ? storage::folder_of(location.path) : std::string();
  today_ = environment_.clock();
  today_text_ = supply::format_date(today_);
  Label_Datum.set_caption(today_text_);

  program::OpenedSupply opened = program::open_supply(supply_file_path_, today_, saved_date_);
  storage::LoadResult const& loaded = opened.loaded;
  file_seen_ = loaded.snapshot;
  opened_supply_ = opened;
  packs_added_.clear();
  stock_added_.clear();
  switch (loaded.file.kind) {
    case storage::FileState::Kind::Read:
      // A copy: the warnings below name the medications from the values as opened.
      saved_values_ = opened.values;
      saved_date_fault_ = opened.fault;
      fill_rows_from_saved_values();
      Label_Altdatum.set_caption(saved_values_.LetztesDatum());
      Auswertung(opened.evaluation);
      VorratAnpassen(opened.rows);
      remember_shown_inputs();
      Button_Bearbeiten.set_focus();
      warn_about_saved_date(loaded);
      warn_about_lead_times(opened);
      warn_about_begun_parts(opened);
      break;
    case storage::FileState::Kind::Missing:
      Form.message_box(kErrorCaption, program::load_failure_text(loaded, {}, program::FailureReader::Window));
      show_no_supply_file();
      remember_shown_inputs();
      break;
    case storage::FileState::Kind::Unreadable:
      Form.message_box(kErrorCaption, program::load_failure_text(loaded, storage::display_path(supply_file_path_),
                                                                 program::FailureReader::Window));
      break;
  }
}

void TForm_Tabletten::warn_about_saved_date(storage::LoadResult const& loaded) {
  if (saved_date_fault_ == supply::SavedDateFault::None || date_warning_given_for_ == loaded.snapshot) return;
  date_warning_given_for_ = loaded.snapshot;
  Form.message_box(kErrorCaption, supply::saved_date_warning(saved_date_fault_, saved_values_.LetztesDatum()));
}

void TForm_Tabletten::warn_about_lead_times(program::OpenedSupply const& opened) {
  std::string const warning = program::unusable_lead_time_warning(opened);
  if (warning.empty() || lead_warning_given_for_ == opened.loaded.snapshot) return;
  lead_warning_given_for_ = opened.loaded.snapshot;
  Form.message_box(kErrorCaption, warning);
}

void TForm_Tabletten::warn_about_begun_parts(program::OpenedSupply const& opened) {
  std::string const warning = program::unusable_begun_part_warning(opened);
  if (warning.empty() || begun_warning_given_for_ == opened.loaded.snapshot) return;
  begun_warning_given_for_ = opened.loaded.snapshot;
  Form.message_box(kErrorCaption, warning);
}

void TForm_Tabletten::fill_rows_from_saved_values() {
  // The figures follow once the rows are filled; VorratAnpassen gives them.
  writing_rows_ = true;
  for (int n = 1; n <= kRows; ++n) {
    MedicationRow& shown = row(n);
    shown.Edit_M.set_text(saved_values_.at(n, Field::Medikament));
    std::string const& dose = saved_values_.at(n, Field::Einnahme);
    shown.ListBox_M.select(dose.empty() ? 0 : supply::DoseIndex(dose));
    shown.Edit_Vorrat.set_text(saved_values_.at(n, Field::Vorrat));
    lead_texts_.at(static_cast<std::size_t>(n - 1)) = saved_values_.at(n, Field::Vorlauf);
    // Figures belong only to the rows the file names; VorratAnpassen gives those.
    shown.Label_Tage.set_caption(kNoFigure);
    shown.Label_Datum.set_caption(kNoFigure);
  }
  writing_rows_ = false;
}

void TForm_Tabletten::show_no_supply_file() {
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
}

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
  storage::SavedValues input = saved_values_;
  for (int n = 1; n <= kRows; ++n) {
    RowInputs entered = read_inputs(n);
    input.at(n, Field::Medikament) = std::move(entered.name);
    input.at(n, Field::Einnahme) = std::move(entered.dose);
    input.at(n, Field::Vorrat) = std::move(entered.stock);
    input.at(n, Field::Vorlauf) = std::move(entered.lead);
    // The begun tablet belongs to the row, whatever was typed or added to its stock.
    input.at(n, Field::Anbruch) = supply::begun_file_text(begun_of_row(n));
  }
  if (!confirm_large_changes(input)) return false;
  // The user's data folder is made by the first save into it, so reading leaves no trace.
  if (!supply_folder_to_make_.empty()) {
    if (std::string const error = storage::make_private_folder(supply_folder_to_make_); !error.empty()) {
      report_save_failure(error);
      return false;
    }
  }
  // Read before the save and compared with what the save replaced, so the history keeps exactly that.
  storage::FileNow before = storage::file_now(supply_file_path_);
  storage::SaveResult result = storage::SaveSupplyFile(supply_file_path_, today_text_, input, file_seen_);
  storage::FileSnapshot replaced = file_seen_;
  // Only the save that makes the file in the data folder; a file that another window made there
  // meanwhile was not made here.
  bool const makes_first_file = !supply_folder_to_make_.empty() &&
                                file_seen_.kind == storage::FileState::Kind::Missing &&
                                result.status != storage::SaveStatus::Changed;
  while (result.status == storage::SaveStatus::Changed) {
    switch (ask_about_change(result.change, kChangeChoicesExplained)) {
      case ChangeAnswer::Overwrite:
        // Over the file as just read, which the history then keeps; one that cannot be read the
        // save refuses with its reason.
        before = storage::file_now(supply_file_path_);
        replaced = before.snapshot();
        result = storage::SaveSupplyFile(supply_file_path_, today_text_, input,
                                         before.kind == storage::FileState::Kind::Unreadable
                                             ? std::nullopt
                                             : std::optional<storage::FileSnapshot>(replaced));
        break;
      case ChangeAnswer::Reread:
        leave_edit_mode();
        FormActivate();
        return false;
      case ChangeAnswer::Cancel: return false;
    }
  }
  if (!result.ok()) {
    report_save_failure(result.error);
    return false;
  }

  file_seen_ = result.written;
  // A row without a name is not in the file, and neither is its lead time.
  for (int n = 1; n <= kRows; ++n) {
    if (input.at(n, Field::Medikament).empty()) {
      input.at(n, Field::Vorlauf).clear();
      lead_texts_.at(static_cast<std::size_t>(n - 1)) = supply::lead_text(supply::kDefaultLeadDays);
    }
  }
  leave_edit_mode();
  if (before.snapshot() == replaced) {
    storage::HistoryRecord record;
    record.before = before.contents();
    record.written_digest = digest_of(result.written);
    record.changes = program::changes_in_words(opened_supply_, input);
    record.taken = program::taken_in_words(opened_supply_);
    record.packs = std::move(packs_added_);
    record_in_history(std::move(record));
  } else {
    Form.message_box(kErrorCaption, "Der Verlauf „" + storage::display_path(history_path()) +
                                        "“ hält diese Speicherung nicht fest: die Datei hat sich beim Speichern "
                                        "geändert, ihr Stand davor ist nicht bekannt.");
  }
  packs_added_.clear();
  stock_added_.clear();
  program::OpenedSupply saved = program::saved_supply(std::move(input), today_, saved_date_, saved_date_fault_);
  opened_supply_ = saved;
  saved_values_ = std::move(saved.values);
  Auswertung(saved.evaluation);
  VorratAnpassen(saved.rows);
  Label_Altdatum.set_caption(saved.today_text);
  remember_shown_inputs();
  if (makes_first_file) offer_reminder_at_login(Form);
  return true;
}

bool TForm_Tabletten::confirm_large_changes(storage::SavedValues const& input) {
  std::vector<program::LargeChange> const changes = program::large_stock_changes(opened_supply_, input, stock_added_);
  if (changes.empty()) return true;
  std::string text = std::string(kLargeChangeText) + "\n";
  for (program::LargeChange const& change : changes) text += "\n" + change.words;
  text += "\n\n" + std::string(kLargeChangeChoicesExplained);
  if (ask(Form, kLargeChangeCaption, text, kLargeChangeQuestion) == LargeChangeAnswer::SaveAsEntered) return true;
  point_at(changes.front().n, supply::RowPart::Stock);
  return false;
}

void TForm_Tabletten::report_save_failure(std::string const& error) {
  std::string text = supply::with_supply_file_name(" kann nicht gespeichert werden:\n") + error;
  // Judged from the folder itself after the failure, not from the reason's wording, so the line
  // names what the user can change.
  if (std::optional<std::string> const folder = storage::unwritable_folder(supply_file_path_)) {
    text += "\nDer Ordner „" + storage::display_path(*folder) + "“ kann nicht beschrieben werden.";
  }
  Form.message_box(kErrorCaption, text);
}

void TForm_Tabletten::leave_edit_mode() {
  set_fields_read_only(true);
  Button_Bearbeiten.set_caption(kEdit);
  Panel_Speichern.set_color(clDefault);
  Label_Mitteilung.set_caption(kViewingHint);
  Label_Mitteilung.set_font_color(clDefault);
  edit_mode_ = false;
}

std::vector<TForm_Tabletten::RowInputs> TForm_Tabletten::shown_inputs() {
  std::vector<RowInputs> shown;
  shown.reserve(kRows);
  for (int n = 1; n <= kRows; ++n) {
    shown.push_back(read_inputs(n));
    // A list without a selection and one showing "wählen" both say that no dose is chosen;
    // moving rows turns the one into the other.
    if (shown.back().dose.empty()) shown.back().dose = supply::kNoDose;
  }
  return shown;
}

void TForm_Tabletten::remember_shown_inputs() { inputs_as_read_or_saved_ = shown_inputs(); }

bool TForm_Tabletten::has_unsaved_input() { return shown_inputs() != inputs_as_read_or_saved_; }

bool TForm_Tabletten::may_end() {
  if (!has_unsaved_input()) return true;
  switch (ask(Form, kUnsavedCaption, kUnsavedText, kUnsavedQuestion)) {
    case UnsavedAnswer::Save: return save();
    case UnsavedAnswer::Discard: return true;
    case UnsavedAnswer::KeepEditing: return false;
  }
  return false;
}

std::string TForm_Tabletten::history_path() const { return storage::history_path(supply_file_path_); }

void TForm_Tabletten::record_in_history(storage::HistoryRecord record) {
  record.when = supply::format_date_time(environment_.clock());
  storage::HistoryAppend const appended = storage::append_to_history(history_path(), record);
  // Damage is told once, as the append moves it out of the history.
  if (!appended.set_aside.empty()) Form.message_box(kErrorCaption, appended.set_aside);
  // The supply file is saved all the same; the next save tries the history again.
  if (!appended.error.empty()) {
    Form.message_box(kErrorCaption, "Der Verlauf kann nicht geschrieben werden:\n" + appended.error + "\n" +
                                        supply::with_supply_file_name(" ist trotzdem gespeichert."));
  }
}

void TForm_Tabletten::Button_VerlaufClick() {
  HistoryRequest const request{history_path(), [this](bool undo, std::size_t named) { take_back(undo, named); }};
  show_history(Form, request);
}

void TForm_Tabletten::take_back(bool undo, std::size_t named) {
  // The target is fixed before any question: input saved on the way would be the newest save,
  // and so the one taken back, though the dialog named another.
  storage::History const history = storage::read_history(history_path());
  storage::HistoryRecord const* target =
      undo ? program::take_back_to_redo(history) : program::record_to_take_back(history);
  if (target == nullptr || target->number != named) {
    Form.message_box(kErrorCaption, kTakeBackGone);
    return;
  }
  std::string const what = (undo ? "die Zurücknahme vom " : "die Speicherung vom ") + target->when;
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

  // The restore replaces only the file that the record's write left, or what the user chose to
  // overwrite; either way exactly the bytes read here, which the take-back's record keeps.
  storage::FileSnapshot expected = written_by(*target);
  storage::FileNow now = storage::file_now(supply_file_path_);
  storage::SaveResult result;
  for (;;) {
    if (std::optional<storage::FileChange> const change = storage::change_between(expected, now.snapshot())) {
      switch (ask_about_change(*change, take_back_change_choices(what))) {
        case ChangeAnswer::Overwrite: expected = now.snapshot(); break;
        case ChangeAnswer::Reread: FormActivate(); return;
        case ChangeAnswer::Cancel: return;
      }
    }
    result = storage::restore_supply_file(supply_file_path_, target->before, expected);
    if (result.status != storage::SaveStatus::Changed) break;
    now = storage::file_now(supply_file_path_);
  }
  if (!result.ok()) {
    report_save_failure(result.error);
    return;
  }
  storage::HistoryRecord record;
  record.kind = storage::HistoryRecord::Kind::TakenBack;
  record.takes_back = target->number;
  record.before = now.contents();
  record.written_digest = digest_of(result.written);
  record_in_history(std::move(record));
  FormActivate();
}

ChangeAnswer TForm_Tabletten::ask_about_change(storage::FileChange change, std::string_view choices) {
  std::string_view what;
  switch (change) {
    case storage::FileChange::Modified:
      what = "Ein anderes Programm hat die Datei geändert, seit sie eingelesen wurde.";
      break;
    case storage::FileChange::Created: what = "Die Datei ist angelegt worden, seit sie fehlte."; break;
    case storage::FileChange::Removed: what = "Die Datei ist gelöscht worden, seit sie eingelesen wurde."; break;
    case storage::FileChange::NowReadable: what = "Die Datei konnte nicht gelesen werden und ist jetzt lesbar."; break;
  }
  std::string const text =
      storage::display_path(supply_file_path_) + "\n" + std::string(what) + "\n\n" + std::string(choices);
  return ask(Form, change_caption(), text, kChangeQuestion);
}

void TForm_Tabletten::ListBox_MSelectionChange(int n) {
  follow_input(n);
  std::string const chosen = row(n).ListBox_M.selected_text();
  if (chosen == saved_values_.at(n, Field::Einnahme) || chosen == supply::kNoDose || edit_mode_) return;
  Button_Bearbeiten.click();
}

void TForm_Tabletten::Auswertung(supply::Evaluation const& evaluation) {
  saved_date_ = evaluation.saved_date;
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
      show_row_figures(n, next->figures);
      ++next;
    } else {
      show_row_figures(n, supply::RowFigures{});
    }
  }
}

void TForm_Tabletten::show_row_figures(int n, supply::RowFigures const& figures) {
  if (figures.has_medication) {
    writing_rows_ = true;
    row(n).Edit_Vorrat.set_text(figures.stock_text);
    writing_rows_ = false;
  }
  RowFiguresShown& shown = figures_shown_.at(static_cast<std::size_t>(n - 1));
  shown.basis = read_inputs(n);
  shown.basis_figures = figures;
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
  figures_shown_.at(static_cast<std::size_t>(n - 1)).shown = figures;
  show_row_lamp(shown.Shape, n, figures.lamp, supply::row_lamp_description(figures));
}

void TForm_Tabletten::follow_input(int n) {
  if (writing_rows_ || !opened_) return;
  RowFiguresShown const& figures = figures_shown_.at(static_cast<std::size_t>(n - 1));
  RowInputs const input = read_inputs(n);
  if (input == figures.basis) {
    show_figures(n, figures.basis_figures, false);
  } else {
    show_figures(n, supply::input_figures(input.name, input.dose, input.stock, today_, begun_of_row(n)), true);
  }
}

bool TForm_Tabletten::Fehlerkontrolle() {
  std::vector<RowInputs> entered;
  entered.reserve(kRows);
  for (int n = 1; n <= kRows; ++n) entered.push_back(read_inputs(n));
  std::vector<supply::RowInput> inputs;
  inputs.reserve(entered.size());
  for (RowInputs const& texts : entered) inputs.push_back({texts.name, texts.dose, texts.stock, texts.lead});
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
    case supply::RowPart::LeadTime: Button_Planen.set_focus(); break;
  }
}

void TForm_Tabletten::Edit_MEnter(int n) { MarkRow(n); }

void TForm_Tabletten::Edit_VorratEnter(int n) { MarkRow(n); }

// In viewing mode a field holds what the reading put there, which is no input to take in.
void TForm_Tabletten::Edit_VorratExit(int n) {
  if (edit_mode_) settle_typed_sum(n);
}

void TForm_Tabletten::settle_typed_sum(int n) {
  widgets::Edit& stock = row(n).Edit_Vorrat;
  // What the file holds is never worked out: "12+50" there is a text, not a sum.
  std::string const typed = stock.text();
  if (typed == figures_shown_.at(static_cast<std::size_t>(n - 1)).basis.stock) return;
  std::string const settled = supply::settled_stock_text(typed);
  if (settled != typed) stock_added_[row(n).Edit_M.text()] += program::typed_sum_addition(typed);
  stock.set_text(settled);
}

// The amount is added to what the field shows, typed or not; like any input, it is saved only
// by Speichern.
void TForm_Tabletten::Edit_VorratPackungClick(int n) {
  std::string const name = row(n).Edit_M.text();
  std::string const stock = row(n).Edit_Vorrat.text();
  std::optional<int> offered;
  if (auto const last = pack_amounts_.find(name); last != pack_amounts_.end()) {
    offered = last->second;
  } else if (int const recorded = program::last_pack_amount(storage::read_history(history_path()), name);
             recorded > 0) {
    offered = recorded;
  }
  std::optional<int> const amount = ask_pack_amount(Form, name, stock, offered);
  if (!amount) return;
  pack_amounts_[name] = *amount;
  packs_added_.emplace_back(name, *amount);
  // A sum typed before the pack explains its later terms as the pack does its amount.
  stock_added_[name] += program::typed_sum_addition(stock) + *amount;
  row(n).Edit_Vorrat.set_text(supply::stock_with_pack(stock, *amount));
  if (!edit_mode_) Button_Bearbeiten.click();
}

void TForm_Tabletten::MarkRow(int n) {
  current_row_ = n;
  Panel_HochRunter.set_color(clYellow);
  for (int k = 1; k <= kRows; ++k) {
    widgets::Color const color = k == n ? clYellow : clDefault;
    row(k).Edit_M.set_color(color);
    row(k).Edit_Vorrat.set_color(color);
    std::string_view const mark = k == n ? kMarkedRow : "";
    row(k).Edit_M.set_accessible_description(mark);
    row(k).Edit_Vorrat.set_accessible_description(mark);
  }
}

// The dialog plans with what the rows show, unsaved input included; a lead time changed there
// is input like any other, saved by Speichern.
void TForm_Tabletten::Button_PlanenClick() {
  PlanRequest request;
  request.today = today_;
  request.saved_date = Label_Altdatum.caption();
  for (int n = 1; n <= kRows; ++n) {
    RowInputs const input = read_inputs(n);
    if (input.name.empty()) continue;
    RowFiguresShown const& figures = figures_shown_.at(static_cast<std::size_t>(n - 1));
    bool const as_opened = input == figures.basis;
    supply::RowFigures const shown =
        as_opened ? figures.basis_figures
                  : supply::input_figures(input.name, input.dose, input.stock, today_, begun_of_row(n));
    std::string const dose(supply::kDoses[static_cast<std::size_t>(supply::DoseIndex(input.dose))].text);
    request.rows.push_back({n, input.name, dose, shown, input.lead});
  }
  request.reminder_at_login = program::reminder_at_login();
  request.reminder_entry_own = program::user_entry_owner() == program::EntryOwner::User;
  request.set_reminder_at_login = [](bool on, bool over_own_entry) {
    return program::set_reminder_at_login(on, over_own_entry);
  };
  std::vector<std::string> const leads = show_plan(Form, request);
  bool changed = false;
  for (std::size_t i = 0; i < leads.size() && i < request.rows.size(); ++i) {
    std::string& lead = lead_texts_.at(static_cast<std::size_t>(request.rows[i].n - 1));
    if (lead == leads[i]) continue;
    lead = leads[i];
    changed = true;
  }
  if (changed && !edit_mode_) Button_Bearbeiten.click();
}

void TForm_Tabletten::Button_hochClick() { move_marked_row(-1); }

void TForm_Tabletten::Button_runterClick() { move_marked_row(+1); }

void TForm_Tabletten::move_marked_row(int step) {
  if (!edit_mode_) Button_Bearbeiten.click();
  int const from = current_row_;
  int const to = from + step;
  if (from < 1 || from > kRows || to < 1 || to > kRows) return;
  if (row(from).Edit_M.text().empty()) return;
  SwapRows(from, to);
  row(to).Edit_M.set_focus();
  row(to).Edit_M.clear_selection();
}

std::int32_t TForm_Tabletten::begun_of_row(int n) const {
  return figures_shown_.at(static_cast<std::size_t>(n - 1)).basis_figures.begun_quarters;
}

TForm_Tabletten::RowInputs TForm_Tabletten::read_inputs(int n) {
  MedicationRow& shown = row(n);
  return {shown.Edit_M.text(), shown.ListBox_M.selected_text(), shown.Edit_Vorrat.text(),
          lead_texts_.at(static_cast<std::size_t>(n - 1))};
}

TForm_Tabletten::RowValues TForm_Tabletten::read_row(int n) {
  MedicationRow& shown = row(n);
  return {read_inputs(n), shown.Label_Tage.caption(), shown.Label_Datum.caption(),
          figures_shown_.at(static_cast<std::size_t>(n - 1))};
}

void TForm_Tabletten::write_row(int n, RowValues const& values) {
  MedicationRow& shown = row(n);
  writing_rows_ = true;
  shown.Edit_M.set_text(values.inputs.name);
  shown.ListBox_M.select(supply::DoseIndex(values.inputs.dose));
  shown.Edit_Vorrat.set_text(values.inputs.stock);
  lead_texts_.at(static_cast<std::size_t>(n - 1)) = values.inputs.lead;
  writing_rows_ = false;
  shown.Label_Tage.set_caption(values.days);
  shown.Label_Datum.set_caption(values.date);
  figures_shown_.at(static_cast<std::size_t>(n - 1)) = values.figures;
  supply::RowFigures const& lamp = values.figures.shown;
  show_row_lamp(shown.Shape, n, lamp.lamp, supply::row_lamp_description(lamp));
}

void TForm_Tabletten::SwapRows(int a, int b) {
  RowValues const row_a = read_row(a);
  RowValues const row_b = read_row(b);
  write_row(b, row_a);
  write_row(a, row_b);
}

}  // namespace ui
