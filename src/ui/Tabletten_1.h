#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "storage/SavedValues.h"
#include "storage/SupplyFile.h"
#include "supply/DateTime.h"
#include "supply/Evaluation.h"
#include "widgets/Button.h"
#include "widgets/Edit.h"
#include "widgets/Form.h"
#include "widgets/Label.h"
#include "widgets/ListBox.h"
#include "widgets/Panel.h"
#include "widgets/Shape.h"

namespace ui {

// What the window takes from its creator: the program passes the local clock and the
// directory of its own file; tests pass a fixed day and a temporary directory.
struct Environment {
  std::function<supply::DateTime()> clock;
  std::string program_directory;  // ends with "/", or empty for the working directory
  double scale = 1.0;             // screen DPI / 96
};

// The six controls that show one medication row.
struct MedicationRow {
  MedicationRow(widgets::Container& form, int n);

  widgets::Edit Edit_M;
  widgets::ListBox ListBox_M;
  widgets::Edit Edit_Vorrat;
  widgets::Label Label_Tage;
  widgets::Label Label_Datum;
  widgets::Shape Shape;
};

// The program's one window. Controls and values are public, as the window's own fields, so
// tests can look at what a user sees.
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
  void Button_hochClick();
  void Button_runterClick();

  void VorratAnpassen();
  void Auswertung();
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

  supply::DateTime Today = supply::kZeroDate;
  std::string TodayText;
  std::string SupplyFilePath;
  storage::SavedValues SavedValues;
  bool EditMode = false;
  std::optional<storage::LineBuffer> LineBuffer;
  std::int32_t DaysPassed = 0;
  int CurrentRow = 0;
  supply::DateTime SavedDate = supply::kZeroDate;

 private:
  struct RowValues {
    std::string name, dose, stock, days, date;
    supply::Color lamp;
  };

  void MarkRow(int n);
  void SwapRows(int a, int b);
  void move_marked_row(int step);
  RowValues read_row(int n);
  void write_row(int n, RowValues const& values);
  void set_row_lamp(int n, supply::Color lamp);
  void set_fields_read_only(bool read_only);
  void fill_rows_from_saved_values();
  void show_no_supply_file();
  void warn_about_saved_date(storage::LoadResult const& loaded);
  void save();
  void leave_edit_mode();
  enum class ChangeAnswer { Overwrite, Reread, Cancel };
  ChangeAnswer ask_about_change(storage::FileChange change);

  Environment environment_;
  std::vector<std::unique_ptr<MedicationRow>> rows_;
  // What the file was when last read or written: a save replaces only that.
  storage::FileSnapshot file_seen_;
  // Whether the saved date last read can be counted from.
  supply::SavedDateFault saved_date_fault_ = supply::SavedDateFault::None;
  // The file content whose saved date was last warned about, so one file warns once.
  std::optional<storage::FileSnapshot> date_warning_given_for_;
};

}  // namespace ui
