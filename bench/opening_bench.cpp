// The opening sequence of the window without drawing: reading the supply file, filling the
// rows, the evaluation and the carry-forward, as every activation runs it. Needs a display.
//   xvfb-run -a build/bench/opening_bench
#include <benchmark/benchmark.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "supply/DateTime.h"
#include "ui/Tabletten_1.h"
#include "widgets/Form.h"
#include "widgets/MessageBox.h"

namespace {

void BM_FormActivate(benchmark::State& state) {
  std::string directory = (std::filesystem::temp_directory_path() / "tabletten-open-bench-XXXXXX").string();
  if (::mkdtemp(directory.data()) == nullptr) {
    state.SkipWithError("no temporary directory");
    return;
  }
  directory += "/";
  std::filesystem::copy_file(FILLED_FILE, directory + "Tabletten.ini");
  widgets::set_message_box_recorder(
      [&state](std::string_view, std::string_view text) { state.SkipWithError(std::string(text).c_str()); });
  supply::DateTime const today = supply::local_now();
  ui::TForm_Tabletten form({[today] { return today; }, directory, 1.0});
  for (auto _ : state) {
    form.FormActivate();
    benchmark::DoNotOptimize(form.SavedValues());
  }
  std::filesystem::remove_all(directory);
}

BENCHMARK(BM_FormActivate)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  if (!gtk_init_check(&argc, &argv)) return 1;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
