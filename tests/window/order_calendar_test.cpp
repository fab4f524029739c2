// The planning dialog's switch of the calendar file of order-by dates, by mouse and keyboard,
// and the saves that write it anew.
#include <gtk/gtk.h>
#include <sys/stat.h>

#include <set>
#include <string>
#include <vector>

#include "storage/CalendarFile.h"
#include "window/UserActions.h"
#include "window/WindowFixture.h"

namespace window_testing {
namespace {

class OrderCalendarWindowTest : public WindowTest {
 protected:
  std::string calendar_path = box.path(storage::kCalendarFileName);

  [[nodiscard]] mode_t calendar_mode() const {
    struct stat status {};
    if (lstat(calendar_path.c_str(), &status) != 0) return 0;
    return status.st_mode & 07777;
  }
  [[nodiscard]] bool calendar_there() const { return box.exists(storage::kCalendarFileName); }
};

bool use_plan_box(ui::TForm_Tabletten& w, InDialog in_box) {
  return use_dialog(
      "PlanBox", [&w] { w.Button_Planen.click(); }, std::move(in_box));
}

GtkToggleButton* check_box(GtkWidget* dialog) { return GTK_TOGGLE_BUTTON(find_widget(dialog, "PlanBox_calendar")); }
GtkWidget* open_button(GtkWidget* dialog) { return find_widget(dialog, "PlanBox_open_calendar"); }

// The letters that, with Alt, reach a control of the dialog: one each, none twice.
void collect_mnemonics(GtkWidget* widget, std::vector<guint>& keys) {
  if (GTK_IS_LABEL(widget) && gtk_label_get_use_underline(GTK_LABEL(widget))) {
    guint const key = gtk_label_get_mnemonic_keyval(GTK_LABEL(widget));
    if (key != GDK_VoidSymbol) keys.push_back(gdk_keyval_to_lower(key));
  }
  if (GTK_IS_CONTAINER(widget)) {
    GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
    for (GList* child = children; child != nullptr; child = child->next) {
      collect_mnemonics(GTK_WIDGET(child->data), keys);
    }
    g_list_free(children);
  }
}

TEST_F(OrderCalendarWindowTest, the_check_box_writes_the_file_a_save_renews_it_and_unticking_removes_it) {
  write_supply_file(
      "LetztesDatum=14.12.2026\n"
      "Medikament1=Ramipril 5 mg\nEinnahme1=1 tgl.\nVorrat1=33\nVorlauf1=7\n");
  auto& w = open();
  EXPECT_TRUE(use_plan_box(w, [&](GtkWidget* dialog) {
    ASSERT_NE(check_box(dialog), nullptr);
    ASSERT_NE(open_button(dialog), nullptr);
    EXPECT_FALSE(gtk_toggle_button_get_active(check_box(dialog)));
    EXPECT_FALSE(gtk_widget_is_sensitive(open_button(dialog))) << "no file to open";
    gtk_button_clicked(GTK_BUTTON(check_box(dialog)));
    EXPECT_TRUE(gtk_toggle_button_get_active(check_box(dialog)));
    EXPECT_TRUE(gtk_widget_is_sensitive(open_button(dialog)));
  }));
  ASSERT_TRUE(calendar_there());
  EXPECT_EQ(calendar_mode(), 0600U);
  std::string const first = box.read(storage::kCalendarFileName);
  // 33 tablets from 14.12.2026 last until 16.01.2027; ordered 7 days ahead.
  EXPECT_NE(first.find("DTSTART;VALUE=DATE:20270109\r\n"), std::string::npos) << first;
  EXPECT_NE(first.find("SUMMARY:Ramipril 5 mg bestellen\r\n"), std::string::npos) << first;

  w.Button_Bearbeiten.click();
  w.row(1).Edit_Vorrat.set_text("40");
  w.Button_Bearbeiten.click();
  EXPECT_TRUE(messages.empty()) << messages.front().text;
  expect_viewing(w);
  std::string const second = box.read(storage::kCalendarFileName);
  EXPECT_NE(second.find("DTSTART;VALUE=DATE:20270116\r\n"), std::string::npos) << second;
  EXPECT_EQ(calendar_mode(), 0600U);

  EXPECT_TRUE(use_plan_box(w, [&](GtkWidget* dialog) {
    EXPECT_TRUE(gtk_toggle_button_get_active(check_box(dialog))) << "the box shows that the file is kept";
    gtk_button_clicked(GTK_BUTTON(check_box(dialog)));
    EXPECT_FALSE(gtk_toggle_button_get_active(check_box(dialog)));
    EXPECT_FALSE(gtk_widget_is_sensitive(open_button(dialog)));
  }));
  EXPECT_FALSE(calendar_there());
  // Without the file no save writes one.
  w.Button_Bearbeiten.click();
  w.row(1).Edit_Vorrat.set_text("38");
  w.Button_Bearbeiten.click();
  EXPECT_FALSE(calendar_there());
  EXPECT_TRUE(messages.empty());
}

TEST_F(OrderCalendarWindowTest, the_keyboard_reaches_both_controls_by_letters_of_their_own) {
  write_supply_file("LetztesDatum=14.12.2026\nMedikament1=Ramipril 5 mg\nEinnahme1=1 tgl.\nVorrat1=33\n");
  auto& w = open();
  EXPECT_TRUE(use_plan_box(w, [&](GtkWidget* dialog) {
    std::vector<guint> keys;
    collect_mnemonics(dialog, keys);
    EXPECT_EQ(std::set<guint>(keys.begin(), keys.end()).size(), keys.size()) << "a letter marked twice";
    EXPECT_EQ(std::set<guint>(keys.begin(), keys.end()).count(GDK_k), 1U);
    EXPECT_EQ(std::set<guint>(keys.begin(), keys.end()).count(GDK_i), 1U);
    // What a screen reader reads: the texts without their marks, and what the box keeps.
    EXPECT_STREQ(atk_object_get_name(gtk_widget_get_accessible(GTK_WIDGET(check_box(dialog)))),
                 "Bestelltage im Kalender");
    EXPECT_STREQ(atk_object_get_name(gtk_widget_get_accessible(open_button(dialog))), "Im Kalender öffnen");
    std::string const description =
        atk_object_get_description(gtk_widget_get_accessible(GTK_WIDGET(check_box(dialog))));
    EXPECT_NE(description.find("Tabletten-Bestelltage.ics"), std::string::npos) << description;
    // A button pressed from the keyboard is clicked once it has shown itself pressed.
    press_key(dialog, GDK_k, GDK_MOD1_MASK);
    EXPECT_TRUE(pump_until([&] { return gtk_toggle_button_get_active(check_box(dialog)) != FALSE; }));
  }));
  EXPECT_TRUE(calendar_there());
  EXPECT_TRUE(messages.empty());
}

TEST_F(OrderCalendarWindowTest, a_file_that_cannot_be_removed_is_told_and_the_box_stays_ticked) {
  write_supply_file("LetztesDatum=14.12.2026\nMedikament1=Ramipril 5 mg\nEinnahme1=1 tgl.\nVorrat1=33\n");
  // A folder in the calendar file's place counts as the file kept, and cannot be removed as one.
  ASSERT_EQ(mkdir(calendar_path.c_str(), 0700), 0);
  auto& w = open();
  EXPECT_TRUE(use_plan_box(w, [&](GtkWidget* dialog) {
    EXPECT_TRUE(gtk_toggle_button_get_active(check_box(dialog)));
    gtk_button_clicked(GTK_BUTTON(check_box(dialog)));
    EXPECT_TRUE(gtk_toggle_button_get_active(check_box(dialog)));
  }));
  ASSERT_EQ(messages.size(), 1U);
  EXPECT_EQ(messages[0].caption, "Fehler");
  EXPECT_EQ(messages[0].text.rfind("Die Kalenderdatei kann nicht entfernt werden:\n" + calendar_path + ": ", 0), 0U)
      << messages[0].text;
  messages.clear();

  // A save tells that the calendar could not be written, and is saved all the same.
  w.Button_Bearbeiten.click();
  w.row(1).Edit_Vorrat.set_text("40");
  w.Button_Bearbeiten.click();
  expect_viewing(w);
  EXPECT_NE(supply_file().find("Vorrat1=40\n"), std::string::npos);
  ASSERT_EQ(messages.size(), 1U);
  EXPECT_EQ(messages[0].caption, "Fehler");
  EXPECT_EQ(messages[0].text.rfind("Die Kalenderdatei kann nicht geschrieben werden:\n", 0), 0U) << messages[0].text;
}

}  // namespace
}  // namespace window_testing
