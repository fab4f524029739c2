#include <gdk/gdkkeysyms.h>
#include <gtk/gtk.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/HistoryList.h"
#include "handles/GLibPtr.h"
#include "program/OpenedSupply.h"
#include "storage/FileDescriptor.h"
#include "storage/History.h"
#include "storage/SupplyFile.h"
#include "ui/HistoryBox.h"
#include "widgets/MessageBox.h"
#include "window/UserActions.h"
#include "window/WindowFixture.h"

namespace window_testing {
namespace {

using namespace std::chrono_literals;

// The history of saves that "Verlauf …" shows, and taking saves back from its dialog.
class HistoryTest : public WindowTest {
 protected:
  std::string supply_path() { return box.path("Tabletten.ini"); }
  std::string history_path() { return storage::history_path(supply_path()); }
  storage::History history() { return storage::read_history(history_path()); }

  // Saves row 1's stock as `stock`, as a user does with Bearbeiten and Speichern; the file after.
  std::string save_stock(ui::TForm_Tabletten& w, std::string const& stock, int n = 1) {
    if (!w.EditMode()) w.Button_Bearbeiten.click();
    w.row(n).Edit_Vorrat.set_text(stock);
    w.Button_Bearbeiten.click();
    EXPECT_FALSE(w.EditMode()) << "the save of " << stock << " failed";
    return supply_file();
  }
};

using InHistoryBox = InDialog;

bool use_history_box(std::function<void()> const& open_it, InHistoryBox in_box) {
  return use_dialog("HistoryBox", open_it, std::move(in_box));
}

bool use_history_box(ui::TForm_Tabletten& w, InHistoryBox in_box) {
  return use_history_box([&w] { w.Button_Verlauf.click(); }, std::move(in_box));
}

std::vector<std::string> listed(GtkWidget* dialog) {
  std::vector<std::string> lines;
  GtkWidget* view = find_widget(dialog, "HistoryBox_list");
  if (view == nullptr) return {"<no list>"};
  GtkTreeModel* model = gtk_tree_view_get_model(GTK_TREE_VIEW(view));
  GtkTreeIter row;
  for (gboolean more = gtk_tree_model_get_iter_first(model, &row); more != FALSE;
       more = gtk_tree_model_iter_next(model, &row)) {
    gchar* text = nullptr;
    gtk_tree_model_get(model, &row, 0, &text, -1);
    handles::GFreePtr<gchar> const owned(text);
    lines.emplace_back(text);
  }
  return lines;
}

std::string line_text(GtkWidget* dialog, std::string const& name) {
  GtkWidget* label = find_widget(dialog, name);
  return label != nullptr && gtk_widget_get_visible(label) ? gtk_label_get_text(GTK_LABEL(label)) : "";
}

struct ButtonSeen {
  bool present = false, shown = false, enabled = false;
  std::string tooltip;
};

ButtonSeen button(GtkWidget* dialog, std::string const& name) {
  GtkWidget* widget = find_widget(dialog, name);
  if (widget == nullptr) return {};
  handles::GFreePtr<gchar> const tip(gtk_widget_get_tooltip_text(widget));
  return {true, gtk_widget_get_visible(widget) != FALSE, gtk_widget_is_sensitive(widget) != FALSE,
          tip ? tip.get() : ""};
}

void press(GtkWidget* dialog, std::string const& name) {
  GtkWidget* widget = find_widget(dialog, name);
  ASSERT_NE(widget, nullptr) << name;
  ASSERT_TRUE(gtk_widget_is_sensitive(widget)) << name << " is greyed";
  gtk_button_clicked(GTK_BUTTON(widget));
}

// Opens the dialog and presses its buttons named in `names`, one after the other.
bool press_in_history_box(ui::TForm_Tabletten& w, std::vector<std::string> const& names) {
  return use_history_box(w, [&names](GtkWidget* dialog) {
    for (std::string const& name : names) press(dialog, name);
  });
}

constexpr char const* kTakeBack = "HistoryBox_take_back";
constexpr char const* kUndo = "HistoryBox_undo";

// A screen reader tells the dialog's name and what it holds, in one sentence that names the file.
TEST_F(HistoryTest, a_reader_is_told_what_the_dialog_holds_in_a_sentence_naming_the_file) {
  write_supply_file(fixture("filled.ini"));
  auto& w = open();
  EXPECT_TRUE(use_history_box(w, [](GtkWidget* dialog) {
    AtkObject* reader = gtk_widget_get_accessible(dialog);
    EXPECT_STREQ(atk_object_get_name(reader), "Verlauf");
    EXPECT_STREQ(atk_object_get_description(reader),
                 "Jede Speicherung von Tabletten.ini mit ihren Änderungen; die letzte lässt sich zurücknehmen");
  }));
}

TEST_F(HistoryTest, a_typo_taken_back_two_weeks_on_gives_the_file_back_and_its_carry_forward) {
  std::string const original = fixture("filled.ini");
  write_supply_file(original);
  auto& w = open();
  save_stock(w, "5");  // meant 50
  ASSERT_EQ(history().records.size(), 1U);
  EXPECT_EQ(history().records[0].before, original);
  ASSERT_EQ(history().records[0].changes.size(), 1U);
  EXPECT_NE(history().records[0].changes[0].find("Blutdruck 5 mg: Vorrat 29 → 5"), std::string::npos);
  EXPECT_FALSE(history().records[0].taken.empty()) << "13 days were carried forward at the opening";

  today = supply::add_days(today, 14);
  auto& later = open();
  ShownRow const typo = shown(later, 1);
  std::vector<std::string> before_take_back, after_take_back;
  ASSERT_TRUE(use_history_box(later, [&](GtkWidget* dialog) {
    before_take_back = listed(dialog);
    press(dialog, kTakeBack);
    after_take_back = listed(dialog);
  }));
  EXPECT_EQ(supply_file(), original);
  // Exactly what a window opening the first file on that day shows: as if the typo was never saved.
  program::OpenedSupply const expected = program::open_supply(supply_path(), today);
  ASSERT_FALSE(expected.rows.empty());
  EXPECT_EQ(later.row(1).Edit_Vorrat.text(), expected.rows[0].figures.stock_text);
  EXPECT_EQ(later.row(1).Label_Tage.caption(), expected.rows[0].figures.days_text);
  EXPECT_NE(later.row(1).Edit_Vorrat.text(), typo.stock);
  EXPECT_EQ(later.Label_Altdatum.caption(), "01.12.2026");
  expect_viewing(later);

  ASSERT_EQ(before_take_back.size(), 1U);
  EXPECT_NE(before_take_back[0].find("14.12.2026 10:00:00"), std::string::npos) << before_take_back[0];
  EXPECT_NE(before_take_back[0].find("Blutdruck 5 mg"), std::string::npos) << before_take_back[0];
  ASSERT_EQ(after_take_back.size(), 2U);
  EXPECT_NE(after_take_back[0].find("zurückgenommen"), std::string::npos) << after_take_back[0];
  EXPECT_EQ(after_take_back[1], before_take_back[0]);
  storage::History const recorded = history();
  ASSERT_EQ(recorded.records.size(), 2U);
  EXPECT_EQ(recorded.records[1].kind, storage::HistoryRecord::Kind::TakenBack);
  EXPECT_EQ(recorded.records[1].takes_back, recorded.records[0].number);
}

TEST_F(HistoryTest, taking_back_walks_one_save_back_each_time_and_a_take_back_can_be_undone) {
  std::string const original = fixture("filled.ini");
  write_supply_file(original);
  auto& w = open();
  std::string const first = save_stock(w, "50");
  std::string const second = save_stock(w, "60");
  struct Step {
    char const* button;
    std::string const& file;
    bool undo_offered;  // afterwards
  };
  // A take-back can be undone; the undo itself is no take-back of a save, so the save it put
  // back is the next to take back.
  std::vector<Step> const steps = {{kTakeBack, first, true},
                                   {kTakeBack, original, true},
                                   {kUndo, first, false},
                                   {kTakeBack, original, true},
                                   {kUndo, first, false}};
  for (std::size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE(std::to_string(i) + ": " + steps[i].button);
    ButtonSeen undo;
    ASSERT_TRUE(use_history_box(w, [&](GtkWidget* dialog) {
      press(dialog, steps[i].button);
      undo = button(dialog, kUndo);
    }));
    EXPECT_EQ(supply_file(), steps[i].file);
    EXPECT_EQ(history().records.size(), 3 + i);
    EXPECT_EQ(undo.shown, steps[i].undo_offered);
  }
  EXPECT_TRUE(questions.empty()) << questions.front();
  EXPECT_NE(second, first);

  // The terminal lists every save and take-back the window made, each by its number and kind.
  storage::History const recorded = history();
  cli::CommandOutput const listed_on_terminal = cli::history_list(recorded, history_path());
  EXPECT_EQ(listed_on_terminal.exit_code, program::ExitCode::Ok);
  std::istringstream lines(listed_on_terminal.out);
  std::map<std::string, std::string> kinds;  // number → kind, as the table's lines give them
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string number, date, time, kind;
    if (words >> number >> date >> time >> kind && !number.empty() && std::isdigit(number[0]) != 0) {
      kinds[number] = kind;
    }
  }
  ASSERT_EQ(kinds.size(), recorded.records.size()) << listed_on_terminal.out;
  for (storage::HistoryRecord const& record : recorded.records) {
    bool const save = record.kind == storage::HistoryRecord::Kind::Save;
    EXPECT_EQ(kinds[std::to_string(record.number)], save ? "gespeichert" : "zurückgenommen") << record.number;
  }
}

// Opening the window reads the supply file and nothing else of the folder: the history is
// opened only when it is shown or written.
TEST_F(HistoryTest, opening_the_window_leaves_the_history_unread) {
  write_supply_file(fixture("filled.ini"));
  auto& first = open();
  save_stock(first, "50");
  ASSERT_TRUE(box.exists(std::string(storage::kHistoryFileName)));
  storage::FileDescriptor const watch(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
  ASSERT_TRUE(watch.valid());
  ASSERT_GE(::inotify_add_watch(watch.get(), history_path().c_str(), IN_OPEN), 0);
  auto const opened_since = [&watch] {
    std::array<char, 4096> events{};
    return ::read(watch.get(), events.data(), events.size()) > 0;
  };

  today = supply::add_days(today, 3);
  auto& w = open();
  ASSERT_TRUE(testing_support::run_until_at_rest());
  EXPECT_FALSE(opened_since()) << "the opening opened the history";
  EXPECT_TRUE(use_history_box(w, {}));
  EXPECT_TRUE(opened_since()) << "the dialog never opened the history, so this watch could see nothing";
}

TEST_F(HistoryTest, a_file_changed_by_another_program_since_brings_the_change_question) {
  std::string const original = fixture("filled.ini");
  write_supply_file(original);
  auto& w = open();
  save_stock(w, "50");
  std::string const other = original + "Vorrat9=3\n";
  struct Case {
    ui::texts::ChangeAnswer answer;
    std::string const& file_after;
  };
  std::vector<Case> const cases = {{Cancel, other}, {Overwrite, original}};
  for (Case const& c : cases) {
    SCOPED_TRACE(std::string(button_text(ui::texts::kChangeQuestion, c.answer)));
    write_supply_file(other);
    questions.clear();
    answer = c.answer;
    ASSERT_TRUE(press_in_history_box(w, {kTakeBack}));
    ASSERT_EQ(questions.size(), 1U);
    EXPECT_EQ(questions[0].caption, ui::texts::change_caption());
    EXPECT_EQ(supply_file(), c.file_after);
  }
  // The take-back kept the other program's file, so undoing it gives that back.
  answer = Cancel;
  questions.clear();
  ASSERT_TRUE(press_in_history_box(w, {kUndo}));
  EXPECT_EQ(supply_file(), other);
  EXPECT_TRUE(questions.empty());
}

TEST_F(HistoryTest, unsaved_input_is_asked_about_before_anything_is_taken_back) {
  write_supply_file(fixture("filled.ini"));
  auto& w = open();
  std::string const saved = save_stock(w, "50");
  w.Button_Bearbeiten.click();
  w.row(2).Edit_Vorrat.set_text("77");
  answer = Cancel;  // "Abbrechen": keep editing
  ASSERT_TRUE(press_in_history_box(w, {kTakeBack}));
  ASSERT_EQ(questions.size(), 1U);
  EXPECT_EQ(questions[0].caption, ui::texts::kUnsavedCaption);
  EXPECT_EQ(questions[0].text, ui::texts::take_back_input_text("die Speicherung vom 14.12.2026 10:00:00"));
  EXPECT_EQ(question_buttons, (std::vector<std::string>{"Verwerfen", "Abbrechen"}));
  EXPECT_EQ(supply_file(), saved);
  expect_editing(w);
  EXPECT_EQ(w.row(2).Edit_Vorrat.text(), "77");
}

// Save 500, type 777, take back: the save of 500 is what the button named and what goes, and
// the 777 is never written; the input question offers no save.
TEST_F(HistoryTest, a_take_back_with_unsaved_input_takes_back_the_save_it_named) {
  std::string const original = fixture("filled.ini");
  write_supply_file(original);
  auto& w = open();
  today += 1.0 / 24.0;
  std::string const saved = save_stock(w, "500");
  ASSERT_EQ(history().records.size(), 1U);
  today += 1.0 / 24.0;
  w.Button_Bearbeiten.click();
  w.row(1).Edit_Vorrat.set_text("777");
  questions.clear();
  ButtonSeen named;
  // Any answer that saved would be wrong; the question must offer "Verwerfen" to go on.
  answer = Cancel;
  widgets::set_question_box_recorder(
      [this](std::string_view caption, std::string_view text, std::vector<std::string_view> const& buttons) {
        questions.push_back({std::string(caption), std::string(text)});
        question_buttons.clear();
        for (std::string_view const b : buttons) question_buttons.push_back(without_mnemonic(b));
        return chosen_button(buttons, DiscardAndTakeBack);
      });
  ASSERT_TRUE(use_history_box(w, [&named](GtkWidget* dialog) {
    named = button(dialog, kTakeBack);
    press(dialog, kTakeBack);
  }));
  EXPECT_NE(named.tooltip.find("vor der Speicherung vom 14.12.2026 11:00:00"), std::string::npos) << named.tooltip;
  ASSERT_EQ(questions.size(), 1U);
  EXPECT_EQ(question_buttons, (std::vector<std::string>{"Verwerfen", "Abbrechen"}));
  EXPECT_EQ(questions[0].text, ui::texts::take_back_input_text("die Speicherung vom 14.12.2026 11:00:00"));
  EXPECT_EQ(supply_file(), original);
  storage::History const recorded = history();
  ASSERT_EQ(recorded.records.size(), 2U);
  EXPECT_EQ(recorded.records[1].kind, storage::HistoryRecord::Kind::TakenBack);
  EXPECT_EQ(recorded.records[1].takes_back, recorded.records[0].number);
  EXPECT_EQ(recorded.records[1].before, saved);
  expect_viewing(w);
  EXPECT_EQ(w.row(1).Edit_Vorrat.text(), filled_row(1).stock);
  EXPECT_TRUE(messages.empty()) << messages.front();
}

// The change question before a take-back speaks of the take-back: there is no input to save.
TEST_F(HistoryTest, the_change_question_before_a_take_back_names_the_take_back) {
  std::string const original = fixture("filled.ini");
  write_supply_file(original);
  auto& w = open();
  std::string const saved = save_stock(w, "50");
  std::string const other = original + "Vorrat9=3\n";
  struct Case {
    char const* button;
    char const* what;
  };
  for (Case const& c : {Case{kTakeBack, "die Speicherung vom 14.12.2026 10:00:00"},
                        Case{kUndo, "die Zurücknahme vom 14.12.2026 10:00:00"}}) {
    SCOPED_TRACE(c.button);
    write_supply_file(other);
    questions.clear();
    answer = Overwrite;
    ASSERT_TRUE(press_in_history_box(w, {c.button}));
    ASSERT_EQ(questions.size(), 1U);
    EXPECT_EQ(questions[0].caption, ui::texts::change_caption());
    EXPECT_EQ(questions[0].text, box.path("Tabletten.ini") +
                                     "\nEin anderes Programm hat die Datei geändert, seit sie eingelesen wurde.\n\n" +
                                     ui::texts::take_back_change_choices(c.what));
    EXPECT_EQ(questions[0].text.find("Eingaben"), std::string::npos) << questions[0].text;
    EXPECT_EQ(question_buttons, (std::vector<std::string>{"Überschreiben", "Neu einlesen", "Abbrechen"}));
  }
  EXPECT_EQ(supply_file(), other);  // the undo put back what the take-back had overwritten
  EXPECT_NE(saved, other);
}

// A take-back goes only while the record the dialog named is the one to take back: another
// window's save meanwhile is not taken back unseen.
TEST_F(HistoryTest, a_history_changed_since_the_dialog_showed_it_takes_nothing_back) {
  write_supply_file(fixture("filled.ini"));
  auto& w = open();
  std::string const saved = save_stock(w, "50");
  ASSERT_TRUE(use_history_box(w, [this, &saved](GtkWidget* dialog) {
    storage::HistoryRecord other;
    other.when = "14.12.2026 10:30:00";
    other.before = saved;
    other.changes = {"Blutdruck 5 mg: Vorrat 50 → 40 (-10)"};
    ASSERT_EQ(storage::append_history(history_path(), other), "");
    press(dialog, kTakeBack);
  }));
  EXPECT_EQ(messages, (std::vector<Message>{{"Fehler", std::string(ui::texts::kTakeBackGone)}}));
  EXPECT_EQ(supply_file(), saved);
  EXPECT_EQ(history().records.size(), 2U);
}

TEST_F(HistoryTest, the_take_back_is_greyed_with_the_reason_when_nothing_is_left) {
  write_supply_file(fixture("filled.ini"));
  auto& w = open();
  ButtonSeen none, some, all_taken_back;
  std::string damage;
  ASSERT_TRUE(use_history_box(w, [&](GtkWidget* dialog) {
    none = button(dialog, kTakeBack);
    damage = line_text(dialog, "HistoryBox_damage");
  }));
  save_stock(w, "50");
  ASSERT_TRUE(use_history_box(w, [&](GtkWidget* dialog) {
    some = button(dialog, kTakeBack);
    press(dialog, kTakeBack);
    all_taken_back = button(dialog, kTakeBack);
  }));
  EXPECT_TRUE(none.present && none.shown);
  EXPECT_FALSE(none.enabled);
  EXPECT_EQ(none.tooltip, ui::history_texts::kNothingToTakeBack);
  EXPECT_TRUE(some.enabled);
  EXPECT_NE(some.tooltip.find("14.12.2026 10:00:00"), std::string::npos) << some.tooltip;
  EXPECT_FALSE(all_taken_back.enabled);
  EXPECT_EQ(all_taken_back.tooltip, ui::history_texts::kAllTakenBack);
  EXPECT_EQ(damage, "");
}

TEST_F(HistoryTest, damaged_records_are_named_in_the_dialog) {
  write_supply_file(fixture("filled.ini"));
  auto& w = open();
  save_stock(w, "50");
  box.write(std::string(storage::kHistoryFileName), box.read(std::string(storage::kHistoryFileName)) + "Müll\n");
  storage::History const damaged = history();
  ASSERT_GT(damaged.unreadable, 0U);
  std::string damage;
  std::vector<std::string> lines;
  ASSERT_TRUE(use_history_box(w, [&](GtkWidget* dialog) {
    damage = line_text(dialog, "HistoryBox_damage");
    lines = listed(dialog);
  }));
  EXPECT_EQ(damage, ui::history_damage_note(damaged));
  EXPECT_NE(damage.find("konnte"), std::string::npos) << damage;
  EXPECT_EQ(lines.size(), 1U);
}

TEST_F(HistoryTest, a_damaged_record_costs_no_other_and_the_error_box_tells_once_where_it_went) {
  write_supply_file(fixture("filled.ini"));
  auto& w = open();
  for (std::string const stock : {"50", "51", "52"}) save_stock(w, stock);
  std::string const name(storage::kHistoryFileName);
  std::string text = box.read(name);
  std::size_t const second = text.find("== Eintrag 2:");
  ASSERT_NE(second, std::string::npos);
  text[text.find("Zeit: ", second) + 8] = 'X';
  box.write(name, text);
  messages.clear();

  save_stock(w, "53");
  ASSERT_EQ(messages.size(), 1U);
  EXPECT_EQ(messages[0].caption, ui::texts::kErrorCaption);
  std::string const side = box.path(storage::kHistorySetAsideFileName);
  EXPECT_NE(messages[0].text.find(side), std::string::npos) << messages[0];
  EXPECT_NE(messages[0].text.find("nach Eintrag 1"), std::string::npos) << messages[0];
  std::vector<std::size_t> numbers;
  for (auto const& record : history().records) numbers.push_back(record.number);
  EXPECT_EQ(numbers, (std::vector<std::size_t>{1, 3, 4}));
  EXPECT_EQ(history().unreadable, 0U);
  EXPECT_TRUE(box.exists(std::string(storage::kHistorySetAsideFileName)));

  save_stock(w, "54");
  EXPECT_EQ(messages.size(), 1U) << "told once, as the damage was moved";
  EXPECT_EQ(history().records.back().number, 5U);
}

TEST_F(HistoryTest, an_editor_trimming_trailing_blanks_costs_no_record) {
  write_supply_file(fixture("filled.ini"));
  auto& w = open();
  for (std::string const stock : {"50", "51", "52", "53"}) save_stock(w, stock);
  std::string const command = "sed -i 's/[ \\t]*$//' '" + history_path() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  messages.clear();
  save_stock(w, "54");
  EXPECT_TRUE(messages.empty()) << messages.front();
  storage::History const recorded = history();
  EXPECT_EQ(recorded.unreadable, 0U);
  ASSERT_EQ(recorded.records.size(), 5U);
  EXPECT_EQ(recorded.records.back().number, 5U);
  EXPECT_NE(recorded.records.back().before->find("\nVorrat1=53\n"), std::string::npos);
}

TEST_F(HistoryTest, a_history_that_is_a_link_is_refused_and_the_save_stands) {
  write_supply_file(fixture("filled.ini"));
  box.write("notizen.txt", "Meine Notizen\n");
  ASSERT_EQ(::symlink("notizen.txt", history_path().c_str()), 0);
  auto& w = open();
  messages.clear();
  EXPECT_NE(save_stock(w, "60").find("\nVorrat1=60\n"), std::string::npos);
  ASSERT_EQ(messages.size(), 1U);
  EXPECT_EQ(messages[0].caption, ui::texts::kErrorCaption);
  EXPECT_NE(messages[0].text.find("symbolische Verknüpfung"), std::string::npos) << messages[0];
  EXPECT_NE(messages[0].text.find("ist trotzdem gespeichert"), std::string::npos) << messages[0];
  EXPECT_EQ(box.read("notizen.txt"), "Meine Notizen\n");
}

TEST_F(HistoryTest, a_history_that_cannot_be_written_costs_no_save) {
  write_supply_file(fixture("filled.ini"));
  auto& w = open();
  struct Case {
    char const* how;
    std::function<void()> spoil, mend;
  };
  std::string const folder = without_end(box.dir());
  std::vector<Case> const cases = {
      {"a directory", [this] { ASSERT_EQ(::mkdir(history_path().c_str(), 0755), 0); },
       [this] { ASSERT_EQ(::rmdir(history_path().c_str()), 0); }},
      {"a read-only folder", [&folder] { ASSERT_EQ(::chmod(folder.c_str(), 0555), 0); },
       [&folder] { ASSERT_EQ(::chmod(folder.c_str(), 0755), 0); }},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.how);
    c.spoil();
    messages.clear();
    for (std::string const stock : {"50", "51"}) {
      EXPECT_NE(save_stock(w, stock).find("\nVorrat1=" + stock + "\n"), std::string::npos) << stock;
    }
    c.mend();
    ASSERT_EQ(messages.size(), 2U) << "each save tells of the history";
    for (Message const& message : messages) {
      EXPECT_EQ(message.caption, ui::texts::kErrorCaption);
      EXPECT_NE(message.text.find(storage::kHistoryFileName), std::string::npos) << message;
      EXPECT_NE(message.text.find("Verlauf"), std::string::npos) << message;
    }
  }
  // Written again once it can be.
  save_stock(w, "52");
  EXPECT_EQ(history().records.size(), 1U);
}

TEST_F(HistoryTest, the_pack_box_offers_the_amount_last_added_according_to_the_history) {
  write_supply_file(fixture("filled.ini"));
  auto& w = open();
  EXPECT_EQ(add_pack(w, 2, "30").initial, "");
  w.Button_Bearbeiten.click();
  ASSERT_FALSE(w.EditMode());
  std::vector<std::pair<std::string, int>> const packs = {{"Vitamin D", 30}};
  EXPECT_EQ(history().records.back().packs, packs);
  auto& next = open();
  EXPECT_EQ(add_pack(next, 2, "", GDK_Escape).initial, "30");
  EXPECT_EQ(add_pack(next, 3, "", GDK_Escape).initial, "") << "Schmerzmittel had no pack";
}

TEST_F(HistoryTest, two_windows_saving_in_turn_record_every_save_with_the_file_before_it) {
  std::string const original = fixture("filled.ini");
  write_supply_file(original);
  auto& first = open();
  ui::TForm_Tabletten second(ui::Environment{[this] { return today; }, directory, 1.0});
  constexpr int kSaves = 100;
  std::vector<std::string> files = {original};
  for (int i = 0; i < kSaves; ++i) {
    ui::TForm_Tabletten& w = i % 2 == 0 ? first : second;
    // A user switching to the window has it open the file again.
    w.FormActivate();
    files.push_back(save_stock(w, std::to_string(100 + i)));
  }
  EXPECT_TRUE(questions.empty()) << questions.front();
  EXPECT_TRUE(messages.empty()) << messages.front();
  storage::History const recorded = history();
  ASSERT_EQ(recorded.records.size(), static_cast<std::size_t>(kSaves));
  EXPECT_EQ(recorded.unreadable, 0U);
  for (int i = 0; i < kSaves; ++i) {
    auto const k = static_cast<std::size_t>(i);
    EXPECT_EQ(recorded.records[k].before, files[k]) << i;
    EXPECT_EQ(recorded.records[k].written_digest, storage::FileSnapshot::of_contents(files[k + 1]).digest) << i;
    EXPECT_EQ(recorded.records[k].number, k + 1);
  }
}

}  // namespace
}  // namespace window_testing
