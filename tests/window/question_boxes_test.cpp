#include <gdk/gdkkeysyms.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "handles/SignalConnection.h"
#include "ui/WindowTexts.h"
#include "widgets/Form.h"
#include "widgets/MessageBox.h"
#include "window/UserActions.h"
#include "window/WindowFixture.h"

namespace window_testing {
namespace {

// The program's questions as real boxes: the default ("Abbrechen", before a large change of
// stock "Zurück") holds the focus, so Return keeps the input, as Escape and closing the box do;
// only the box's other answers act on it.
class QuestionBoxTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    // Comes after the base set-up, so that the empty recorder is the one left in force.
    widgets::set_question_box_recorder({});
  }
};

// What a box showed when it was answered.
struct Seen {
  std::string caption, text, focused;
  std::vector<std::string> buttons;    // from left to right, as shown
  std::vector<guint> mnemonics;        // each button's key that, with Alt, presses it; GDK_VoidSymbol for none
  std::optional<GtkMessageType> kind;  // what the icon of an alert tells; none for another dialog
  int lines = 0;                       // of text on the screen
};

// The lines the shown labels of a box's text take on the screen.
int lines_shown(GtkWidget* widget, GtkWidget* buttons) {
  if (widget == buttons || !gtk_widget_get_visible(widget)) return 0;
  if (GTK_IS_LABEL(widget)) return pango_layout_get_line_count(gtk_label_get_layout(GTK_LABEL(widget)));
  int lines = 0;
  if (GTK_IS_CONTAINER(widget)) {
    GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
    for (GList* child = children; child != nullptr; child = child->next) {
      lines += lines_shown(GTK_WIDGET(child->data), buttons);
    }
    g_list_free(children);
  }
  return lines;
}

// The key that, with Alt, presses `button`: its label's mnemonic, where the label belongs to it.
guint mnemonic_of(GtkWidget* button) {
  GtkWidget* label = gtk_bin_get_child(GTK_BIN(button));
  // A button made from a stock id holds its label inside an alignment.
  if (label != nullptr && GTK_IS_ALIGNMENT(label)) label = gtk_bin_get_child(GTK_BIN(label));
  if (label != nullptr && GTK_IS_BOX(label)) {
    GList* parts = gtk_container_get_children(GTK_CONTAINER(label));
    label = nullptr;
    for (GList* part = parts; part != nullptr; part = part->next) {
      if (GTK_IS_LABEL(part->data)) label = GTK_WIDGET(part->data);
    }
    g_list_free(parts);
  }
  if (label == nullptr || !GTK_IS_LABEL(label) || gtk_label_get_mnemonic_widget(GTK_LABEL(label)) != button) {
    return GDK_VoidSymbol;
  }
  return gtk_label_get_mnemonic_keyval(GTK_LABEL(label));
}

Seen what_the_box_shows(GtkWidget* dialog) {
  Seen seen{gtk_window_get_title(GTK_WINDOW(dialog)), box_text(dialog), "", {}, {}, std::nullopt, 0};
  if (GTK_IS_MESSAGE_DIALOG(dialog)) {
    GtkMessageType kind = GTK_MESSAGE_OTHER;
    g_object_get(dialog, "message-type", &kind, nullptr);
    seen.kind = kind;
  }
  seen.lines = lines_shown(GTK_DIALOG(dialog)->vbox, gtk_dialog_get_action_area(GTK_DIALOG(dialog)));
  GList* buttons = gtk_container_get_children(GTK_CONTAINER(gtk_dialog_get_action_area(GTK_DIALOG(dialog))));
  std::map<int, GtkWidget*> by_place;
  for (GList* item = buttons; item != nullptr; item = item->next) {
    by_place[GTK_WIDGET(item->data)->allocation.x] = GTK_WIDGET(item->data);
  }
  g_list_free(buttons);
  for (auto const& [left, button] : by_place) {
    seen.buttons.push_back(without_mnemonic(gtk_button_get_label(GTK_BUTTON(button))));
    seen.mnemonics.push_back(mnemonic_of(button));
  }
  GtkWidget* focused = gtk_window_get_focus(GTK_WINDOW(dialog));
  if (focused != nullptr && GTK_IS_BUTTON(focused)) {
    seen.focused = without_mnemonic(gtk_button_get_label(GTK_BUTTON(focused)));
  }
  return seen;
}

void click_button(GtkWidget* dialog, std::string const& shown) {
  GList* buttons = gtk_container_get_children(GTK_CONTAINER(gtk_dialog_get_action_area(GTK_DIALOG(dialog))));
  for (GList* item = buttons; item != nullptr; item = item->next) {
    if (shown == without_mnemonic(gtk_button_get_label(GTK_BUTTON(item->data)))) {
      gtk_button_clicked(GTK_BUTTON(item->data));
    }
  }
  g_list_free(buttons);
}

// Answers a box once it has the focus, as a user does, and remembers what it showed.
class BoxAnswerer {
 public:
  // A timeout also fires inside a nested main loop, so it can reach a box while the call that
  // opened it has not yet returned.
  BoxAnswerer() { source_ = g_timeout_add(20, &BoxAnswerer::look, this); }
  // The timer holds a bare pointer to this object, so it has to go first; its callback always
  // continues, so the source still exists here.
  ~BoxAnswerer() { g_source_remove(source_); }
  // A copy would remove the same timer a second time when destroyed.
  BoxAnswerer(BoxAnswerer const&) = delete;
  BoxAnswerer& operator=(BoxAnswerer const&) = delete;

  // The next box is answered by `answer`.
  void expect_box(std::function<void(GtkWidget*)> answer) {
    answer_ = std::move(answer);
    // Emptied for each step, so one entry afterwards means that exactly one box was answered in
    // it.
    seen.clear();
  }
  std::vector<Seen> seen;

 private:
  static gboolean look(gpointer self) {
    auto& answerer = *static_cast<BoxAnswerer*>(self);
    GList* windows = gtk_window_list_toplevels();
    GtkWidget* dialog = nullptr;
    for (GList* item = windows; item != nullptr; item = item->next) {
      if (GTK_IS_DIALOG(item->data) && gtk_window_is_active(GTK_WINDOW(item->data))) dialog = GTK_WIDGET(item->data);
    }
    g_list_free(windows);
    // Without an armed answer a box is left alone and the timer keeps looking.
    if (dialog == nullptr || !answerer.answer_) return G_SOURCE_CONTINUE;
    // Recorded before answering, since the answer may close the box.
    answerer.seen.push_back(what_the_box_shows(dialog));
    // The answer is taken out before it runs, so a later tick, even one during the answer, cannot
    // use it twice.
    std::exchange(answerer.answer_, nullptr)(dialog);
    return G_SOURCE_CONTINUE;
  }

  std::function<void(GtkWidget*)> answer_;
  guint source_ = 0;
};

TEST_F(QuestionBoxTest, the_default_holds_the_focus_and_escape_return_and_closing_choose_it) {
  std::string const other = "LetztesDatum=14.12.2026\nMedikament2=Anders\nEinnahme2=1 tgl.\nVorrat2=3\n";
  // How the box is brought up: OK or the window's close request with unsaved input, Speichern
  // while the file has been changed by another program, or Speichern alone.
  enum class Asking { Ok, Close, Speichern, SpeichernAlone };
  // What the answer does: the input is kept for editing, the program ends without saving it, or
  // it is saved.
  enum class Outcome { Kept, Ended, Saved };
  struct Question {
    char const* what;
    std::string caption, text;
    std::vector<std::string> buttons;
    std::vector<guint> mnemonics;
    std::string file_kept;              // the file while the input is kept
    std::string stock = "99";           // typed into row 1 before the question
    std::string focused = "Abbrechen";  // the default
  };
  Question const unsaved{"unsaved input",
                         "Tabletten",
                         "Die Änderungen sind noch nicht gespeichert.",
                         {"Speichern", "Verwerfen", "Abbrechen"},
                         {GDK_s, GDK_v, GDK_a},
                         fixture("filled.ini")};
  Question const changed{"the file changed meanwhile",
                         "Tabletten.ini wurde inzwischen geändert",
                         box.path("Tabletten.ini") +
                             "\nEin anderes Programm hat die Datei geändert, seit sie eingelesen wurde.\n\n"
                             "Überschreiben: die Eingaben trotzdem speichern.\n"
                             "Neu einlesen: die Eingaben verwerfen und die Datei zeigen.\n"
                             "Abbrechen: weiter bearbeiten.",
                         {"Überschreiben", "Neu einlesen", "Abbrechen"},
                         {GDK_udiaeresis, GDK_n, GDK_a},
                         other};
  Question const large{"a large change of stock",
                       std::string(ui::texts::kLargeChangeCaption),
                       "Diese Vorräte ändern sich stark, ohne dass eine Packung hinzugefügt wurde:\n\n"
                       "Blutdruck 5 mg: Vorrat 29 → 529 (+500)\n\n"
                       "Speichern: so speichern.\n"
                       "Zurück: die Eingaben prüfen.",
                       {"Speichern", "Zurück"},
                       {GDK_s, GDK_z},
                       fixture("filled.ini"),
                       "529",
                       "Zurück"};
  struct Step {
    char const* what;
    Asking asking;
    void (*answer)(GtkWidget* dialog);
    Outcome outcome;
  };
  auto const escape = [](GtkWidget* dialog) { press_key(dialog, GDK_Escape); };
  auto const enter = [](GtkWidget* dialog) { press_key(dialog, GDK_Return); };
  auto const close = [](GtkWidget* dialog) { send_delete_event(dialog); };
  std::vector<std::pair<Question const*, std::vector<Step>>> const questions_asked = {
      {&unsaved,
       {{"Escape", Asking::Ok, escape, Outcome::Kept},
        {"Return", Asking::Close, enter, Outcome::Kept},
        {"closing the box", Asking::Close, close, Outcome::Kept},
        {"Verwerfen", Asking::Ok, [](GtkWidget* dialog) { click_button(dialog, "Verwerfen"); }, Outcome::Ended}}},
      {&changed,
       {{"Escape", Asking::Speichern, escape, Outcome::Kept},
        {"Return", Asking::Speichern, enter, Outcome::Kept},
        {"closing the box", Asking::Speichern, close, Outcome::Kept},
        {"Überschreiben", Asking::Speichern, [](GtkWidget* dialog) { click_button(dialog, "Überschreiben"); },
         Outcome::Saved}}},
      {&large,
       {{"Escape", Asking::SpeichernAlone, escape, Outcome::Kept},
        {"Return", Asking::SpeichernAlone, enter, Outcome::Kept},
        {"closing the box", Asking::SpeichernAlone, close, Outcome::Kept},
        {"Speichern", Asking::SpeichernAlone, [](GtkWidget* dialog) { click_button(dialog, "Speichern"); },
         Outcome::Saved}}},
  };

  BoxAnswerer answerer;
  for (auto const& [question, steps] : questions_asked) {
    SCOPED_TRACE(question->what);
    write_supply_file(fixture("filled.ini"));
    auto& w = open();
    w.Button_Bearbeiten.click();
    w.row(1).Edit_Vorrat.set_text(question->stock);
    for (Step const& step : steps) {
      SCOPED_TRACE(step.what);
      answerer.expect_box(step.answer);
      bool ended = false;
      switch (step.asking) {
        case Asking::Ok: ended = ends_the_loop(w, Ending::Ok); break;
        case Asking::Close: ended = ends_the_loop(w, Ending::Close); break;
        case Asking::Speichern: write_supply_file(other); [[fallthrough]];
        case Asking::SpeichernAlone: w.Button_Bearbeiten.click(); break;
      }
      EXPECT_EQ(ended, step.outcome == Outcome::Ended);
      ASSERT_EQ(answerer.seen.size(), 1U) << "the box was not answered";
      Seen const& seen = answerer.seen[0];
      EXPECT_EQ(seen.caption, question->caption);
      EXPECT_EQ(seen.text, question->text);
      EXPECT_EQ(seen.buttons, question->buttons);
      EXPECT_EQ(seen.mnemonics, question->mnemonics);
      EXPECT_EQ(seen.focused, question->focused);
      // An alert that asks, its text's lines as the text breaks them.
      EXPECT_EQ(seen.kind, GTK_MESSAGE_QUESTION);
      EXPECT_EQ(seen.lines, std::count(seen.text.begin(), seen.text.end(), '\n') + 1) << seen.text;
      switch (step.outcome) {
        case Outcome::Kept:
        case Outcome::Ended:
          EXPECT_EQ(supply_file(), question->file_kept);
          EXPECT_EQ(w.row(1).Edit_Vorrat.text(), question->stock);
          EXPECT_TRUE(w.EditMode());
          break;
        case Outcome::Saved:
          expect_viewing(w);
          EXPECT_NE(supply_file().find("Vorrat1=" + question->stock + "\n"), std::string::npos) << supply_file();
          break;
      }
    }
  }
  EXPECT_TRUE(messages.empty());
}

// Every button of the program's questions marks one letter, a different one in each question.
TEST(QuestionTexts, every_button_marks_a_letter_of_its_own) {
  struct Asked {
    char const* what;
    std::vector<std::string_view> buttons;
  };
  auto const buttons_of = [](auto const& question) {
    std::vector<std::string_view> texts;
    for (auto const& choice : question.choices) texts.push_back(choice.text);
    return texts;
  };
  std::vector<Asked> const questions = {
      {"unsaved input", buttons_of(ui::texts::kUnsavedQuestion)},
      {"the file changed meanwhile", buttons_of(ui::texts::kChangeQuestion)},
      {"the reminder at login", buttons_of(ui::texts::kReminderQuestion)},
      {"unsaved input before a take-back", buttons_of(ui::texts::kTakeBackInputQuestion)},
      {"a large change of stock", buttons_of(ui::texts::kLargeChangeQuestion)},
  };
  for (Asked const& asked : questions) {
    SCOPED_TRACE(asked.what);
    std::vector<std::string> letters;
    for (std::string_view const text : asked.buttons) {
      std::size_t const mark = text.find('_');
      ASSERT_NE(mark, std::string_view::npos) << text;
      EXPECT_EQ(text.find('_', mark + 1), std::string_view::npos) << text;
      ASSERT_LT(mark + 1, text.size()) << text;
      // One letter, which may take two bytes in UTF-8 ("Ü").
      gunichar const letter = g_utf8_get_char(text.data() + mark + 1);
      EXPECT_TRUE(g_unichar_isalpha(letter) != FALSE) << text;
      letters.push_back(std::to_string(g_unichar_tolower(letter)));
    }
    std::vector<std::string> distinct = letters;
    std::sort(distinct.begin(), distinct.end());
    EXPECT_EQ(std::unique(distinct.begin(), distinct.end()), distinct.end()) << "a letter marked twice";
  }
}

void note_response(GtkDialog* /*dialog*/, gint response, gpointer seen) noexcept {
  *static_cast<gint*>(seen) = response;
}

// The program's other boxes mark a letter on every button too: the "Fehler" box and the pack box.
TEST_F(QuestionBoxTest, the_error_box_and_the_pack_box_mark_a_letter_on_every_button) {
  widgets::set_message_box_recorder({});
  write_supply_file(fixture("filled.ini"));
  auto& w = open();
  BoxAnswerer answerer;
  answerer.expect_box([](GtkWidget* dialog) {
    gint response = GTK_RESPONSE_NONE;
    handles::SignalConnection const watch =
        handles::connect_signal(dialog, "response", note_response, &response, handles::Order::After);
    press_key(dialog, GDK_o, GDK_MOD1_MASK);
    if (!pump_until([&response] { return response != GTK_RESPONSE_NONE; })) {
      ADD_FAILURE() << "Alt+O did not close the box";
      press_key(dialog, GDK_Escape);
    }
  });
  w.Button_Bearbeiten.click();
  w.row(4).Edit_Vorrat.set_text("5");  // a stock without a name: Speichern reports it
  w.Button_Bearbeiten.click();
  ASSERT_EQ(answerer.seen.size(), 1U) << "no box was shown";
  EXPECT_EQ(answerer.seen[0].caption, "Fehler");
  EXPECT_EQ(answerer.seen[0].buttons, (std::vector<std::string>{"OK"}));
  EXPECT_EQ(answerer.seen[0].mnemonics, (std::vector<guint>{GDK_o}));
  EXPECT_EQ(answerer.seen[0].kind, GTK_MESSAGE_ERROR);
  std::string const& told = answerer.seen[0].text;
  EXPECT_FALSE(told.empty());
  EXPECT_EQ(answerer.seen[0].lines, std::count(told.begin(), told.end(), '\n') + 1) << told;

  w.row(4).Edit_Vorrat.set_text("");
  std::vector<guint> pack_mnemonics;
  std::vector<std::string> pack_buttons;
  PackBoxSeen const seen =
      add_pack(w, 1, "", GDK_Escape, GDK_Menu, static_cast<GdkModifierType>(0), [&](GtkWidget* field) {
        Seen const shown = what_the_box_shows(gtk_widget_get_toplevel(field));
        pack_buttons = shown.buttons;
        pack_mnemonics = shown.mnemonics;
      });
  EXPECT_TRUE(seen.answered);
  EXPECT_EQ(pack_buttons, (std::vector<std::string>{"Abbrechen", "Hinzufügen"}));
  EXPECT_EQ(pack_mnemonics, (std::vector<guint>{GDK_a, GDK_h}));
}

// Alt and a button's marked letter choose that button in the real boxes: in the question about
// unsaved input, in the one before a large change of stock, and in the one about a file changed
// meanwhile.
TEST_F(QuestionBoxTest, alt_and_the_marked_letter_choose_the_button) {
  std::string const other = "LetztesDatum=14.12.2026\nMedikament2=Anders\nEinnahme2=1 tgl.\nVorrat2=3\n";
  enum class Asking { Ok, Speichern, SpeichernChanged };
  enum class Outcome { Kept, Ended, Saved, Reread };
  struct Case {
    char const* what;
    char const* stock;
    Asking asking;
    guint key;
    std::string caption;
    Outcome outcome;
  };
  std::vector<Case> const cases = {
      {"Alt+A: Abbrechen", "99", Asking::Ok, GDK_a, "Tabletten", Outcome::Kept},
      {"Alt+V: Verwerfen", "99", Asking::Ok, GDK_v, "Tabletten", Outcome::Ended},
      {"Alt+S: Speichern", "99", Asking::Ok, GDK_s, "Tabletten", Outcome::Saved},
      {"Alt+Z: Zurück", "529", Asking::Speichern, GDK_z, std::string(ui::texts::kLargeChangeCaption), Outcome::Kept},
      {"Alt+S: Speichern", "529", Asking::Speichern, GDK_s, std::string(ui::texts::kLargeChangeCaption),
       Outcome::Saved},
      {"Alt+N: Neu einlesen", "99", Asking::SpeichernChanged, GDK_n, ui::texts::change_caption(), Outcome::Reread},
      {"Alt+A: Abbrechen", "99", Asking::SpeichernChanged, GDK_a, ui::texts::change_caption(), Outcome::Kept},
  };
  BoxAnswerer answerer;
  for (Case const& c : cases) {
    SCOPED_TRACE(std::string(c.what) + ", " + c.caption);
    std::string const before = c.asking == Asking::SpeichernChanged ? other : fixture("filled.ini");
    write_supply_file(fixture("filled.ini"));
    auto& w = open();
    w.Button_Bearbeiten.click();
    w.row(1).Edit_Vorrat.set_text(c.stock);
    guint const key = c.key;
    answerer.expect_box([key](GtkWidget* dialog) {
      gint response = GTK_RESPONSE_NONE;
      handles::SignalConnection const watch =
          handles::connect_signal(dialog, "response", note_response, &response, handles::Order::After);
      press_key(dialog, key, GDK_MOD1_MASK);
      // A button pressed by its mnemonic shows itself pressed for a moment before it is clicked.
      // A key that chooses nothing leaves the box open: Escape closes it, and the test fails here.
      if (!pump_until([&response] { return response != GTK_RESPONSE_NONE; })) {
        ADD_FAILURE() << "Alt and " << gdk_keyval_name(key) << " chose no button";
        press_key(dialog, GDK_Escape);
      }
    });
    bool ended = false;
    switch (c.asking) {
      case Asking::Ok: ended = ends_the_loop(w, Ending::Ok); break;
      case Asking::SpeichernChanged: write_supply_file(other); [[fallthrough]];
      case Asking::Speichern: w.Button_Bearbeiten.click(); break;
    }
    ASSERT_EQ(answerer.seen.size(), 1U) << "the box was not answered";
    EXPECT_EQ(answerer.seen[0].caption, c.caption);
    // Saved at OK, the program ends.
    EXPECT_EQ(ended, c.outcome == Outcome::Ended || (c.asking == Asking::Ok && c.outcome == Outcome::Saved));
    switch (c.outcome) {
      case Outcome::Kept:
        expect_editing(w);
        EXPECT_EQ(w.row(1).Edit_Vorrat.text(), c.stock);
        EXPECT_EQ(supply_file(), before);
        break;
      case Outcome::Ended: EXPECT_EQ(supply_file(), before); break;
      case Outcome::Saved:
        expect_viewing(w);
        EXPECT_NE(supply_file().find("Vorrat1=" + std::string(c.stock) + "\n"), std::string::npos) << supply_file();
        break;
      case Outcome::Reread:
        expect_viewing(w);
        EXPECT_EQ(supply_file(), other);
        EXPECT_EQ(w.row(2).Edit_M.text(), "Anders");
        break;
    }
  }
  EXPECT_TRUE(messages.empty()) << messages.front();
}

}  // namespace
}  // namespace window_testing
