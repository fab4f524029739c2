// The supply-file line parser against a plain line-reading loop over the same large
// hand-edited-looking files, LoadSupplyFile on a file of ten rows, and a save with its fsync
// calls on the disk of the working directory. LoadSupplyFile refuses files larger than
// storage::kMaxSupplyFileSize, so the large files go through SupplyFileParser on its own, fed
// from the file in 256 KiB reads.
//   build/bench/supply_file_bench [--benchmark_repetitions=5]

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "storage/FileDescriptor.h"
#include "storage/SupplyFile.h"
#include "storage/SupplyFileFormat.h"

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

void BM_SupplyFileParser(benchmark::State& state) {
  std::string const& path = supply_file_of(static_cast<int>(state.range(0)));
  std::vector<char> buffer(std::size_t{256} << 10);
  for (auto _ : state) {
    storage::FileDescriptor const file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file.valid()) {
      state.SkipWithError("cannot open the generated file");
      return;
    }
    storage::SavedValues values;
    storage::SupplyFileParser parser(values);
    for (;;) {
      ssize_t const got = ::read(file.get(), buffer.data(), buffer.size());
      if (got == 0) break;
      if (got < 0) {
        if (errno == EINTR) continue;
        state.SkipWithError("cannot read the generated file");
        return;
      }
      parser.feed(std::string_view(buffer.data(), static_cast<std::size_t>(got)));
    }
    parser.finish();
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

// Ten named rows with doses and stocks, some names and doses outside ASCII, as a user fills them.
storage::SavedValues ten_rows() {
  static constexpr std::string_view kNames[] = {
      "Blutdruck 5 mg", "Vitamin D", "Schmerzmittel", "Magnesium",   "Schilddrüse 50 µg",
      "Eisen",          "Omega-3",   "Zink 10 mg",    "Cholesterin", "Herz ½ Tablette",
  };
  static constexpr std::string_view kDoses[] = {"1 tgl.", "½ tgl.", "2 tgl.", "¼ tgl.", "1 tgl."};
  storage::SavedValues values;
  for (int row = 1; row <= storage::kRowCount; ++row) {
    auto const index = static_cast<std::size_t>(row - 1);
    values.at(row, storage::RowField::Medikament) = kNames[index];
    values.at(row, storage::RowField::Einnahme) = kDoses[index % std::size(kDoses)];
    values.at(row, storage::RowField::Vorrat) = std::to_string(row * 10);
  }
  return values;
}

// Reading a supply file of ten rows, written by the program's own save, from the temporary directory.
void BM_LoadSupplyFile(benchmark::State& state) {
  std::string directory = (std::filesystem::temp_directory_path() / "tabletten-load-bench-XXXXXX").string();
  if (::mkdtemp(directory.data()) == nullptr) {
    state.SkipWithError("cannot make a temporary directory");
    return;
  }
  std::string const path = storage::supply_file_path(directory + "/");
  if (!storage::SaveSupplyFile(path, "14.12.2026", ten_rows(), std::nullopt).ok()) {
    state.SkipWithError("cannot write the supply file");
  } else {
    for (auto _ : state) {
      storage::SavedValues values;
      auto const result = storage::LoadSupplyFile(path, values);
      if (!result.file.is_read()) {
        state.SkipWithError("cannot read the supply file");
        break;
      }
      benchmark::DoNotOptimize(values);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(std::filesystem::file_size(path)));
  }
  std::filesystem::remove_all(directory);
}

// A save of ten rows, written, synced and put into place, in the working directory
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
  std::string const path = storage::supply_file_path(directory + "/");
  for (auto _ : state) {
    if (!storage::SaveSupplyFile(path, "14.12.2026", values, std::nullopt).ok()) {
      state.SkipWithError("save failed");
      break;
    }
  }
  std::filesystem::remove_all(directory);
}

BENCHMARK(BM_SaveSupplyFile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadSupplyFile)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SupplyFileParser)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainLineLoop)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  for (auto const& [megabytes, path] : generated_files()) std::filesystem::remove(path);
  return 0;
}
