// Reading a full history: 1,000 records as saves of a ten-row supply file leave them, each with
// the file before it and a few change and taken lines, from the disk of the temporary folder.
// And a save as the window makes it (the file as it was, the save, the history's record) with a
// full history beside the supply file, and with none.
//   build/bench/history_bench [--benchmark_repetitions=5]

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "storage/History.h"
#include "storage/SavedValues.h"
#include "storage/SupplyFile.h"

namespace {

// A ten-row supply file as a save leaves it, its stocks from `n`.
std::string supply_text(std::size_t n) {
  std::string text = "LetztesDatum=01.02.2027 10:00:00\r\n";
  for (int row = 1; row <= 10; ++row) {
    std::string const r = std::to_string(row);
    text.append("Medikament").append(r).append("=Mittel ").append(r).append(" 5 mg\r\nEinnahme").append(r);
    text.append("=1 tgl.\r\nVorrat").append(r).append("=").append(std::to_string(100 + n % 50));
    text.append("\r\nVorlauf").append(r).append("=7\r\n");
  }
  return text;
}

storage::HistoryRecord record_of(std::optional<std::string> before) {
  storage::HistoryRecord record;
  record.when = "01.02.2027 10:00:00";
  record.written_digest = std::string(64, 'a');
  record.before = std::move(before);
  record.changes = {"Mittel 1 5 mg: Vorrat 33 → 83 (+50)", "Mittel 2 5 mg: Einnahme 1 tgl. → ½ tgl."};
  record.taken = {"Mittel 1 5 mg: 3 Tage, 3 Tabletten", "Mittel 2 5 mg: 3 Tage, 3 Tabletten"};
  record.packs = {{"Mittel 1 5 mg", 50}};
  return record;
}

std::string bench_path(std::string const& name) {
  return (std::filesystem::temp_directory_path() / ("tabletten-bench-" + std::to_string(::getpid()) + "-" + name))
      .string();
}

std::string const& full_history() {
  static std::string const path = [] {
    std::string file = bench_path("Verlauf.txt");
    for (std::size_t n = 0; n < storage::kMostHistoryRecords; ++n) {
      if (!storage::append_history(file, record_of(supply_text(n))).empty()) std::abort();
    }
    return file;
  }();
  return path;
}

// A save's work: the file as it was, the save, the record of it in the history beside it.
void save(std::string const& folder, storage::SavedValues const& values) {
  std::string const path = storage::supply_file_path(folder);
  storage::FileNow const before = storage::file_now(path);
  if (!storage::SaveSupplyFile(path, "01.02.2027", values, std::nullopt).ok()) std::abort();
  if (!storage::append_history(storage::history_path(path), record_of(before.contents())).empty()) std::abort();
}

storage::SavedValues ten_rows() {
  storage::SavedValues values;
  storage::LoadResult const loaded = [&values] {
    std::string const path = bench_path("Tabletten.ini");
    std::ofstream(path, std::ios::binary) << supply_text(0);
    storage::LoadResult result = storage::LoadSupplyFile(path, values);
    std::filesystem::remove(path);
    return result;
  }();
  if (!loaded.file.is_read()) std::abort();
  return values;
}

// `full`: with a history of kMostHistoryRecords beside the supply file, which stays full as the
// saves go on; else with none, removed before each save.
void save_with_history(benchmark::State& state, bool full) {
  std::string const folder = bench_path(full ? "voll/" : "leer/");
  std::filesystem::create_directory(folder);
  std::string const history = storage::history_path(storage::supply_file_path(folder));
  if (full) std::filesystem::copy_file(full_history(), history);
  storage::SavedValues const values = ten_rows();
  for (auto _ : state) {
    if (!full) {
      state.PauseTiming();
      std::filesystem::remove(history);
      state.ResumeTiming();
    }
    save(folder, values);
  }
  state.counters["records"] = static_cast<double>(storage::read_history(history).records.size());
  std::filesystem::remove_all(folder);
}

void BM_SaveWithNoHistory(benchmark::State& state) { save_with_history(state, false); }
BENCHMARK(BM_SaveWithNoHistory)->Unit(benchmark::kMillisecond);

void BM_SaveWithFullHistory(benchmark::State& state) { save_with_history(state, true); }
BENCHMARK(BM_SaveWithFullHistory)->Unit(benchmark::kMillisecond);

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
