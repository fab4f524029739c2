#include "ui/Tabletten_1.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "program/LoadFailure.h"
#include "program/OpenedSupply.h"
#include "program/SupplyFileLocation.h"
#include "program/Version.h"
#include "storage/DisplayPath.h"
#include "storage/SupplyFolder.h"
#include "supply/DoseText.h"
#include "supply/Evaluation.h"
#include "supply/InputCheck.h"
#include "supply/Lamp.h"
#include "supply/NewPack.h"
#include "supply/RowFigures.h"
#include "supply/StockSum.h"
#include "ui/Icon.h"
#include "widgets/AmountBox.h"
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
using widgets::Font;
using widgets::Rect;
using widgets::Sizing;
using Field = storage::RowField;

constexpr Font kArial16{"Arial", 16, false};
constexpr Font kArial16Bold{"Arial", 16, true};
constexpr Font kArial19Bold{"Arial", 19, true};

constexpr std::string_view kViewingHint = "zum Ändern den Bearbeiten-Button drücken";
constexpr std::string_view kEditingHint = "nach Änderung der Daten Speichern drücken";
constexpr std::string_view kNoDataHint = "noch keine Daten vorhanden, bitte eingeben und speichern";
constexpr std::string_view kErrorCaption = "Fehler";
// A row's days and date until a reading gives figures for it.
using supply::kNoFigure;
constexpr std::string_view kChangedCaption = "Tabletten.ini wurde inzwischen geändert";
constexpr std::string_view kUnsavedCaption = "Tabletten";

// Top coordinate of each control of a row, from row 1 down.
struct RowTops {
  int name, dose, stock, days, date, lamp;
};
constexpr std::array<RowTops, storage::kRowCount> kRowTops = {{
    {78, 77, 78, 83, 83, 77},
    {112, 112, 112, 117, 117, 111},
    {144, 144, 144, 149, 149, 143},
    {176, 176, 176, 181, 181, 175},
    {208, 208, 208, 213, 213, 207},
    {240, 240, 240, 245, 245, 239},
    {272, 272, 272, 277, 277, 271},
    {304, 304, 304, 309, 309, 303},
    {336, 336, 336, 341, 341, 335},
    {368, 368, 368, 373, 373, 367},
}};

RowTops const& tops(int n) { return kRowTops.at(static_cast<std::size_t>(n - 1)); }
std::string numbered(std::string_view family, int n) { return std::string(family) + std::to_string(n); }

std::vector<std::string_view> dose_entries() {
  std::vector<std::string_view> entries;
  entries.reserve(supply::kDoses.size());
  for (supply::Dose const& dose : supply::kDoses) entries.push_back(dose.text);
  return entries;
}

// What a screen reader says of the marked row's name and stock fields.
constexpr std::string_view kMarkedRow = "markierte Zeile";

// A new pack: both ways to add it to a stock instead of typing the new total.
constexpr std::string_view kStockTip = "Neue Packung: „+50“ anhängen oder Rechtsklick → Packung hinzufügen";
constexpr std::string_view kPackItem = "_Packung hinzufügen …";
constexpr std::string_view kPackCaption = "Packung hinzufügen: ";
constexpr std::string_view kPackQuestion = "Wie viele Tabletten sind dazugekommen?";

widgets::Color lamp_color(Lamp lamp) {
  switch (lamp) {
    case Lamp::Off: return clDefault;
    case Lamp::Green: return clGreen;
    case Lamp::Yellow: return clYellow;
    case Lamp::Red: return widgets::clRed;
  }
  return clDefault;
}

// A lamp shows its colour and tells a screen reader, by name, which lamp it is and what it
// means ("Ampel 1: gelb, Vorrat reicht 8 bis 30 Tage"); its description is the meaning.
void show_lamp(widgets::Shape& shape, std::string_view which, Lamp lamp, std::string meaning) {
  shape.set_brush_color(lamp_color(lamp));
  shape.set_accessible_description(meaning);
  if (auto const colon = meaning.find(": "); colon != std::string::npos) meaning.replace(colon, 2, ", ");
  shape.set_accessible_name(std::string(which) + ": " + meaning);
}

void show_row_lamp(widgets::Shape& shape, int n, Lamp lamp, std::string meaning) {
  show_lamp(shape, numbered("Ampel ", n), lamp, std::move(meaning));
}

void show_save_lamp(widgets::Shape& shape, Lamp lamp) {
  show_lamp(shape, "Speicherampel", lamp, supply::save_lamp_description(lamp));
}

}  // namespace

MedicationRow::MedicationRow(widgets::Container& form, int n)
    : Edit_M(form, numbered("Edit_M", n), {16, tops(n).name, 264, 26}, kArial16),
      ListBox_M(form, numbered("ListBox_M", n), {288, tops(n).dose, 100, 25}, kArial16, 18, dose_entries()),
      Edit_Vorrat(form, numbered("Edit_Vorrat", n), {405, tops(n).stock, 72, 26}, kArial16,
                  widgets::Edit::TextAlignment::Center),
      Label_Tage(form, numbered("Label_Tage", n), {n == 1 ? 504 : 506, tops(n).days, 40, 18}, kArial16, kNoFigure,
                 Sizing::Fixed, Alignment::Right),
      Label_Datum(form, numbered("Label_Datum", n), {589, tops(n).date, 80, 18}, kArial16, kNoFigure, Sizing::Fixed,
                  Alignment::Right),
      Shape(form, numbered("Shape", n), {685, tops(n).lamp, 33, 25}, clGreen) {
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
    : Form("Form_Tabletten", "Wie lange komme ich mit meinen Tabletten aus ?", {350, 250, 737, 507}, environment.scale),
      Label1(Form, "Label1", {16, 8, 116, 18}, kArial16, "Heutiges Datum:"),
      Label_Datum(Form, "Label_Datum", {138, 8, 38, 18}, kArial16, "heute"),
      Label2(Form, "Label2", {16, 40, 92, 19}, kArial16Bold, "Medikament"),
      Label3(Form, "Label3", {288, 40, 77, 19}, kArial16Bold, "Einnahme"),
      Label4(Form, "Label4", {405, 40, 46, 19}, kArial16Bold, "Vorrat"),
      Label5(Form, "Label5", {506, 40, 37, 19}, kArial16Bold, "Tage"),
      Label_Mitteilung(Form, "Label_Mitteilung", {16, 408, 301, 18}, kArial16, kViewingHint),
      Button_Ende(Form, "Button_Ende", {565, 472, 131, 25}, kArial16, "OK"),
      Label6(Form, "Label6", {237, 8, 110, 18}, kArial16, "Speicherdatum:"),
      Label_Altdatum(Form, "Label_Altdatum", {350, 8, 83, 18}, kArial16, "noch keines"),
      Label_Vergangen(Form, "Label_Vergangen", {464, 8, 115, 18}, kArial16, "Tage vergangen:"),
      Label_Tage(Form, "Label_Tage", {584, 8, 9, 18}, kArial16, "0"),
      Label7(Form, "Label7", {589, 40, 50, 19}, kArial16Bold, "Datum"),
      Panel_HochRunter(Form, "Panel_HochRunter", {186, 435, 90, 68}),
      Button_hoch(Panel_HochRunter, "Button_hoch", {7, 3, 75, 28}, kArial19Bold, "\u2B06\uFE0F"),
      Button_runter(Form, "Button_runter", {193, 469, 75, 28}, kArial19Bold, "\u2B07\uFE0F",
                    widgets::Button::Stacking::Above),
      Panel_Speichern(Form, "Panel_Speichern", {8, 461, 144, 42}),
      Button_Bearbeiten(Panel_Speichern, "Button_Bearbeiten", {8, 8, 131, 25}, kArial16, "Bearbeiten"),
      Shape11(Form, "Shape11", {64, 432, 33, 25}, clGreen),
      Label_Speichermitteilung(Form, "Label_Speichermitteilung", {328, 408, 188, 18}, kArial16, supply::save_advice(0)),
      environment_(std::move(environment)) {
  // A self-sizing text may come out wider than its table width with the fonts at hand; the text
  // after it moves right by as much, so the gap the tables leave stays. The advice keeps one
  // place after the longer mode hint, so it stays put when the mode changes.
  Label_Datum.shift_right(Label1.overrun(Label1.caption()));
  Label_Altdatum.shift_right(Label6.overrun(Label6.caption()));
  Label_Tage.shift_right(Label_Vergangen.overrun(Label_Vergangen.caption()));
  Label_Speichermitteilung.shift_right(
      std::max(Label_Mitteilung.overrun(kViewingHint), Label_Mitteilung.overrun(kEditingHint)));
  show_save_lamp(Shape11, Lamp::Green);
  Button_hoch.set_accessible_name("Zeile nach oben");
  Button_hoch.set_accessible_description("verschiebt die markierte Zeile nach oben; in ihren Feldern auch Alt+↑");
  Button_runter.set_accessible_name("Zeile nach unten");
  Button_runter.set_accessible_description("verschiebt die markierte Zeile nach unten; in ihren Feldern auch Alt+↓");
  for (int n = 1; n <= kRows; ++n) {
    rows_.push_back(std::make_unique<MedicationRow>(Form, n));
    // Green until a reading gives the row its figures.
    figures_shown_.at(static_cast<std::size_t>(n - 1)).shown.lamp = Lamp::Green;
    show_row_lamp(row(n).Shape, n, Lamp::Green, supply::row_lamp_description(Lamp::Green));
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
  for (int n = 1; n <= 9; ++n) add_row_stops(n);
  tab_order.push_back(&Button_Ende);
  add_row_stops(10);
  tab_order.insert(tab_order.end(), {&Panel_HochRunter, &Button_runter, &Panel_Speichern});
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
  switch (loaded.status) {
    case storage::LoadStatus::Loaded:
      saved_values_ = std::move(opened.values);
      saved_date_fault_ = opened.fault;
      fill_rows_from_saved_values();
      Label_Altdatum.set_caption(saved_values_.LetztesDatum());
      Auswertung(opened.evaluation);
      VorratAnpassen(opened.rows);
      remember_shown_inputs();
      Button_Bearbeiten.set_focus();
      warn_about_saved_date(loaded);
      break;
    case storage::LoadStatus::Missing:
      Form.message_box(kErrorCaption, program::load_failure_text(loaded, {}, program::FailureReader::Window));
      show_no_supply_file();
      remember_shown_inputs();
      break;
    case storage::LoadStatus::Unreadable:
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

void TForm_Tabletten::fill_rows_from_saved_values() {
  // The figures follow once the rows are filled; VorratAnpassen gives them.
  writing_rows_ = true;
  for (int n = 1; n <= kRows; ++n) {
    MedicationRow& shown = row(n);
    shown.Edit_M.set_text(saved_values_.at(n, Field::Medikament));
    std::string const& dose = saved_values_.at(n, Field::Einnahme);
    shown.ListBox_M.select(dose.empty() ? 0 : supply::DoseIndex(dose));
    shown.Edit_Vorrat.set_text(saved_values_.at(n, Field::Vorrat));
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
  Button_Bearbeiten.set_caption("Speichern");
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
  Button_Bearbeiten.set_caption("Speichern");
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
  }
  // The user's data folder is made by the first save into it, so reading leaves no trace.
  if (!supply_folder_to_make_.empty()) {
    if (std::string const error = storage::make_private_folder(supply_folder_to_make_); !error.empty()) {
      report_save_failure(error);
      return false;
    }
  }
  storage::SaveResult result = storage::SaveSupplyFile(supply_file_path_, today_text_, input, file_seen_);
  if (result.status == storage::SaveStatus::Changed) {
    switch (ask_about_change(result.change)) {
      case ChangeAnswer::Overwrite:
        result = storage::SaveSupplyFile(supply_file_path_, today_text_, input, std::nullopt);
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
  leave_edit_mode();
  program::OpenedSupply saved = program::saved_supply(std::move(input), today_, saved_date_, saved_date_fault_);
  saved_values_ = std::move(saved.values);
  Auswertung(saved.evaluation);
  VorratAnpassen(saved.rows);
  Label_Altdatum.set_caption(saved.today_text);
  remember_shown_inputs();
  return true;
}

void TForm_Tabletten::report_save_failure(std::string const& error) {
  std::string text = "Tabletten.ini kann nicht gespeichert werden:\n" + error;
  // Judged from the folder itself after the failure, not from the reason's wording, so the line
  // names what the user can change.
  if (std::optional<std::string> const folder = storage::unwritable_folder(supply_file_path_)) {
    text += "\nDer Ordner „" + storage::display_path(*folder) + "“ kann nicht beschrieben werden.";
  }
  Form.message_box(kErrorCaption, text);
}

void TForm_Tabletten::leave_edit_mode() {
  set_fields_read_only(true);
  Button_Bearbeiten.set_caption("Bearbeiten");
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
  constexpr std::size_t kCancel = 2;
  switch (Form.question_box(kUnsavedCaption, "Die Änderungen sind noch nicht gespeichert.",
                            {"Speichern", "Verwerfen", "Abbrechen"}, kCancel)) {
    case 0: return save();
    case 1: return true;
    default: return false;
  }
}

TForm_Tabletten::ChangeAnswer TForm_Tabletten::ask_about_change(storage::FileChange change) {
  std::string_view what;
  switch (change) {
    case storage::FileChange::Modified:
      what = "Ein anderes Programm hat die Datei geändert, seit sie eingelesen wurde.";
      break;
    case storage::FileChange::Created: what = "Die Datei ist angelegt worden, seit sie fehlte."; break;
    case storage::FileChange::Removed: what = "Die Datei ist gelöscht worden, seit sie eingelesen wurde."; break;
    case storage::FileChange::NowReadable: what = "Die Datei konnte nicht gelesen werden und ist jetzt lesbar."; break;
  }
  std::string const text = storage::display_path(supply_file_path_) + "\n" + std::string(what) +
                           "\n\nÜberschreiben: die Eingaben trotzdem speichern.\n"
                           "Neu einlesen: die Eingaben verwerfen und die Datei zeigen.\n"
                           "Abbrechen: weiter bearbeiten.";
  constexpr std::size_t kCancel = 2;
  switch (Form.question_box(kChangedCaption, text, {"Überschreiben", "Neu einlesen", "Abbrechen"}, kCancel)) {
    case 0: return ChangeAnswer::Overwrite;
    case 1: return ChangeAnswer::Reread;
    default: return ChangeAnswer::Cancel;
  }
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
    show_figures(n, supply::input_figures(input.name, input.dose, input.stock, today_), true);
  }
}

bool TForm_Tabletten::Fehlerkontrolle() {
  std::vector<RowInputs> entered;
  entered.reserve(kRows);
  for (int n = 1; n <= kRows; ++n) entered.push_back(read_inputs(n));
  std::vector<supply::RowInput> inputs;
  inputs.reserve(entered.size());
  for (RowInputs const& texts : entered) inputs.push_back({texts.name, texts.dose, texts.stock});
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
  if (stock.text() == figures_shown_.at(static_cast<std::size_t>(n - 1)).basis.stock) return;
  stock.set_text(supply::settled_stock_text(stock.text()));
}

// The amount is added to what the field shows, typed or not; like any input, it is saved only
// by Speichern.
void TForm_Tabletten::Edit_VorratPackungClick(int n) {
  std::string const name = row(n).Edit_M.text();
  std::string const stock = row(n).Edit_Vorrat.text();
  widgets::AmountQuestion question{
      .caption = std::string(kPackCaption) + name,
      .text = std::string(kPackQuestion),
      .accept = "Hinzufügen",
      .cancel = "Abbrechen",
      .minimum = supply::kPackAmountMin,
      .maximum = supply::kPackAmountMax,
      .initial = std::nullopt,
      .preview = [stock](std::optional<int> amount) { return supply::pack_preview(stock, amount); },
  };
  if (auto const last = pack_amounts_.find(name); last != pack_amounts_.end()) question.initial = last->second;
  std::optional<int> const amount = widgets::AmountBox(Form, std::move(question)).run();
  if (!amount) return;
  pack_amounts_[name] = *amount;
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

TForm_Tabletten::RowInputs TForm_Tabletten::read_inputs(int n) {
  MedicationRow& shown = row(n);
  return {shown.Edit_M.text(), shown.ListBox_M.selected_text(), shown.Edit_Vorrat.text()};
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
