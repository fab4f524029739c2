#include "widgets/PrintJob.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "handles/SignalConnection.h"
#include "widgets/GtkPtr.h"

namespace widgets {
namespace {

std::string& print_export() {
  static std::string path;
  return path;
}

using TabArrayPtr = handles::Owned<PangoTabArray, pango_tab_array_free>;

constexpr char const* kFont = "Sans 10";
constexpr char const* kTitleFont = "Sans Bold 13";
constexpr int kColumnGap = 14;  // between table columns, in the page's units (points)

// Lays out and draws the page; the one page there is.
class PageLayout {
 public:
  explicit PageLayout(PrintedPage const& page) : page_(page) {}

  static void draw(GtkPrintOperation* /*operation*/, GtkPrintContext* context, gint /*page_number*/,
                   gpointer self) noexcept {
    static_cast<PageLayout*>(self)->draw(context);
  }

 private:
  void draw(GtkPrintContext* context) {
    cairo_t* cr = gtk_print_context_get_cairo_context(context);
    GObjectPtr<PangoLayout> const layout(gtk_print_context_create_pango_layout(context));
    FontDescriptionPtr const font(pango_font_description_from_string(kFont));
    FontDescriptionPtr const title_font(pango_font_description_from_string(kTitleFont));

    // Each column as wide as its widest cell.
    pango_layout_set_font_description(layout.get(), font.get());
    std::vector<int> widths;
    for (auto const& line : page_.lines) {
      if (line.size() < 2) continue;
      if (widths.size() < line.size()) widths.resize(line.size(), 0);
      for (std::size_t c = 0; c < line.size(); ++c) {
        pango_layout_set_text(layout.get(), line[c].c_str(), -1);
        int width = 0;
        int height = 0;
        pango_layout_get_size(layout.get(), &width, &height);
        widths[c] = std::max(widths[c], width);
      }
    }
    int table_width = 0;
    TabArrayPtr const tabs(pango_tab_array_new(static_cast<gint>(widths.size()), FALSE));
    for (std::size_t c = 0; c < widths.size(); ++c) {
      if (c > 0) pango_tab_array_set_tab(tabs.get(), static_cast<gint>(c - 1), PANGO_TAB_LEFT, table_width);
      table_width += widths[c] + kColumnGap * PANGO_SCALE;
    }
    double const page_width = gtk_print_context_get_width(context);
    double const wanted = static_cast<double>(table_width) / PANGO_SCALE;
    if (wanted > page_width) cairo_scale(cr, page_width / wanted, page_width / wanted);

    double y = 0;
    auto const show = [&](std::string const& text, PangoFontDescription const* in_font, bool tabbed) {
      pango_layout_set_font_description(layout.get(), in_font);
      pango_layout_set_tabs(layout.get(), tabbed ? tabs.get() : nullptr);
      pango_layout_set_text(layout.get(), text.c_str(), -1);
      cairo_move_to(cr, 0, y);
      pango_cairo_show_layout(cr, layout.get());
      int width = 0;
      int height = 0;
      pango_layout_get_size(layout.get(), &width, &height);
      y += static_cast<double>(height) / PANGO_SCALE;
    };
    if (!page_.title.empty()) {
      show(page_.title, title_font.get(), false);
      y += 6;
    }
    for (auto const& line : page_.lines) {
      std::string text;
      for (std::size_t c = 0; c < line.size(); ++c) {
        if (c > 0) text += '\t';
        text += line[c];
      }
      show(text, font.get(), line.size() > 1);
    }
  }

  PrintedPage const& page_;
};

void one_page(GtkPrintOperation* operation, GtkPrintContext* /*context*/, gpointer /*self*/) noexcept {
  gtk_print_operation_set_n_pages(operation, 1);
}

std::string run(PrintedPage const& page, GtkPrintOperationAction action, GtkWindow* parent,
                std::string const& pdf_path) {
  GObjectPtr<GtkPrintOperation> const operation(gtk_print_operation_new());
  PageLayout layout(page);
  gtk_print_operation_set_job_name(operation.get(), page.job_name.c_str());
  gtk_print_operation_set_unit(operation.get(), GTK_UNIT_POINTS);
  gtk_print_operation_set_embed_page_setup(operation.get(), TRUE);
  if (!pdf_path.empty()) gtk_print_operation_set_export_filename(operation.get(), pdf_path.c_str());
  handles::SignalConnection const begin = handles::connect_signal(operation.get(), "begin-print", one_page, nullptr);
  handles::SignalConnection const draw =
      handles::connect_signal(operation.get(), "draw-page", &PageLayout::draw, &layout);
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

void set_print_export(std::string pdf_path) { print_export() = std::move(pdf_path); }

}  // namespace widgets
