#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "program/OpenedSupply.h"
#include "program/SupplySession.h"
#include "storage/SavedValues.h"
#include "supply/DateTime.h"
#include "supply/Evaluation.h"
#include "supply/InputCheck.h"
#include "supply/Lamp.h"
#include "supply/Planning.h"
#include "supply/RowFigures.h"
#include "ui/WindowLayout.h"
#include "ui/WindowTexts.h"
#include "widgets/Button.h"
#include "widgets/Edit.h"
#include "widgets/Form.h"
#include "widgets/IdleTask.h"
#include "widgets/Label.h"
#include "widgets/ListBox.h"
#include "widgets/Panel.h"
#include "widgets/Shape.h"

namespace ui {

// What the window takes from its creator: the program passes the local clock and the
// directory of its own file; tests pass a fixed day and a temporary directory. The supply file
// is sought from that directory, as program::supply_file_location decides.
struct Environment {
  std::function<supply::DateTime()> clock;
  std::string program_directory;  // ends with "/", or empty for the working directory
  double scale = 1.0;             // screen DPI / 96
};

// The six controls that show one medication row.
struct MedicationRow {
  MedicationRow(widgets::Container& form, int n, layout::RowPlaces const& at);

  widgets::Edit Edit_M;
  widgets::ListBox ListBox_M;
  widgets::Edit Edit_Vorrat;
  widgets::Label Label_Tage;
  widgets::Label Label_Datum;
  widgets::Shape Shape;
};

// The program's one window. Controls are public, as the window's own fields, so tests can look
// at what a user sees; the values behind them only the window changes, and tests read them.
class TForm_Tabletten {
 public:
  static constexpr int kRows = storage::kRowCount;

  explicit TForm_Tabletten(Environment environment);
  TForm_Tabletten(TForm_Tabletten const&) = delete;
  TForm_Tabletten& operator=(TForm_Tabletten const&) = delete;

  void show() { Form.show(); }

  // Event handlers, bound by the constructor.
  void FormActivate();
  void FormPaint();
  void Button_EndeClick();
  void Button_BearbeitenClick();
  void ListBox_MSelectionChange(int n);  // ListBox_M<n>SelectionChange
  void Edit_MEnter(int n);               // Edit_M<n>Enter
  void Edit_VorratEnter(int n);          // Edit_Vorrat<n>Enter
  void Edit_VorratExit(int n);           // Edit_Vorrat<n>Exit
  void Edit_VorratPackungClick(int n);   // "Packung hinzufügen …" in Edit_Vorrat<n>'s context menu
  void Button_hochClick();
  void Button_runterClick();
  void Button_PlanenClick();
  void Button_VerlaufClick();

  // Shows the evaluation of the saved date: days passed, the save lamp and its advice.
  void Auswertung(supply::Evaluation const& evaluation);
  // Shows the rows as an opening or a save carried them forward; the others show no lamp.
  void VorratAnpassen(std::vector<program::OpenedSupply::Row> const& carried_rows);
  bool Fehlerkontrolle();

  MedicationRow& row(int n) { return *rows_.at(static_cast<std::size_t>(n - 1)); }

  widgets::Form Form;
  widgets::Label Label1;
  widgets::Label Label_Datum;
  widgets::Label Label2;
  widgets::Label Label3;
  widgets::Label Label4;
  widgets::Label Label5;
  widgets::Label Label_Mitteilung;
  widgets::Button Button_Ende;
  widgets::Label Label6;
  widgets::Label Label_Altdatum;
  widgets::Label Label_Vergangen;
  widgets::Label Label_Tage;
  widgets::Label Label7;
  widgets::Panel Panel_HochRunter;
  widgets::Button Button_hoch;
  widgets::Button Button_runter;
  widgets::Panel Panel_Speichern;
  widgets::Button Button_Bearbeiten;
  widgets::Shape Shape11;
  widgets::Label Label_Speichermitteilung;
  widgets::Button Button_Planen;
  widgets::Button Button_Verlauf;

  // The date and time taken at the last opening, and its date as "dd.mm.yyyy": a save writes it.
  supply::DateTime Today() const { return session_.today(); }
  std::string const& TodayText() const { return session_.today_text(); }
  std::string const& SupplyFilePath() const { return session_.path(); }
  // The texts of the supply file as last read or saved, with the stocks carried forward to today.
  storage::SavedValues const& SavedValues() const { return session_.values(); }
  // The saved date as the last evaluation read it, midnight.
  supply::DateTime SavedDate() const { return session_.saved_date(); }
  bool EditMode() const { return edit_mode_; }
  // Set once the window has opened its file; reset when OK ends the program.
  bool Opened() const { return opened_; }
  std::int32_t DaysPassed() const { return days_passed_; }
  // The marked row 1..10, whose arrow buttons move it; 0 before any row was entered.
  int CurrentRow() const { return current_row_; }

 private:
  // What a user enters for a row: the name, the selected dose text (empty when none is
  // selected) and the stock in the row, the lead time, the next intake day and the order mark in
  // the planning dialog.
  struct RowInputs {
    std::string name, dose, stock;
    // nothing while the text entered is none (supply::lead_days)
    std::optional<std::int32_t> lead = supply::kDefaultLeadDays;
    std::optional<supply::DateTime> next_intake;
    std::optional<supply::DateTime> ordered_on;  // the day marked ordered, in the planning dialog
    bool operator==(RowInputs const&) const = default;
  };
  // The figures a row shows, and the input the last opening or save gave figures and a plan
  // for: while the row's input is that one, it shows those, else what a save of its input would.
  struct RowFiguresShown {
    RowInputs basis;
    supply::RowFigures basis_figures;
    supply::RowPlan basis_plan;
    supply::RowFigures shown;
  };
  struct RowValues {
    RowInputs inputs;
    std::string days, date;
    RowFiguresShown figures;
    std::optional<std::int32_t> pack_size;
    std::string note;
  };
  // What the window keeps of one row beside its controls.
  struct RowState {
    // The lead time as last read, saved or entered in the planning dialog.
    std::optional<std::int32_t> lead = supply::kDefaultLeadDays;
    // The next intake day of a dose on intake days, as last read, saved, given by the choice of
    // such a dose or entered in the planning dialog; nothing while the row has none.
    std::optional<supply::DateTime> next_intake;
    // The day the row was marked ordered, as last read, saved or marked in the planning dialog;
    // nothing while it is not.
    std::optional<supply::DateTime> ordered_on;
    // The order list's pack size and note, as last read, saved or entered in the planning dialog.
    std::optional<std::int32_t> pack_size;
    std::string note;
    RowFiguresShown figures;
    // What the row showed after the last opening or save; any other input is unsaved.
    RowInputs as_read_or_saved;
  };
  RowState& state(int n) { return row_states_.at(static_cast<std::size_t>(n - 1)); }
  RowState const& state(int n) const { return row_states_.at(static_cast<std::size_t>(n - 1)); }

  void MarkRow(int n);
  void SwapRows(int a, int b);
  void move_marked_row(int step);
  RowInputs read_inputs(int n);
  RowValues read_row(int n);
  void write_row(int n, RowValues const& values);
  void show_figures(int n, supply::RowFigures const& figures, bool of_input);
  // Shows, after a change of row n's input, the figures that input has.
  void follow_input(int n);
  // Replaces a sum typed into row n's stock field by its value; a text as read or saved stays.
  void settle_typed_sum(int n);
  // Puts the focus on the part of a row that a line of the input check's report names.
  void point_at(int n, supply::RowPart part);
  void set_fields_read_only(bool read_only);
  void fill_rows_from_saved_values();
  void show_row_figures(int n, supply::RowFigures const& figures, supply::RowPlan const& plan);
  void show_no_supply_file();
  // Rows taken as needed get their estimates from the history once the window has been painted:
  // reading the history never delays the window's first showing.
  void estimate_when_painted();
  void show_estimates();
  // What input a row's figures stand for: the figures of an opening or a save while the input
  // is theirs, else what a save of the input would show.
  supply::RowFigures figures_of_input(int n, RowInputs const& input) const;
  // The quarters taken of the row's begun tablet, as the last opening or save carried them; they
  // move with the row.
  std::int32_t begun_of_row(int n) const;
  // Whether the input was written.
  bool save();
  // Whether the stocks that change by more than a count explains are to be written as entered.
  bool confirm_large_changes(std::vector<program::LargeChange> const& changes);
  // Shows the notes a write left for the error box, in order.
  void tell_notes(program::WriteOutcome const& outcome);
  void leave_edit_mode();
  // What row n shows, a dose list without a selection as "wählen".
  RowInputs shown_inputs(int n);
  void remember_shown_inputs();
  bool has_unsaved_input();
  // Whether the program may end: unsaved input is asked about first.
  bool may_end();
  // Restores the file as it was before the newest save not taken back, or with `undo` before
  // the newest take-back, and opens it again; only while that is the record numbered `named`,
  // the one the history dialog named.
  void take_back(bool undo, std::size_t named);
  // Asks whether to overwrite a file changed since it was read; `choices` says what each
  // answer does.
  program::ChangeChoice ask_about_change(program::FileChange change, std::string_view choices);

  Environment environment_;
  // The file's life: what was opened, what the file was, the packs added since.
  program::SupplySession session_;
  bool edit_mode_ = false;
  bool opened_ = false;
  std::int32_t days_passed_ = 0;
  int current_row_ = 0;
  std::vector<std::unique_ptr<MedicationRow>> rows_;
  std::array<RowState, kRows> row_states_{};
  // Set while the window itself writes the rows' fields, which is no input to follow.
  bool writing_rows_ = false;
  bool painted_ = false;
  bool estimates_due_ = false;  // the history is to be read at the next paint
  widgets::IdleTask estimating_;
};

}  // namespace ui
