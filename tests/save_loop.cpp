// Saves the supply file in the given directory over and over, switching between two versions,
// until it is killed. Started by the crash test; says "ready" on its output before the first save,
// so the test's random moments fall among the saves, however slow the start (sanitizers).
#include <cstdio>
#include <string>

#include "CrashValues.h"
#include "SupplyFile.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: save_loop DIRECTORY/\n", stderr);
    return 2;
  }
  std::string const path = storage::supply_file_path(argv[1]);
  storage::LineBuffer lines;
  std::fputs("ready\n", stdout);
  std::fflush(stdout);
  for (bool long_version = true;; long_version = !long_version) {
    auto const result = storage::SaveSupplyFile(path, testing_support::crash_date(long_version),
                                                testing_support::crash_values(long_version), lines);
    if (!result.ok) {
      std::fprintf(stderr, "save_loop: %s\n", result.error.c_str());
      return 1;
    }
  }
}
