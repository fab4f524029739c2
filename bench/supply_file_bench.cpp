// LoadSupplyFile against a plain line-reading loop over the same hand-edited-looking files,
// and a save with its fsync calls on the disk of the working directory.
//   build/bench/supply_file_bench [--benchmark_repetitions=5]

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>

#include "SupplyFile.h"

namespace {

// About `megabytes` MB of lines: mostly comments, sections and keys the program does not
// know, some of its own keys, CR LF and LF endings, and now and then a very long line.
std::map<int, std::string>& generated_files() {
  static std::map<int, std::string> files;
  return files;
}

std::string const& supply_file_of(int megabytes) {
  auto& path = generated_files()[megabytes];
  if (!path.empty()) return path;
  path = (std::filesystem::temp_directory_path() /
          ("tabletten-bench-" + std::to_string(::getpid()) + "-" + std::to_string(megabytes) + ".ini"))
             .string();
  std::ofstream out(path, std::ios::binary);
  std::mt19937 random(42);
  std::size_t const target = static_cast<std::size_t>(megabytes) * 1000 * 1000;
  std::size_t written = 0;
  for (unsigned line = 0; written < target; ++line) {
    std::string text;
    switch (random() % 8) {
      case 0: text = "; Notiz " + std::string(40 + random() % 120, 'n'); break;
      case 1: text = "[Abschnitt" + std::to_string(line) + "]"; break;
      case 2: text = "Medikament" + std::to_string(1 + random() % 10) + "=Mittel " + std::to_string(line); break;
      case 3: text = "Vorrat" + std::to_string(1 + random() % 10) + "=" + std::to_string(random() % 500); break;
      case 4: text = ""; break;
      default: text = "Unbekannt" + std::to_string(line) + "=" + std::string(60 + random() % 100, 'x'); break;
    }
    if (line % 20000 == 19999) text = "Lang=" + std::string(1000000, 'L');
    text += (line % 3 == 0) ? "\r\n" : "\n";
    out << text;
    written += text.size();
  }
  return path;
}

void BM_LoadSupplyFile(benchmark::State& state) {
  std::string const& path = supply_file_of(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    storage::SavedValues values;
    auto const result = storage::LoadSupplyFile(path, values);
    benchmark::DoNotOptimize(result);
    benchmark::DoNotOptimize(values);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(std::filesystem::file_size(path)));
}

void BM_PlainLineLoop(benchmark::State& state) {
  std::string const& path = supply_file_of(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    std::ifstream in(path, std::ios::binary);
    std::string line;
    std::size_t lines = 0;
    while (std::getline(in, line)) ++lines;
    benchmark::DoNotOptimize(lines);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(std::filesystem::file_size(path)));
}

// A save of ten rows, written, synced and renamed into place, in the working directory
// (the disk the program's own directory is on, not a tmpfs).
void BM_SaveSupplyFile(benchmark::State& state) {
  std::string directory = (std::filesystem::current_path() / "tabletten-save-bench-XXXXXX").string();
  if (::mkdtemp(directory.data()) == nullptr) {
    state.SkipWithError("cannot make a directory here");
    return;
  }
  storage::SavedValues values;
  for (int row = 1; row <= storage::kRowCount; ++row) {
    values.at(row, storage::RowField::Medikament) = "Mittel " + std::to_string(row);
    values.at(row, storage::RowField::Einnahme) = "1 tgl.";
    values.at(row, storage::RowField::Vorrat) = std::to_string(row * 10);
  }
  storage::LineBuffer lines;
  std::string const path = storage::supply_file_path(directory + "/");
  for (auto _ : state) {
    if (!storage::SaveSupplyFile(path, "14.12.2026", values, lines).ok) state.SkipWithError("save failed");
  }
  std::filesystem::remove_all(directory);
}

BENCHMARK(BM_SaveSupplyFile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadSupplyFile)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainLineLoop)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  for (auto const& [megabytes, path] : generated_files()) std::filesystem::remove(path);
  return 0;
}
