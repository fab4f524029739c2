#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "storage/CalendarFile.h"
#include "supply/DateTime.h"
#include "supply/SupplyFileName.h"

// The window's own texts, and its questions with their answers.
namespace ui::texts {

inline constexpr std::string_view kTitle = "Wie lange komme ich mit meinen Tabletten aus ?";
inline constexpr std::string_view kViewingHint = "zum Ändern den Bearbeiten-Button drücken";
inline constexpr std::string_view kEditingHint = "nach Änderung der Daten Speichern drücken";
inline constexpr std::string_view kNoDataHint = "noch keine Daten vorhanden, bitte eingeben und speichern";
// Each button's caption marks the letter that, with Alt, presses it; the caption shown and the
// name a screen reader reads are without the mark.
inline constexpr std::string_view kEdit = "_Bearbeiten";
inline constexpr std::string_view kSave = "_Speichern";
inline constexpr std::string_view kOk = "_OK";
inline constexpr std::string_view kErrorCaption = "Fehler";
// The button that closes a dialog.
inline constexpr std::string_view kClose = "_Schließen";

// The window's captions beside the rows; the rows' headings are the table heads the terminal
// shares (program::texts).
inline constexpr std::string_view kTodayLabel = "Heutiges Datum:";
inline constexpr std::string_view kTodayUnread = "heute";  // until an opening gives the day
inline constexpr std::string_view kSavedDateLabel = "Speicherdatum:";
inline constexpr std::string_view kNoSavedDate = "noch keines";
inline constexpr std::string_view kDaysPassedLabel = "Tage vergangen:";

// What a screen reader calls a row's lamp and the save lamp, before what the lamp means.
inline std::string row_lamp_name(int n) { return "Ampel " + std::to_string(n); }
inline constexpr std::string_view kSaveLampName = "Speicherampel";

// What a screen reader calls a row's field: its column's head and the row's number.
inline std::string row_field_name(std::string_view head, int n) { return std::string(head) + " " + std::to_string(n); }
// What a screen reader tells of a row's days or date, whose text is its name.
inline std::string row_figure_description(std::string_view head, int n) {
  return std::string(head) + ", Zeile " + std::to_string(n);
}

// What a screen reader tells of the window: the program and its version.
inline std::string window_description(std::string_view comment, std::string_view version) {
  std::string text(comment);
  text += ", Version ";
  text += version;
  return text;
}

// What a screen reader says of the marked row's name and stock fields.
inline constexpr std::string_view kMarkedRow = "markierte Zeile";
inline constexpr std::string_view kUpName = "Zeile nach oben";
inline constexpr std::string_view kUpDescription =
    "verschiebt die markierte Zeile nach oben; in ihren Feldern auch Alt+↑";
inline constexpr std::string_view kDownName = "Zeile nach unten";
inline constexpr std::string_view kDownDescription =
    "verschiebt die markierte Zeile nach unten; in ihren Feldern auch Alt+↓";

// A new pack: both ways to add it to a stock instead of typing the new total.
inline constexpr std::string_view kStockTip = "Neue Packung: „+50“ anhängen oder Rechtsklick → Packung hinzufügen";
inline constexpr std::string_view kPackItem = "_Packung hinzufügen …";

// Planning ahead: lead times, order-by dates, "Reicht es bis …?", the reminder and printing.
inline constexpr std::string_view kPlan = "_Planen …";
inline constexpr std::string_view kPlanName = "Planen";
inline constexpr std::string_view kPlanTip = "Vorlaufzeiten, Bestelldaten, „Reicht es bis …?“, Erinnerung und Drucken";

// The history of saves, and taking a save back.
inline constexpr std::string_view kHistory = "_Verlauf …";
inline constexpr std::string_view kHistoryName = "Verlauf";
inline constexpr std::string_view kHistoryTip = "Jede Speicherung mit ihren Änderungen; eine Speicherung zurücknehmen";

// A button of a question and the answer it gives.
template <typename Answer>
struct Choice {
  std::string_view text;
  Answer answer;
};

// A question's buttons, from left to right; `cancel` is the answer of Escape and of closing the
// box, and the default. Each button's text marks with "_" the letter that, with Alt, chooses it.
template <typename Answer, std::size_t Count>
struct Question {
  std::array<Choice<Answer>, Count> choices;
  Answer cancel;
};

enum class UnsavedAnswer { Save, Discard, KeepEditing };
inline constexpr std::string_view kUnsavedCaption = "Tabletten";
inline constexpr Question<UnsavedAnswer, 3> kUnsavedQuestion{
    {{{"_Speichern", UnsavedAnswer::Save},
      {"_Verwerfen", UnsavedAnswer::Discard},
      {"_Abbrechen", UnsavedAnswer::KeepEditing}}},
    UnsavedAnswer::KeepEditing,
};
inline constexpr std::string_view kUnsavedText = "Die Änderungen sind noch nicht gespeichert.";

enum class ChangeAnswer { Overwrite, Reread, Cancel };
inline std::string change_caption() { return supply::with_supply_file_name(" wurde inzwischen geändert"); }
inline constexpr Question<ChangeAnswer, 3> kChangeQuestion{
    {{{"_Überschreiben", ChangeAnswer::Overwrite},
      {"_Neu einlesen", ChangeAnswer::Reread},
      {"_Abbrechen", ChangeAnswer::Cancel}}},
    ChangeAnswer::Cancel,
};
inline constexpr std::string_view kChangeChoicesExplained =
    "Überschreiben: die Eingaben trotzdem speichern.\n"
    "Neu einlesen: die Eingaben verwerfen und die Datei zeigen.\n"
    "Abbrechen: weiter bearbeiten.";
// What changed about the file since it was read or found missing, said before the question.
inline constexpr std::string_view kFileModified =
    "Ein anderes Programm hat die Datei geändert, seit sie eingelesen wurde.";
inline constexpr std::string_view kFileCreated = "Die Datei ist angelegt worden, seit sie fehlte.";
inline constexpr std::string_view kFileRemoved = "Die Datei ist gelöscht worden, seit sie eingelesen wurde.";
inline constexpr std::string_view kFileNowReadable = "Die Datei konnte nicht gelesen werden und ist jetzt lesbar.";

// What a take-back takes back: the save, or with `undo` the take-back, of the record made `when`.
inline std::string taken_back(bool undo, std::string_view when) {
  std::string text = undo ? "die Zurücknahme vom " : "die Speicherung vom ";
  text += when;
  return text;
}

// The history dialog.
inline constexpr std::string_view kHistoryList = "Speicherungen, die neueste zuerst";
inline std::string history_description() {
  return "Jede Speicherung von " + std::string(supply::kSupplyFileName) +
         " mit ihren Änderungen; die letzte lässt sich zurücknehmen";
}
// What a take-back is called when the history holds no record of the save it takes back.
inline constexpr std::string_view kOlderSave = "eine ältere Speicherung";
// What taking back the save, or with `undo` the take-back, made `when` does to the supply file.
inline std::string take_back_tip(bool undo, std::string_view when) {
  return std::string(supply::kSupplyFileName) + " wiederherstellen, wie sie vor " +
         (undo ? "der Zurücknahme vom " : "der Speicherung vom ") + std::string(when) + " war";
}
inline std::string unreadable_history(std::string_view reason) {
  return "Der Verlauf kann nicht gelesen werden: " + std::string(reason);
}

// The question for a new pack's amount.
inline std::string pack_caption(std::string_view name) { return "Packung hinzufügen: " + std::string(name); }
inline constexpr std::string_view kPackQuestion = "Wie viele Tabletten sind dazugekommen?";
inline constexpr std::string_view kPackAdd = "_Hinzufügen";
inline constexpr std::string_view kPackCancel = "_Abbrechen";

// The same question before a take-back, which has no input: `what` names what is taken back,
// "die Speicherung vom 14.12.2026 10:00:00".
inline std::string take_back_change_choices(std::string_view what) {
  std::string text = "Überschreiben: ";
  text += what;
  text += " trotzdem zurücknehmen.\nNeu einlesen: nichts zurücknehmen und die Datei zeigen.\n";
  text += "Abbrechen: nichts zurücknehmen.";
  return text;
}

// A take-back is made only of the save the history dialog named; when the history's newest
// save not taken back is another one, nothing is taken back and this is said.
inline constexpr std::string_view kTakeBackGone =
    "Der Verlauf hat sich inzwischen geändert; nichts ist zurückgenommen.";

// Before a take-back with unsaved input, which the take-back replaces: saving it first would
// make it the newest save, and the take-back would take back that instead.
enum class TakeBackInputAnswer { DiscardAndTakeBack, KeepInput };
inline constexpr Question<TakeBackInputAnswer, 2> kTakeBackInputQuestion{
    {{{"_Verwerfen", TakeBackInputAnswer::DiscardAndTakeBack}, {"_Abbrechen", TakeBackInputAnswer::KeepInput}}},
    TakeBackInputAnswer::KeepInput,
};
inline std::string take_back_input_text(std::string_view what) {
  std::string text = "Die Änderungen sind noch nicht gespeichert.\n\nVerwerfen: die Eingaben verwerfen und ";
  text += what;
  text += " zurücknehmen.\nAbbrechen: nichts zurücknehmen und weiter bearbeiten.";
  return text;
}

// Before a save that changes stocks by more than a count explains; the rows' changes follow the
// text, one a line.
enum class LargeChangeAnswer { SaveAsEntered, Back };
inline constexpr std::string_view kLargeChangeCaption = "Vorrat stark geändert";
inline constexpr Question<LargeChangeAnswer, 2> kLargeChangeQuestion{
    {{{"_Speichern", LargeChangeAnswer::SaveAsEntered}, {"_Zurück", LargeChangeAnswer::Back}}},
    LargeChangeAnswer::Back,
};
inline constexpr std::string_view kLargeChangeText =
    "Diese Vorräte ändern sich stark, ohne dass eine Packung hinzugefügt wurde:";
inline constexpr std::string_view kLargeChangeChoicesExplained =
    "Speichern: so speichern.\n"
    "Zurück: die Eingaben prüfen.";

// Asked once, after the first save into the user's data folder; either answer is kept, so the
// question never comes again. Escape and closing the box decline.
enum class ReminderAnswer { Yes, No };
inline constexpr std::string_view kReminderCaption = "Erinnerung beim Anmelden";
inline constexpr Question<ReminderAnswer, 2> kReminderQuestion{
    {{{"_Ja", ReminderAnswer::Yes}, {"_Nein", ReminderAnswer::No}}},
    ReminderAnswer::No,
};
inline constexpr std::string_view kReminderText =
    "Soll Tabletten bei jedem Anmelden melden, welche Vorräte bald zu Ende gehen?";
inline constexpr std::string_view kReminderFailure = "Die Erinnerung beim Anmelden lässt sich nicht einstellen:\n";

// The text of the button that gives `answer`, its mnemonic marked.
template <typename Answer, std::size_t Count>
constexpr std::string_view button_text(Question<Answer, Count> const& question, Answer answer) {
  for (Choice<Answer> const& choice : question.choices) {
    if (choice.answer == answer) return choice.text;
  }
  return {};
}

}  // namespace ui::texts

// The planning dialog's texts, and those of the page it prints.
namespace ui::plan_texts {

inline constexpr std::string_view kDescription =
    "Vorlaufzeiten, Bestelldaten und ob der Vorrat bis zu einem Tag reicht";
inline constexpr std::string_view kUntil = "_Reicht es bis …?";
inline constexpr std::string_view kReminder = "Beim _Anmelden erinnern";
inline constexpr std::string_view kPrint = "_Drucken …";
inline constexpr std::string_view kPrintTip = "Eine Seite mit Bestelldaten und fehlenden Tabletten drucken";
// What a screen reader calls a row's lead time field.
inline std::string lead_field_name(std::string_view name) { return "Vorlauf in Tagen: " + std::string(name); }
inline std::string no_day(std::string_view typed) {
  return "„" + std::string(typed) + "“ ist kein Tag. Bitte als TT.MM.JJJJ eingeben.";
}

// What tells a row's state.
inline constexpr std::string_view kLasts = "ja";
inline constexpr std::string_view kShort = "nein";

// The reminder at login, when the autostart entry is the user's own.
inline constexpr std::string_view kOwnEntry = "eigener Eintrag";  // beside the check box
inline constexpr std::string_view kOwnEntryDescription =
    "Der Autostart-Eintrag ist ein eigener, nicht von Tabletten geschrieben.";
inline constexpr std::string_view kOwnEntryCaption = "Eigener Autostart-Eintrag";
inline constexpr std::string_view kOwnEntryYes = "_Ja";
inline constexpr std::string_view kOwnEntryNo = "_Nein";
// Asked before the user's own entry named `entry` is replaced (`on`) or removed.
inline std::string own_entry_question(std::string_view entry, bool on) {
  return "Der Autostart-Eintrag „" + std::string(entry) +
         "“ ist ein eigener Eintrag, nicht von Tabletten geschrieben.\n" +
         (on ? "Soll Tabletten ihn durch seinen Eintrag ersetzen, der beim Anmelden erinnert?"
             : "Soll Tabletten ihn entfernen, sodass beim Anmelden keine Erinnerung mehr kommt?");
}
inline constexpr std::string_view kReminderUnavailable = "Nicht verfügbar.";

// The calendar file of order-by dates.
inline constexpr std::string_view kCalendar = "Bestelltage im _Kalender";
inline std::string calendar_description() {
  return "Hält die Bestelldaten in der Kalenderdatei " + std::string(storage::kCalendarFileName) + " neben " +
         std::string(supply::kSupplyFileName) + ", nach jedem Speichern neu geschrieben.";
}
inline constexpr std::string_view kOpenCalendar = "_Im Kalender öffnen";
inline constexpr std::string_view kOpenCalendarTip = "Die Kalenderdatei mit dem Kalenderprogramm des Desktops öffnen";

// The printed page.
inline constexpr std::string_view kPrintTitle = "Tabletten: Bestellliste";
inline std::string printed_today(std::string_view day) { return "Heute: " + std::string(day); }
inline std::string printed_saved_date(std::string_view date) { return "Gespeichert am: " + std::string(date); }
// The missing tablets' head, for the chosen day.
inline std::string missing_until(std::string_view head, std::string_view day) {
  return std::string(head) + " bis " + std::string(day);
}
inline constexpr std::string_view kNoDayChosen = "Für „Reicht es bis …?“ ist kein Tag gewählt.";
inline constexpr std::string_view kPrintFailed = "Drucken fehlgeschlagen: ";

// The heading of the next intake days of the rows with a dose on intake days, their fields'
// names for a screen reader, followed by the medication's name, and the heading of the weekday
// a weekly dose is taken on.
inline constexpr std::string_view kNextIntakeHead = "nächste Einnahme";
inline constexpr std::string_view kWeekdayHead = "Tag";
inline constexpr std::string_view kNextIntakeName = "nächste Einnahme: ";
// The heading of the rows' order marks, their boxes' names for a screen reader, followed by the
// medication's name, and what a marked box tells: "bestellt am 27.02.2027".
inline constexpr std::string_view kOrderedHead = "bestellt";
inline constexpr std::string_view kOrderedName = "bestellt: ";
inline std::string ordered_on_text(supply::DateTime day) { return "bestellt am " + supply::format_date(day); }
}  // namespace ui::plan_texts
