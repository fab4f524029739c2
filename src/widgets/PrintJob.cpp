#include "widgets/PrintJob.h"

#include <algorithm>
#include <cstddef>
#include <numeric>
#include <string_view>
#include <utility>

#include "handles/GLibPtr.h"
#include "handles/SignalConnection.h"
#include "widgets/GtkPtr.h"

namespace widgets {
namespace {

std::string& print_export() {
  static std::string path;
  return path;
}

std::string& offered_uri() {
  static std::string uri;
  return uri;
}

using LayoutPtr = GObjectPtr<PangoLayout>;

// Readable at arm's length across a counter, and six columns still fit across A4 or letter.
constexpr char const* kFont = "Sans 12";
constexpr char const* kHeadingFont = "Sans Bold 12";
constexpr char const* kTitleFont = "Sans Bold 16";
// In the page's units, points.
constexpr double kColumnGap = 12;
constexpr double kRowGap = 4;     // above and below the rule between two table rows
constexpr double kBlockGap = 10;  // between the title, the lines above, the table and the lines below
constexpr double kHeadingRule = 0.8;
constexpr double kRowRule = 0.3;
constexpr double kRowRuleGrey = 0.6;

// FIRST STRONG ISOLATE and POP DIRECTIONAL ISOLATE: the name takes the direction of its own
// first letter, and the text around it reads as if the name were one neutral character.
constexpr std::string_view kIsolateStart = "\u2068";
constexpr std::string_view kIsolateEnd = "\u2069";

double points(int pango_units) { return static_cast<double>(pango_units) / PANGO_SCALE; }
int pango_units(double in_points) { return static_cast<int>(in_points * PANGO_SCALE); }

double width_of(PangoLayout* layout) {
  int width = 0;
  int height = 0;
  pango_layout_get_size(layout, &width, &height);
  return points(width);
}

double height_of(PangoLayout* layout) {
  int width = 0;
  int height = 0;
  pango_layout_get_size(layout, &width, &height);
  return points(height);
}

// A text laid out in a paragraph of its own, left to right: a cell's direction is never taken
// from its first letter, so a date or a number after a name in Arabic or Hebrew reads as typed.
LayoutPtr text_layout(PangoContext* context, PrintedCell const& cell, PangoFontDescription const* font) {
  LayoutPtr layout(pango_layout_new(context));
  pango_layout_set_auto_dir(layout.get(), FALSE);
  pango_layout_set_font_description(layout.get(), font);
  pango_layout_set_wrap(layout.get(), PANGO_WRAP_WORD_CHAR);
  std::string const text = cell.kind == PrintedCell::Kind::Name
                               ? std::string(kIsolateStart) + cell.text + std::string(kIsolateEnd)
                               : cell.text;
  pango_layout_set_text(layout.get(), text.c_str(), -1);
  return layout;
}

// The parts of a line as one text, each name set apart.
PrintedCell line_text(PrintedLine const& line) {
  std::string text;
  for (PrintedCell const& part : line.parts) {
    text += part.kind == PrintedCell::Kind::Name ? std::string(kIsolateStart) + part.text + std::string(kIsolateEnd)
                                                 : part.text;
  }
  return {text};
}

// The width a cell needs so that no word of it breaks: its widest word.
double widest_word(PangoLayout* layout, std::string const& text) {
  LayoutPtr const word_layout(pango_layout_copy(layout));
  pango_layout_set_width(word_layout.get(), -1);
  double widest = 0;
  for (std::size_t start = 0; start <= text.size();) {
    std::size_t end = text.find(' ', start);
    if (end == std::string::npos) end = text.size();
    pango_layout_set_text(word_layout.get(), text.data() + start, static_cast<int>(end - start));
    widest = std::max(widest, width_of(word_layout.get()));
    start = end + 1;
  }
  return widest;
}

// The columns' widths within `space`. `needs` are the widths each column needs, from the most
// room to the least (each cell on one line, then wrapped at fewer or more of its words): with the
// most room fitting, the room left goes to the columns of names; else the columns shrink in
// proportion from the last need that does not fit towards the first that does, and only when
// even the least does not fit, below that too.
std::vector<double> column_widths(std::vector<std::vector<double>> const& needs, std::vector<bool> const& names,
                                  double space) {
  auto const sum = [](std::vector<double> const& widths) { return std::accumulate(widths.begin(), widths.end(), 0.0); };
  std::vector<double> widths = needs.front();
  double const most = sum(widths);
  if (most <= space) {
    auto const name_columns = static_cast<double>(std::count(names.begin(), names.end(), true));
    for (std::size_t c = 0; c < widths.size(); ++c) widths[c] += names[c] ? (space - most) / name_columns : 0.0;
    return widths;
  }
  for (std::size_t level = 1; level < needs.size(); ++level) {
    double const wider = sum(needs[level - 1]);
    double const narrower = sum(needs[level]);
    if (narrower > space) continue;
    double const share = (space - narrower) / (wider - narrower);
    for (std::size_t c = 0; c < widths.size(); ++c) {
      widths[c] = needs[level][c] + (needs[level - 1][c] - needs[level][c]) * share;
    }
    return widths;
  }
  std::vector<double> const& least = needs.back();
  double const least_sum = sum(least);
  for (std::size_t c = 0; c < widths.size(); ++c) {
    widths[c] = least_sum > 0 ? least[c] * space / least_sum : space / static_cast<double>(widths.size());
  }
  return widths;
}

// Texts side by side across the page, as tall as the tallest; a table row, its headings, or a line.
struct Band {
  std::vector<std::pair<double, LayoutPtr>> texts;  // each at its distance from the left margin
  double height = 0;
  double rule = 0;  // the width of a line under the band across the table; 0 for none
  double rule_grey = 0;
};

struct Sheet {
  struct Placed {
    double x, y;
    PangoLayout* layout;  // the band's
  };
  std::vector<Placed> texts;
  struct Rule {
    double y, width, grey;
  };
  std::vector<Rule> rules;
};

// The page laid out for the print context: at the start of the job, so that the number of sheets
// is known before the first is drawn.
class Printout {
 public:
  explicit Printout(PrintedPage const& page) : page_(page) {}

  static void begin(GtkPrintOperation* operation, GtkPrintContext* context, gpointer self) noexcept {
    auto* printout = static_cast<Printout*>(self);
    printout->lay_out(context);
    gtk_print_operation_set_n_pages(operation, static_cast<gint>(printout->sheets_.size()));
  }

  static void draw(GtkPrintOperation* /*operation*/, GtkPrintContext* context, gint page_number,
                   gpointer self) noexcept {
    static_cast<Printout*>(self)->draw(context, static_cast<std::size_t>(page_number));
  }

 private:
  void lay_out(GtkPrintContext* context) {
    sheets_.clear();
    bands_.clear();
    // One context for every cell: left to right, with the print context's font metrics.
    GObjectPtr<PangoContext> const pango(gtk_print_context_create_pango_context(context));
    pango_context_set_base_dir(pango.get(), PANGO_DIRECTION_LTR);
    FontDescriptionPtr const font(pango_font_description_from_string(kFont));
    FontDescriptionPtr const heading_font(pango_font_description_from_string(kHeadingFont));
    FontDescriptionPtr const title_font(pango_font_description_from_string(kTitleFont));
    page_width_ = gtk_print_context_get_width(context);
    page_height_ = gtk_print_context_get_height(context);

    auto const line = [&](PrintedCell const& text, PangoFontDescription const* in_font) {
      Band band;
      band.texts.emplace_back(0.0, text_layout(pango.get(), text, in_font));
      pango_layout_set_width(band.texts.back().second.get(), pango_units(page_width_));
      band.height = height_of(band.texts.back().second.get());
      return band;
    };

    std::size_t const columns = page_.columns.size();
    std::vector<PrintedCell> headings;
    for (PrintedColumn const& column : page_.columns) headings.push_back({column.heading});
    // Each cell on one line; headings and names wrapped at their words; every cell so.
    std::vector<std::vector<double>> needs(3, std::vector<double>(columns, 0.0));
    std::vector<bool> names(columns, false);
    auto const measure = [&](std::vector<PrintedCell> const& cells, PangoFontDescription const* in_font, bool heading) {
      for (std::size_t c = 0; c < columns && c < cells.size(); ++c) {
        LayoutPtr const layout = text_layout(pango.get(), cells[c], in_font);
        bool const name = cells[c].kind == PrintedCell::Kind::Name;
        double const whole = width_of(layout.get());
        double const word = widest_word(layout.get(), cells[c].text);
        needs[0][c] = std::max(needs[0][c], whole);
        needs[1][c] = std::max(needs[1][c], heading || name ? word : whole);
        needs[2][c] = std::max(needs[2][c], word);
        names[c] = names[c] || name;
      }
    };
    measure(headings, heading_font.get(), true);
    for (auto const& row : page_.rows) measure(row, font.get(), false);
    double const gaps = kColumnGap * static_cast<double>(columns > 0 ? columns - 1 : 0);
    std::vector<double> const widths = column_widths(needs, names, std::max(page_width_ - gaps, 1.0));
    table_width_ = std::accumulate(widths.begin(), widths.end(), gaps);
    auto const table_row = [&](std::vector<PrintedCell> const& cells, PangoFontDescription const* in_font) {
      Band band;
      double x = 0;
      for (std::size_t c = 0; c < columns && c < cells.size(); ++c) {
        LayoutPtr layout = text_layout(pango.get(), cells[c], in_font);
        pango_layout_set_width(layout.get(), pango_units(widths[c]));
        pango_layout_set_alignment(layout.get(), page_.columns[c].numbers ? PANGO_ALIGN_RIGHT : PANGO_ALIGN_LEFT);
        band.height = std::max(band.height, height_of(layout.get()));
        band.texts.emplace_back(x, std::move(layout));
        x += widths[c] + kColumnGap;
      }
      return band;
    };
    auto const heading_band = [&] {
      Band band = table_row(headings, heading_font.get());
      band.rule = kHeadingRule;
      return band;
    };

    sheets_.emplace_back();
    double y = 0;
    auto const place = [&](Band band, bool continues_table) {
      if (y > 0 && y + band.height > page_height_) {
        sheets_.emplace_back();
        y = 0;
        if (continues_table) {
          bands_.push_back(heading_band());
          y = put(bands_.back(), y);
        }
      }
      bands_.push_back(std::move(band));
      y = put(bands_.back(), y);
    };
    auto const block_gap = [&] {
      if (y > 0) y += kBlockGap;
    };
    auto const printed_line = [&](PrintedLine const& text) {
      return line(line_text(text), text.bold ? heading_font.get() : font.get());
    };
    if (!page_.title.empty()) place(line({page_.title}, title_font.get()), false);
    block_gap();
    for (PrintedLine const& text : page_.above) place(printed_line(text), false);
    if (columns > 0) {
      block_gap();
      place(heading_band(), false);
      for (std::size_t r = 0; r < page_.rows.size(); ++r) {
        Band band = table_row(page_.rows[r], font.get());
        if (r + 1 < page_.rows.size()) {
          band.rule = kRowRule;
          band.rule_grey = kRowRuleGrey;
        }
        place(std::move(band), true);
      }
    }
    block_gap();
    for (PrintedLine const& text : page_.below) {
      // A heading starts a block of its own.
      if (text.bold) block_gap();
      place(printed_line(text), false);
    }
  }

  // Puts the band onto the last sheet at `y`; where the next band starts.
  double put(Band const& band, double y) {
    Sheet& sheet = sheets_.back();
    for (auto const& [x, layout] : band.texts) sheet.texts.push_back({x, y, layout.get()});
    y += band.height;
    if (band.rule > 0) {
      y += kRowGap;
      sheet.rules.push_back({y, band.rule, band.rule_grey});
      y += kRowGap;
    }
    return y;
  }

  void draw(GtkPrintContext* context, std::size_t number) const {
    if (number >= sheets_.size()) return;
    cairo_t* cr = gtk_print_context_get_cairo_context(context);
    Sheet const& sheet = sheets_[number];
    cairo_set_source_rgb(cr, 0, 0, 0);
    for (Sheet::Placed const& placed : sheet.texts) {
      cairo_move_to(cr, placed.x, placed.y);
      pango_cairo_show_layout(cr, placed.layout);
    }
    for (Sheet::Rule const& rule : sheet.rules) {
      cairo_set_source_rgb(cr, rule.grey, rule.grey, rule.grey);
      cairo_set_line_width(cr, rule.width);
      cairo_move_to(cr, 0, rule.y);
      cairo_line_to(cr, table_width_, rule.y);
      cairo_stroke(cr);
    }
  }

  PrintedPage const& page_;
  double page_width_ = 0;
  double page_height_ = 0;
  double table_width_ = 0;
  std::vector<Band> bands_;  // owns the layouts the sheets place
  std::vector<Sheet> sheets_;
};

std::string run(PrintedPage const& page, GtkPrintOperationAction action, GtkWindow* parent,
                std::string const& pdf_path) {
  GObjectPtr<GtkPrintOperation> const operation(gtk_print_operation_new());
  Printout printout(page);
  gtk_print_operation_set_job_name(operation.get(), page.job_name.c_str());
  gtk_print_operation_set_unit(operation.get(), GTK_UNIT_POINTS);
  gtk_print_operation_set_embed_page_setup(operation.get(), TRUE);
  if (!pdf_path.empty()) gtk_print_operation_set_export_filename(operation.get(), pdf_path.c_str());
  offered_uri().clear();
  if (!page.file_name.empty()) {
    GObjectPtr<GtkPrintSettings> const settings(gtk_print_settings_new());
    char const* documents = g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS);
    handles::GFreePtr<gchar> const path(
        g_build_filename(documents != nullptr ? documents : g_get_home_dir(), page.file_name.c_str(), nullptr));
    handles::GFreePtr<gchar> const uri(g_filename_to_uri(path.get(), nullptr, nullptr));
    if (uri) {
      gtk_print_settings_set(settings.get(), GTK_PRINT_SETTINGS_OUTPUT_URI, uri.get());
      gtk_print_settings_set(settings.get(), GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
      gtk_print_operation_set_print_settings(operation.get(), settings.get());
      offered_uri() = uri.get();
    }
  }
  handles::SignalConnection const begin =
      handles::connect_signal(operation.get(), "begin-print", &Printout::begin, &printout);
  handles::SignalConnection const draw =
      handles::connect_signal(operation.get(), "draw-page", &Printout::draw, &printout);
  GError* raw_error = nullptr;
  GtkPrintOperationResult const result = gtk_print_operation_run(operation.get(), action, parent, &raw_error);
  handles::GErrorPtr const error(raw_error);
  if (result != GTK_PRINT_OPERATION_RESULT_ERROR) return {};
  return error ? std::string(error->message) : std::string("Das Drucken ist fehlgeschlagen.");
}

}  // namespace

std::string print_page(Dialog& over, PrintedPage const& page) {
  if (!print_export().empty()) return export_page(page, print_export());
  over.form().expect_focus_loss();
  return run(page, GTK_PRINT_OPERATION_ACTION_PRINT_DIALOG, over.window(), {});
}

std::string export_page(PrintedPage const& page, std::string const& pdf_path) {
  return run(page, GTK_PRINT_OPERATION_ACTION_EXPORT, nullptr, pdf_path);
}

std::string offered_output_uri() { return offered_uri(); }

void set_print_export(std::string pdf_path) { print_export() = std::move(pdf_path); }

}  // namespace widgets
