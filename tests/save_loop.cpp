// Saves the supply file in the given directory, switching between the two versions of one
// writer (with names of NAME_LENGTH in the long one), over whatever is there: until it is
// killed, or SAVES times (when not negative) and then ends. Started by
// the crash test; says "ready" on its output before the first save and "+" after each, so the
// test's random moments fall among the saves, however slow they are (sanitizers, a cold disk).
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "CrashValues.h"
#include "storage/SupplyFile.h"

int main(int argc, char** argv) {
  if (argc < 2 || argc > 5) {
    std::fputs("usage: save_loop DIRECTORY/ [WRITER [SAVES [NAME_LENGTH]]]\n", stderr);
    return 2;
  }
  std::string const path = storage::supply_file_path(argv[1]);
  int const writer = argc > 2 ? std::atoi(argv[2]) : 0;
  long const saves = argc > 3 ? std::atol(argv[3]) : -1;
  std::size_t const name_length =
      argc > 4 ? static_cast<std::size_t>(std::atol(argv[4])) : testing_support::kManyPagesName;
  std::fputs("ready\n", stdout);
  std::fflush(stdout);
  bool long_version = true;
  for (long save = 0; saves < 0 || save < saves; ++save, long_version = !long_version) {
    auto const result =
        storage::SaveSupplyFile(path, testing_support::crash_date(long_version),
                                testing_support::crash_values(long_version, writer, name_length), std::nullopt);
    if (!result.ok()) {
      std::fprintf(stderr, "save_loop: save %ld: %s\n", save, result.error.c_str());
      return 1;
    }
    std::fputc('+', stdout);
    std::fflush(stdout);
  }
  return 0;
}
