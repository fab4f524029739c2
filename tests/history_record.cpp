// Appends one save's record to the history beside a supply file, with the bytes of BEFORE_FILE as
// the file before that save: a history whose stocks tell a use, for tests that run the program
// itself.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "storage/History.h"
#include "storage/SupplyFile.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fputs("usage: history_record DIRECTORY/ BEFORE_FILE \"dd.mm.yyyy hh:mm:ss\"\n", stderr);
    return 2;
  }
  std::ifstream before_file(argv[2], std::ios::binary);
  if (!before_file) {
    std::fprintf(stderr, "history_record: cannot read %s\n", argv[2]);
    return 1;
  }
  std::ostringstream bytes;
  bytes << before_file.rdbuf();
  storage::HistoryRecord record;
  record.when = argv[3];
  record.before = bytes.str();
  std::string const error = storage::append_history(storage::history_path(storage::supply_file_path(argv[1])), record);
  if (!error.empty()) {
    std::fprintf(stderr, "history_record: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
