// Reading a full history: 1,000 records as saves of a ten-row supply file leave them, each with
// the file before it and a few change and taken lines, from the disk of the temporary folder.
//   build/bench/history_bench [--benchmark_repetitions=5]

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "storage/History.h"

namespace {

std::string const& full_history() {
  static std::string const path = [] {
    std::string file =
        (std::filesystem::temp_directory_path() / ("tabletten-bench-" + std::to_string(::getpid()) + "-Verlauf.txt"))
            .string();
    for (std::size_t n = 0; n < storage::kMostHistoryRecords; ++n) {
      storage::HistoryRecord record;
      record.when = "01.02.2027 10:00:00";
      record.written_digest = std::string(64, 'a');
      std::string before = "LetztesDatum=01.02.2027 10:00:00\r\n";
      for (int row = 1; row <= 10; ++row) {
        std::string const r = std::to_string(row);
        before.append("Medikament").append(r).append("=Mittel ").append(r).append(" 5 mg\r\nEinnahme").append(r);
        before.append("=1 tgl.\r\nVorrat").append(r).append("=").append(std::to_string(100 + n % 50));
        before.append("\r\nVorlauf").append(r).append("=7\r\n");
      }
      record.before = before;
      record.changes = {"Mittel 1 5 mg: Vorrat 33 → 83 (+50)", "Mittel 2 5 mg: Einnahme 1 tgl. → ½ tgl."};
      record.taken = {"Mittel 1 5 mg: 3 Tage, 3 Tabletten", "Mittel 2 5 mg: 3 Tage, 3 Tabletten"};
      record.packs = {{"Mittel 1 5 mg", 50}};
      if (!storage::append_history(file, record).empty()) std::abort();
    }
    return file;
  }();
  return path;
}

void BM_ReadFullHistory(benchmark::State& state) {
  std::string const& path = full_history();
  std::size_t records = 0;
  for (auto _ : state) {
    storage::History const history = storage::read_history(path);
    records = history.records.size();
    benchmark::DoNotOptimize(records);
  }
  if (records != storage::kMostHistoryRecords) state.SkipWithError("the history is not full");
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
}
BENCHMARK(BM_ReadFullHistory)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove(full_history());
  return 0;
}
