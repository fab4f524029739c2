#include <gdk/gdkkeysyms.h>
#include <gtk/gtk.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "storage/History.h"
#include "supply/DateTime.h"
#include "window/UserActions.h"
#include "window/WindowFixture.h"

namespace window_testing {
namespace {

// The doses a user takes on intake days, in a pause or as needed: chosen at the keyboard, saved,
// and read again on later days.
class DoseKindsWindowTest : public WindowTest {
 protected:
  // Chooses `dose` in row n's list with the Down key, as a user moving down the list does.
  void choose_by_keyboard(ui::TForm_Tabletten& w, int n, std::string const& dose) {
    widgets::ListBox& list = w.row(n).ListBox_M;
    list.set_focus();
    ASSERT_TRUE(list.has_focus());
    for (int step = 0; step < 13 && list.selected_text() != dose; ++step) {
      press_key(GTK_WIDGET(w.Form.window()), GDK_Down);
    }
    ASSERT_EQ(list.selected_text(), dose);
  }

  std::string history_file() { return storage::history_path(box.path("Tabletten.ini")); }
};

std::string tooltip_of(widgets::Control const& control) {
  gchar* text = gtk_widget_get_tooltip_text(control.widget());
  std::string shown = text != nullptr ? text : "";
  g_free(text);
  return shown;
}

std::string label_text(GtkWidget* dialog, std::string const& name) {
  GtkWidget* label = find_widget(dialog, name);
  return label != nullptr ? gtk_label_get_text(GTK_LABEL(label)) : "<none>";
}

constexpr int kRunOutColumn = 3;

std::string run_out_cell(GtkWidget* dialog, int row) {
  return label_text(dialog, "PlanBox_table_" + std::to_string(row) + "_" + std::to_string(kRunOutColumn));
}

// Vitamin D once a week, 12 tablets, first taken on Monday 04.01.2027: the twelfth tablet is
// taken on 22.03., so the stock runs out on 29.03.2027, in the window and in the planning
// dialog, and stays so through a save on each of the 20 days that follow.
TEST_F(DoseKindsWindowTest, a_weekly_dose_lasts_a_week_per_tablet_from_its_next_intake_day) {
  today = date(2027, 1, 4) + 9.0 / 24.0;
  write_supply_file("LetztesDatum=04.01.2027\nMedikament1=Vitamin D\nEinnahme1=1 tgl.\nVorrat1=12\nVorlauf1=7\n");
  auto& w = open();
  choose_by_keyboard(w, 1, "1 wöchentl.");
  expect_editing(w);
  EXPECT_EQ(shown(w, 1), (ShownRow{"Vitamin D", "1 wöchentl.", "12", "84", "29.03.2027", clGreen}));

  bool seen = use_dialog(
      "PlanBox", [&w] { w.Button_Planen.click(); },
      [](GtkWidget* dialog) {
        EXPECT_EQ(field_text(dialog, "PlanBox_Einnahmetag1"), "04.01.2027");
        EXPECT_EQ(label_text(dialog, "PlanBox_table_1_9"), "Mo");
        EXPECT_EQ(run_out_cell(dialog, 1), "29.03.2027");
        GtkWidget* field = find_widget(dialog, "PlanBox_Einnahmetag1");
        ASSERT_NE(field, nullptr);
        EXPECT_STREQ(atk_object_get_name(gtk_widget_get_accessible(field)), "nächste Einnahme: Vitamin D");
        EXPECT_STREQ(atk_object_get_description(gtk_widget_get_accessible(field)), "Mo");
      });
  ASSERT_TRUE(seen);
  w.Button_Bearbeiten.click();
  ASSERT_TRUE(messages.empty()) << messages.front();
  expect_viewing(w);
  EXPECT_NE(supply_file().find("Einnahme1=1 wöchentl.\nEinnahmetag1=04.01.2027\n"), std::string::npos) << supply_file();
  // The run-out date tells its order-by date beside itself, to the pointer and to a screen reader.
  EXPECT_EQ(tooltip_of(w.row(1).Label_Datum), "reicht bis 29.03.2027, bestellen bis 22.03.2027");
  EXPECT_EQ(w.row(1).Label_Datum.accessible_description(),
            "Datum, Zeile 1; reicht bis 29.03.2027, bestellen bis 22.03.2027");
  // Typed input has the plan it would save: 6 tablets reach 15.02.2027.
  w.Button_Bearbeiten.click();
  w.row(1).Edit_Vorrat.set_text("6");
  EXPECT_EQ(tooltip_of(w.row(1).Label_Datum), "reicht bis 15.02.2027, bestellen bis 08.02.2027");
  w.row(1).Edit_Vorrat.set_text("12");
  w.Button_Bearbeiten.click();
  ASSERT_TRUE(messages.empty()) << messages.front();

  for (int day = 1; day <= 20; ++day) {
    SCOPED_TRACE("day " + std::to_string(day) + " after the first intake");
    today = supply::add_days(date(2027, 1, 4), day) + 9.0 / 24.0;
    auto& later = open();
    ShownRow const row = shown(later, 1);
    EXPECT_EQ(row.date, "29.03.2027");
    // The intake days up to yesterday took a tablet each: the first on day 0.
    EXPECT_EQ(row.stock, std::to_string(12 - (day + 6) / 7));
    EXPECT_EQ(row.days, std::to_string(84 - day));
    later.Button_Bearbeiten.click();
    later.Button_Bearbeiten.click();
    ASSERT_TRUE(messages.empty()) << messages.front();
    expect_viewing(later);
  }
}

// The day set in the planning dialog is input like a lead time: the row follows it at once, the
// window enters the edit mode, and Speichern writes it. A text that is no day is refused there.
TEST_F(DoseKindsWindowTest, the_next_intake_day_set_in_the_planning_dialog_is_input) {
  today = date(2027, 1, 4) + 9.0 / 24.0;
  write_supply_file(
      "LetztesDatum=04.01.2027\nMedikament1=Vitamin D\nEinnahme1=1 wöchentl.\nEinnahmetag1=04.01.2027\n"
      "Vorrat1=12\nVorlauf1=7\nMedikament2=Pflaster\nEinnahme2=1 alle 3 Tage\nEinnahmetag2=05.01.2027\n"
      "Vorrat2=5\nVorlauf2=7\n");
  auto& w = open();
  EXPECT_EQ(shown(w, 2), (ShownRow{"Pflaster", "1 alle 3 Tage", "5", "16", "20.01.2027", clYellow}));
  bool seen = use_dialog(
      "PlanBox", [&w] { w.Button_Planen.click(); },
      [](GtkWidget* dialog) {
        type_into(dialog, "PlanBox_Einnahmetag1", "13.01.2027");
        EXPECT_EQ(label_text(dialog, "PlanBox_table_1_9"), "Mi");
        EXPECT_EQ(run_out_cell(dialog, 1), "07.04.2027");
        // A dose every third day has no weekday of its own.
        EXPECT_EQ(field_text(dialog, "PlanBox_Einnahmetag2"), "05.01.2027");
        EXPECT_EQ(label_text(dialog, "PlanBox_table_2_9"), "");
      });
  ASSERT_TRUE(seen);
  expect_editing(w);
  EXPECT_EQ(shown(w, 1), (ShownRow{"Vitamin D", "1 wöchentl.", "12", "93", "07.04.2027", clGreen}));

  seen = use_dialog(
      "PlanBox", [&w] { w.Button_Planen.click(); },
      [](GtkWidget* dialog) {
        EXPECT_EQ(field_text(dialog, "PlanBox_Einnahmetag1"), "13.01.2027");
        type_into(dialog, "PlanBox_Einnahmetag2", "morgen");
        EXPECT_EQ(run_out_cell(dialog, 2), "???");
      });
  ASSERT_TRUE(seen);
  EXPECT_EQ(shown(w, 2), (ShownRow{"Pflaster", "1 alle 3 Tage", "5", "???", "???", clDefault}));
  w.Button_Bearbeiten.click();
  ASSERT_EQ(messages.size(), 1U);
  EXPECT_EQ(messages[0].text, "Kein gültiger nächster Einnahmetag für Pflaster gewählt\r\n");
  EXPECT_TRUE(w.Button_Planen.has_focus());
  expect_editing(w);
  messages.clear();

  seen = use_dialog(
      "PlanBox", [&w] { w.Button_Planen.click(); },
      [](GtkWidget* dialog) { type_into(dialog, "PlanBox_Einnahmetag2", "06.01.2027"); });
  ASSERT_TRUE(seen);
  w.Button_Bearbeiten.click();
  ASSERT_TRUE(messages.empty()) << messages.front();
  expect_viewing(w);
  std::string const saved = supply_file();
  EXPECT_NE(saved.find("Einnahmetag1=13.01.2027\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("Einnahmetag2=06.01.2027\n"), std::string::npos) << saved;
}

// The next intake day belongs to its row: it moves with it, and a row emptied keeps none.
TEST_F(DoseKindsWindowTest, the_next_intake_day_moves_with_its_row_and_goes_with_it) {
  today = date(2027, 1, 4) + 9.0 / 24.0;
  write_supply_file(
      "LetztesDatum=04.01.2027\nMedikament1=Vitamin D\nEinnahme1=1 wöchentl.\nEinnahmetag1=07.01.2027\n"
      "Vorrat1=12\nVorlauf1=7\n");
  auto& w = open();
  w.row(1).Edit_M.set_focus();
  w.Button_runter.click();
  EXPECT_EQ(shown(w, 2), (ShownRow{"Vitamin D", "1 wöchentl.", "12", "87", "01.04.2027", clGreen}));
  w.Button_Bearbeiten.click();
  ASSERT_TRUE(messages.empty()) << messages.front();
  EXPECT_NE(supply_file().find("Medikament2=Vitamin D\nEinnahme2=1 wöchentl.\nEinnahmetag2=07.01.2027\n"),
            std::string::npos)
      << supply_file();

  // Emptied and saved, the row takes no day of its own into a new dose on intake days.
  w.Button_Bearbeiten.click();
  w.row(2).Edit_M.set_text("");
  w.row(2).Edit_Vorrat.set_text("");
  w.row(2).ListBox_M.select(0);
  w.Button_Bearbeiten.click();
  ASSERT_TRUE(messages.empty()) << messages.front();
  w.Button_Bearbeiten.click();
  w.row(2).Edit_M.set_text("Pflaster");
  w.row(2).Edit_Vorrat.set_text("4");
  choose_by_keyboard(w, 2, "1 alle 3 Tage");
  EXPECT_EQ(shown(w, 2), (ShownRow{"Pflaster", "1 alle 3 Tage", "4", "12", "16.01.2027", clYellow}));
}

// A paused medication keeps its stock through the days and shows no colour.
TEST_F(DoseKindsWindowTest, a_paused_row_keeps_its_stock_and_shows_no_colour) {
  write_supply_file("LetztesDatum=14.12.2026\nMedikament3=Metformin\nEinnahme3=1 tgl.\nVorrat3=30\nVorlauf3=7\n");
  auto& w = open();
  choose_by_keyboard(w, 3, "pausiert");
  expect_editing(w);
  EXPECT_EQ(shown(w, 3), (ShownRow{"Metformin", "pausiert", "30", "pausiert", "pausiert", clDefault}));
  w.Button_Bearbeiten.click();
  ASSERT_TRUE(messages.empty()) << messages.front();

  today = supply::add_days(today, 10);
  auto& later = open();
  EXPECT_EQ(shown(later, 3), (ShownRow{"Metformin", "pausiert", "30", "pausiert", "pausiert", clDefault}));
  EXPECT_EQ(later.row(3).Shape.accessible_description(), "pausiert: der Vorrat bleibt, wie er ist");
  // The days column is narrow: its word is set smaller to show whole there.
  for (widgets::Label const* label : {&later.row(3).Label_Tage, &later.row(3).Label_Datum}) {
    GtkAllocation place;
    gtk_widget_get_allocation(gtk_widget_get_parent(label->widget()), &place);
    EXPECT_LE(label->shown_text_width(), place.width) << label->caption();
  }
  EXPECT_EQ(tooltip_of(later.row(3).Label_Tage), "");
  EXPECT_EQ(supply_file().find("Einnahmetag3"), std::string::npos) << supply_file();
}

// Ibuprofen taken as needed: no estimate before the history shows a use; 20 → 8 tablets over
// 30 days is 0,4 a day, which makes 8 tablets last 20 days from the day they were saved.
TEST_F(DoseKindsWindowTest, an_as_needed_row_is_estimated_from_the_stocks_its_saves_kept) {
  today = date(2027, 2, 1) + 9.0 / 24.0;
  write_supply_file("LetztesDatum=01.02.2027\nMedikament1=Ibuprofen\nEinnahme1=1 tgl.\nVorrat1=20\nVorlauf1=7\n");
  auto& w = open();
  choose_by_keyboard(w, 1, "bei Bedarf");
  expect_editing(w);
  EXPECT_EQ(shown(w, 1), (ShownRow{"Ibuprofen", "bei Bedarf", "20", "bei Bedarf", "bei Bedarf", clDefault}));
  w.Button_Bearbeiten.click();
  ASSERT_TRUE(messages.empty()) << messages.front();

  today = date(2027, 3, 3) + 9.0 / 24.0;
  auto& later = open();
  testing_support::run_until_at_rest();
  EXPECT_EQ(shown(later, 1), (ShownRow{"Ibuprofen", "bei Bedarf", "20", "bei Bedarf", "bei Bedarf", clDefault}));
  EXPECT_EQ(later.row(1).Shape.accessible_description(), "bei Bedarf: noch keine Schätzung aus dem Verlauf");
  later.Button_Bearbeiten.click();
  later.row(1).Edit_Vorrat.set_text("8");
  later.Button_Bearbeiten.click();
  ASSERT_TRUE(messages.empty()) << messages.front();

  std::string const estimate = "geschätzt aus dem Verbrauch vom 01.02. bis 03.03.2027 (0,4 Tabletten am Tag)";
  today = date(2027, 3, 4) + 9.0 / 24.0;
  auto& next_day = open();
  // The 8 tablets of 03.03. last 20 days from then: a day later 19 are left to count.
  auto const estimated = [&next_day](std::string const& days) {
    return [&next_day, days] { return next_day.row(1).Label_Tage.caption() == days; };
  };
  ASSERT_TRUE(pump_until(estimated("≈19"))) << next_day.row(1).Label_Tage.caption();
  EXPECT_EQ(shown(next_day, 1), (ShownRow{"Ibuprofen", "bei Bedarf", "8", "≈19", "23.03.2027", clYellow}));
  EXPECT_EQ(tooltip_of(next_day.row(1).Label_Tage), estimate);
  EXPECT_EQ(tooltip_of(next_day.row(1).Label_Datum),
            "reicht geschätzt bis 23.03.2027, bestellen bis 16.03.2027; " + estimate);
  EXPECT_EQ(next_day.row(1).Label_Tage.accessible_description(), "Tage, Zeile 1; " + estimate);
  EXPECT_NE(next_day.row(1).Shape.accessible_description().find(estimate), std::string::npos)
      << next_day.row(1).Shape.accessible_description();
  // A save shows the estimate again once the history is read anew: the 8 tablets, saved today,
  // at 12 used over 31 days, last 20 days from today.
  next_day.Button_Bearbeiten.click();
  next_day.Button_Bearbeiten.click();
  ASSERT_TRUE(messages.empty()) << messages.front();
  expect_viewing(next_day);
  ASSERT_TRUE(pump_until(estimated("≈20"))) << next_day.row(1).Label_Tage.caption();
  EXPECT_EQ(shown(next_day, 1), (ShownRow{"Ibuprofen", "bei Bedarf", "8", "≈20", "24.03.2027", clYellow}));
  // Typed input leaves the estimate: a stock typed is no use the history told.
  next_day.Button_Bearbeiten.click();
  next_day.row(1).Edit_Vorrat.set_text("30");
  EXPECT_EQ(shown(next_day, 1), (ShownRow{"Ibuprofen", "bei Bedarf", "30", "bei Bedarf", "bei Bedarf", clDefault}));
  EXPECT_EQ(tooltip_of(next_day.row(1).Label_Tage), "");
}

// Whether the history file was opened since the last look, by the events the watch gathered.
class HistoryWatch {
 public:
  explicit HistoryWatch(std::string const& path) : fd_(inotify_init1(IN_NONBLOCK)) {
    if (fd_ >= 0) watch_ = inotify_add_watch(fd_, path.c_str(), IN_OPEN);
  }
  HistoryWatch(HistoryWatch const&) = delete;
  HistoryWatch& operator=(HistoryWatch const&) = delete;
  ~HistoryWatch() {
    if (fd_ >= 0) close(fd_);
  }
  [[nodiscard]] bool watching() const { return fd_ >= 0 && watch_ >= 0; }
  bool opened() {
    std::array<char, 4096> events{};
    while (read(fd_, events.data(), events.size()) > 0) opened_ = true;
    return opened_;
  }

 private:
  int fd_;
  int watch_ = -1;
  bool opened_ = false;
};

// The history is read for estimates only where a row is taken as needed, and only once the
// window has been painted: it never delays the window's first showing.
TEST_F(DoseKindsWindowTest, the_history_is_read_after_the_first_paint_and_only_for_an_as_needed_row) {
  struct Case {
    std::string dose;
    bool read;
  };
  for (Case const& c : {Case{"1 tgl.", false}, Case{"pausiert", false}, Case{"bei Bedarf", true}}) {
    SCOPED_TRACE(c.dose);
    write_supply_file("LetztesDatum=14.12.2026\nMedikament1=Ibuprofen\nEinnahme1=" + c.dose +
                      "\nVorrat1=20\nVorlauf1=7\n");
    auto& first = open();
    first.Button_Bearbeiten.click();
    first.Button_Bearbeiten.click();
    ASSERT_TRUE(messages.empty()) << messages.front();
    testing_support::run_until_at_rest();

    HistoryWatch watch(history_file());
    ASSERT_TRUE(watch.watching()) << history_file();
    struct Probe {
      HistoryWatch& watch;
      bool painted = false;
      bool read_at_first_paint = false;
    } probe{watch};
    before_show = [&probe](ui::TForm_Tabletten& w) {
      auto const on_expose = +[](GtkWidget* /*window*/, GdkEvent* /*event*/, gpointer data) -> gboolean {
        auto& seen = *static_cast<Probe*>(data);
        if (!std::exchange(seen.painted, true)) seen.read_at_first_paint = seen.watch.opened();
        return FALSE;
      };
      g_signal_connect(w.Form.window(), "expose-event", G_CALLBACK(on_expose), &probe);
    };
    today = supply::add_days(today, 1);
    open();
    before_show = {};
    ASSERT_TRUE(testing_support::run_until_at_rest());
    EXPECT_TRUE(probe.painted);
    EXPECT_FALSE(probe.read_at_first_paint);
    EXPECT_EQ(watch.opened(), c.read);
    TearDown();
    SetUp();
  }
}

}  // namespace
}  // namespace window_testing
