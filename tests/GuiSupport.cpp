#include "GuiSupport.h"

#include <ostream>

namespace testing_support {
namespace {

int problems = 0;
std::string last_problem;

void count_problem(gchar const* domain, GLogLevelFlags level, gchar const* message, gpointer /*data*/) {
  if ((level & (G_LOG_LEVEL_ERROR | G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING)) != 0) {
    ++problems;
    last_problem = std::string(domain != nullptr ? domain : "") + ": " + (message != nullptr ? message : "");
  }
  g_log_default_handler(domain, level, message, nullptr);
}

void collect(GtkWidget* widget, gpointer data) {
  auto& search = *static_cast<std::pair<std::string const*, GtkWidget*>*>(data);
  if (search.second != nullptr) return;
  if (*search.first == gtk_widget_get_name(widget)) {
    search.second = widget;
    return;
  }
  if (GTK_IS_CONTAINER(widget)) gtk_container_forall(GTK_CONTAINER(widget), collect, data);
}

}  // namespace

void install_gtk_log_counter() {
  for (char const* domain : {"Gtk", "Gdk", "GLib", "GLib-GObject", "Pango", "GdkPixbuf", "Atk"}) {
    g_log_set_handler(domain, static_cast<GLogLevelFlags>(G_LOG_LEVEL_MASK | G_LOG_FLAG_FATAL), count_problem, nullptr);
  }
  g_log_set_default_handler(count_problem, nullptr);
}

int gtk_problem_count() { return problems; }
std::string const& last_gtk_problem() { return last_problem; }

bool pump_until(std::function<bool()> const& done, std::chrono::milliseconds timeout) {
  auto const deadline = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(1000);
  }
  return true;
}

void pump_for(std::chrono::milliseconds duration) {
  auto const deadline = std::chrono::steady_clock::now() + duration;
  pump_until([&] { return std::chrono::steady_clock::now() > deadline; }, duration * 2);
}

GtkWidget* find_widget(GtkWidget* root, std::string const& name) {
  std::pair<std::string const*, GtkWidget*> search{&name, nullptr};
  collect(root, &search);
  return search.second;
}

Box box_in_window(GtkWidget* widget, GtkWidget* window) {
  gint x = 0;
  gint y = 0;
  gtk_widget_translate_coordinates(widget, gtk_bin_get_child(GTK_BIN(window)), 0, 0, &x, &y);
  GtkAllocation area;
  gtk_widget_get_allocation(widget, &area);
  return {x, y, area.width, area.height};
}

}  // namespace testing_support
