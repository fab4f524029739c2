// Appends records to the history in the given directory as WRITER, until it is killed or APPENDS
// times (when not negative). Started by the history's crash and turn-taking tests; says "ready"
// on its output before the first append and "+" after each.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "HistoryLoopRecords.h"
#include "storage/History.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fputs("usage: history_loop DIRECTORY/ WRITER APPENDS\n", stderr);
    return 2;
  }
  std::string const path = std::string(argv[1]).append(storage::kHistoryFileName);
  int const writer = std::atoi(argv[2]);
  long const appends = std::atol(argv[3]);
  std::fputs("ready\n", stdout);
  std::fflush(stdout);
  for (long index = 0; appends < 0 || index < appends; ++index) {
    if (std::string const error = storage::append_history(path, testing_support::loop_record(writer, index));
        !error.empty()) {
      std::fprintf(stderr, "history_loop: append %ld: %s\n", index, error.c_str());
      return 1;
    }
    std::fputc('+', stdout);
    std::fflush(stdout);
  }
  return 0;
}
