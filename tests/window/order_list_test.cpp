// The order list "Drucken …" prints from the planning dialog, and the dialog's pack sizes, notes
// and name of the list, which are input saved by Speichern.
#include <gtk/gtk.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "handles/GLibPtr.h"
#include "widgets/GtkPtr.h"
#include "widgets/PrintJob.h"
#include "window/UserActions.h"
#include "window/WindowFixture.h"

namespace window_testing {
namespace {

class OrderListTest : public WindowTest {
 protected:
  void TearDown() override {
    widgets::set_print_export({});
    WindowTest::TearDown();
  }
};

bool use_plan_box(ui::TForm_Tabletten& w, InDialog in_box) {
  return use_dialog(
      "PlanBox", [&w] { w.Button_Planen.click(); }, std::move(in_box));
}

std::string command_output(std::string const& command) {
  std::string text;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return "<" + command + " did not start>";
  std::array<char, 4096> buffer{};
  for (std::size_t got = 0; (got = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;) {
    text.append(buffer.data(), got);
  }
  if (::pclose(pipe) != 0) return "<" + command + " failed>";
  return text;
}

std::string pdf_text(std::string const& pdf) { return command_output("pdftotext -layout '" + pdf + "' -"); }

// Prints the order list up to `until` through "Drucken …" into the PDF file `pdf`, after
// `before` did what it does in the dialog; returns the path.
std::string print_list(
    ui::TForm_Tabletten& w, std::string pdf, std::string const& until,
    InDialog const& before = [](GtkWidget* /*dialog*/) {}) {
  widgets::set_print_export(pdf);
  EXPECT_TRUE(use_plan_box(w, [&](GtkWidget* dialog) {
    type_into(dialog, "PlanBox_until_text", until);
    before(dialog);
    GtkWidget* print = find_widget(dialog, "PlanBox_print");
    ASSERT_NE(print, nullptr);
    gtk_button_clicked(GTK_BUTTON(print));
  }));
  return pdf;
}

// Where the ink of a page lies across it, as parts of its width, and the page's size in pixels:
// the first page of `pdf` rendered by pdftoppm and read back as a picture.
struct Ink {
  double left = 1, right = 0;
  int width = 0, height = 0;
};

Ink ink_of(std::string const& pdf, std::string const& png_stem) {
  Ink ink;
  if (command_output("pdftoppm -png -r 72 -f 1 -l 1 -singlefile '" + pdf + "' '" + png_stem + "'").starts_with("<")) {
    return ink;
  }
  GError* error = nullptr;
  widgets::GObjectPtr<GdkPixbuf> const picture(gdk_pixbuf_new_from_file((png_stem + ".png").c_str(), &error));
  handles::GErrorPtr const failed(error);
  if (!picture) return ink;
  ink.width = gdk_pixbuf_get_width(picture.get());
  ink.height = gdk_pixbuf_get_height(picture.get());
  int const channels = gdk_pixbuf_get_n_channels(picture.get());
  int const stride = gdk_pixbuf_get_rowstride(picture.get());
  guchar const* pixels = gdk_pixbuf_get_pixels(picture.get());
  for (int y = 0; y < ink.height; ++y) {
    for (int x = 0; x < ink.width; ++x) {
      guchar const* pixel =
          pixels + (static_cast<std::ptrdiff_t>(y) * stride) + (static_cast<std::ptrdiff_t>(x) * channels);
      if (pixel[0] < 128 && pixel[1] < 128 && pixel[2] < 128) {
        ink.left = std::min(ink.left, static_cast<double>(x) / ink.width);
        ink.right = std::max(ink.right, static_cast<double>(x + 1) / ink.width);
      }
    }
  }
  return ink;
}

// The sizes of the type on the first page of `pdf`, in points, as pdftohtml tells them.
std::vector<double> type_sizes(std::string const& pdf) {
  std::vector<double> sizes;
  std::istringstream lines(command_output("pdftohtml -xml -stdout -i -zoom 1 -l 1 '" + pdf + "'"));
  for (std::string line; std::getline(lines, line);) {
    std::size_t const at = line.find("<fontspec ");
    std::size_t const size = line.find(" size=\"", at);
    if (at != std::string::npos && size != std::string::npos) sizes.push_back(std::stod(line.substr(size + 7)));
  }
  return sizes;
}

// The lines of `text` that hold something.
std::vector<std::string> lines_of(std::string const& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (line.find_first_not_of(" \f") != std::string::npos) lines.push_back(line);
  }
  return lines;
}

// The first line holding every one of `words` in this order; lines.size() for none.
std::size_t line_with(std::vector<std::string> const& lines, std::vector<std::string> const& words) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::size_t at = 0;
    bool all = true;
    for (std::string const& word : words) {
      at = lines[i].find(word, at);
      if (at == std::string::npos) {
        all = false;
        break;
      }
      at += word.size();
    }
    if (all) return i;
  }
  return lines.size();
}

// Five medications on 14.12.2026; by 11.01.2027 Schmerzmittel runs short and Eisen's order-by
// date has passed, though it lasts: those two are to be ordered. Eisen is marked ordered.
constexpr std::string_view kFiveRows =
    "LetztesDatum=14.12.2026\n"
    "BestellungFuer=Erika Mustermann\n"
    "Medikament1=Ramipril 5 mg\nEinnahme1=1 tgl.\nVorrat1=60\nVorlauf1=3\nPackung1=100\n"
    "Medikament2=Schmerzmittel\nEinnahme2=2 tgl.\nVorrat2=14\nVorlauf2=7\nPackung2=20\n"
    "Notiz2=Rezept bei Dr. Weber\n"
    "Medikament3=Vitamin D\nEinnahme3=\u00BD tgl.\nVorrat3=90\nVorlauf3=14\n"
    "Medikament4=Eisen\nEinnahme4=3 tgl.\nVorrat4=120\nVorlauf4=30\nBestellt4=12.12.2026\n"
    "Medikament5=Magnesium\nEinnahme5=\u00BC tgl.\nVorrat5=40\nVorlauf5=0\n";

TEST_F(OrderListTest, the_list_names_its_day_and_owner_and_puts_the_rows_to_order_first_with_their_packs) {
  write_supply_file(kFiveRows);
  auto& w = open();
  std::string const pdf = print_list(w, box.path("liste.pdf"), "11.01.2027");
  EXPECT_TRUE(messages.empty()) << messages.front();
  std::string const text = pdf_text(pdf);
  SCOPED_TRACE(text);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\f'), 1) << "one page";
  std::vector<std::string> const lines = lines_of(text);
  ASSERT_GE(lines.size(), 8U);
  EXPECT_NE(lines[0].find("Bestellung vom 14.12.2026"), std::string::npos);
  EXPECT_NE(lines[1].find("für: Erika Mustermann"), std::string::npos);
  std::size_t const heading = line_with(lines, {"Medikament", "Einnahme", "Notiz", "Packung", "Menge", "bestellt"});
  // Schmerzmittel lacks 2 a day from 14.12. to 11.01. less its 14: 42 tablets, three packs of 20.
  std::size_t const pain = line_with(lines, {"Schmerzmittel", "2 tgl.", "Rezept", "20", "3 Packungen"});
  // The note wraps within its column, where it is too long.
  std::size_t const note_end = line_with(lines, {"Weber"});
  EXPECT_LE(pain, note_end);
  // Eisen lasts, but its order-by date, thirty days before 22.01.2027, has passed: one pack, ordered.
  std::size_t const iron = line_with(lines, {"Eisen", "3 tgl.", "1 Packung", "bestellt am 12.12."});
  std::size_t const lasting = line_with(lines, {"reicht bis 11.01.2027"});
  EXPECT_LT(heading, pain);
  EXPECT_LT(note_end, iron);
  EXPECT_LT(iron, lasting);
  ASSERT_LT(lasting, lines.size());
  // The others follow, one line each, with the day each lasts until.
  EXPECT_GT(line_with(lines, {"Ramipril 5 mg, 1 tgl.: 12.02.2027"}), lasting);
  EXPECT_GT(line_with(lines, {"Vitamin D, \u00BD tgl.: 13.07.2027"}), lasting);
  EXPECT_GT(line_with(lines, {"Magnesium, \u00BC tgl.: 23.05.2027"}), lasting);
  for (std::string const name : {"Ramipril", "Vitamin D", "Magnesium"}) {
    EXPECT_EQ(text.find(name), text.rfind(name)) << name << " once";
    EXPECT_GT(text.find(name), text.find("reicht bis")) << name;
  }
  EXPECT_EQ(widgets::offered_output_uri().substr(widgets::offered_output_uri().rfind('/') + 1),
            "Bestellliste-2026-12-14.pdf");

  // Set in type of 12 pt and more, across the width of the page.
  std::vector<double> const sizes = type_sizes(pdf);
  ASSERT_FALSE(sizes.empty());
  for (double const size : sizes) EXPECT_GE(size, 12.0);
  Ink const ink = ink_of(pdf, box.path("seite"));
  ASSERT_GT(ink.width, 500) << "A4 or letter at 72 dpi";
  EXPECT_GT(ink.height, ink.width) << "upright";
  EXPECT_GE(ink.right - ink.left, 0.85) << "from " << ink.left << " to " << ink.right;
  EXPECT_LT(ink.left, 0.1);
}

TEST_F(OrderListTest, unticking_alle_medikamente_auffuehren_leaves_out_the_rows_that_last) {
  write_supply_file(kFiveRows);
  auto& w = open();
  std::string const pdf = print_list(w, box.path("liste.pdf"), "11.01.2027", [](GtkWidget* dialog) {
    GtkWidget* all = find_widget(dialog, "PlanBox_all_rows");
    ASSERT_NE(all, nullptr);
    EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(all))) << "on by default";
    gtk_button_clicked(GTK_BUTTON(all));
  });
  std::string const text = pdf_text(pdf);
  SCOPED_TRACE(text);
  EXPECT_NE(text.find("Schmerzmittel"), std::string::npos);
  EXPECT_NE(text.find("Eisen"), std::string::npos);
  for (std::string const left_out : {"reicht bis", "Ramipril", "Vitamin D", "Magnesium"}) {
    EXPECT_EQ(text.find(left_out), std::string::npos) << left_out;
  }
}

std::string accessible_name(GtkWidget* widget) {
  char const* name = atk_object_get_name(gtk_widget_get_accessible(widget));
  return name != nullptr ? name : "<none>";
}

// The focused field after `letter` with Alt, as the keyboard reaches it: its widget name.
std::string reached_by(GtkWidget* dialog, guint letter) {
  press_key(dialog, letter, GDK_MOD1_MASK);
  GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(dialog));
  return focus != nullptr ? gtk_widget_get_name(focus) : "<nothing>";
}

// Types `text` into the focused field key by key.
void type_keys(GtkWidget* dialog, std::string const& text) {
  for (char const c : text) press_key(dialog, gdk_unicode_to_keyval(static_cast<guint32>(c)));
}

TEST_F(OrderListTest, pack_sizes_notes_and_the_lists_name_are_typed_by_keyboard_and_saved_by_speichern_with_their_row) {
  write_supply_file(
      "LetztesDatum=14.12.2026\n"
      "Medikament1=Ramipril 5 mg\nEinnahme1=1 tgl.\nVorrat1=60\nVorlauf1=3\n"
      "Medikament2=Schmerzmittel\nEinnahme2=2 tgl.\nVorrat2=14\nVorlauf2=7\n");
  std::string const before = supply_file();
  auto& w = open();
  EXPECT_TRUE(use_plan_box(w, [&](GtkWidget* dialog) {
    GtkWidget* pack = find_widget(dialog, "PlanBox_Packung1");
    GtkWidget* note = find_widget(dialog, "PlanBox_Notiz1");
    GtkWidget* order_for = find_widget(dialog, "PlanBox_BestellungFuer");
    ASSERT_NE(pack, nullptr);
    ASSERT_NE(note, nullptr);
    ASSERT_NE(order_for, nullptr);
    EXPECT_EQ(accessible_name(pack), "Packungsgröße: Ramipril 5 mg");
    EXPECT_EQ(accessible_name(note), "Notiz: Ramipril 5 mg");
    EXPECT_EQ(accessible_name(order_for), "Bestellung für");
    EXPECT_EQ(field_text(dialog, "PlanBox_Packung1"), "") << "no pack added, none offered";
    EXPECT_EQ(reached_by(dialog, GDK_p), "PlanBox_Packung1");
    type_keys(dialog, "50");
    EXPECT_EQ(reached_by(dialog, GDK_n), "PlanBox_Notiz1");
    type_keys(dialog, "Rezept holen");
    // Tab goes on to the row's order mark, then to the next row's first field.
    press_key(dialog, GDK_Tab);
    EXPECT_STREQ(gtk_widget_get_name(gtk_window_get_focus(GTK_WINDOW(dialog))), "PlanBox_Bestellt1");
    press_key(dialog, GDK_Tab);
    EXPECT_STREQ(gtk_widget_get_name(gtk_window_get_focus(GTK_WINDOW(dialog))), "PlanBox_Vorlauf2");
    EXPECT_EQ(reached_by(dialog, GDK_f), "PlanBox_BestellungFuer");
    type_keys(dialog, "Erika");
    EXPECT_EQ(field_text(dialog, "PlanBox_Packung1"), "50");
    EXPECT_EQ(field_text(dialog, "PlanBox_Notiz1"), "Rezept holen");
  }));
  expect_editing(w);
  EXPECT_EQ(supply_file(), before) << "nothing saved yet";

  // The row moves down, its pack size and note with it.
  w.row(1).Edit_M.set_focus();
  w.Button_runterClick();
  ASSERT_EQ(w.row(2).Edit_M.text(), "Ramipril 5 mg");
  w.Button_Bearbeiten.click();  // Speichern
  EXPECT_TRUE(messages.empty()) << messages.front();
  expect_viewing(w);
  std::string const saved = supply_file();
  EXPECT_NE(saved.find("BestellungFuer=Erika\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("Medikament2=Ramipril 5 mg\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("Packung2=50\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("Notiz2=Rezept holen\n"), std::string::npos) << saved;
  EXPECT_EQ(saved.find("Packung1="), std::string::npos) << "written only when given";
  EXPECT_EQ(saved.find("Notiz1="), std::string::npos) << "written only when given";

  // Read again, the dialog shows them where they went; an unchanged dialog changes nothing.
  EXPECT_TRUE(use_plan_box(w, [&](GtkWidget* dialog) {
    EXPECT_EQ(field_text(dialog, "PlanBox_Packung2"), "50");
    EXPECT_EQ(field_text(dialog, "PlanBox_Notiz2"), "Rezept holen");
    EXPECT_EQ(field_text(dialog, "PlanBox_BestellungFuer"), "Erika");
  }));
  expect_viewing(w);
}

// The pack size offered is the last pack added; left alone it is no input and is not saved.
TEST_F(OrderListTest, a_row_without_a_pack_size_is_offered_the_last_pack_added_which_counts_the_packs) {
  write_supply_file(
      "LetztesDatum=14.12.2026\n"
      "Medikament1=Schmerzmittel\nEinnahme1=2 tgl.\nVorrat1=14\nVorlauf1=7\n");
  auto& w = open();
  PackBoxSeen const seen = add_pack(w, 1, "10");
  ASSERT_TRUE(seen.answered);
  w.Button_Bearbeiten.click();  // Speichern: the stock is 24, the history holds the pack
  EXPECT_TRUE(messages.empty()) << messages.front();
  std::string const pdf = print_list(w, box.path("liste.pdf"), "11.01.2027", [](GtkWidget* dialog) {
    EXPECT_EQ(field_text(dialog, "PlanBox_Packung1"), "10");
  });
  std::string const text = pdf_text(pdf);
  SCOPED_TRACE(text);
  // 56 tablets by 11.01.2027 less 24: 32, in packs of ten four.
  EXPECT_NE(line_with(lines_of(text), {"Schmerzmittel", "10", "4 Packungen"}), lines_of(text).size());
  expect_viewing(w);
  EXPECT_EQ(supply_file().find("Packung1="), std::string::npos) << supply_file();
}

}  // namespace
}  // namespace window_testing
