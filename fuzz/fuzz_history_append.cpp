// The history reader and the append together, on a history of whole records damaged as the
// input says: every record a reading finds before the append is there after it, unchanged and in
// its place, the new record last with a number above all of them, and nothing left unreadable.
// An append that fails leaves the file as it was.
//
// Input: one byte for the number of records (1 to 12), then damage, each piece one byte for its
// kind (change, delete, insert, paste), two for its place, one for its length, and for an insert
// the bytes themselves.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <string_view>

#include "storage/History.h"
#include "storage/SupplyFile.h"

namespace {

std::string const& folder() {
  static std::string const made = [] {
    std::string pattern = (::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") + std::string("/fuzz-history-XXXXXX");
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    return pattern + "/";
  }();
  return made;
}

// The folder and the files a run leaves in it go when the fuzzer ends.
void remove_folder() {
  for (std::string_view const name :
       {std::string_view("whole"), storage::kHistoryFileName, storage::kHistorySetAsideFileName}) {
    ::unlink((folder() + std::string(name)).c_str());
  }
  ::rmdir(folder().c_str());
}

std::string read_bytes(std::string const& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_bytes(std::string const& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) std::abort();
}

storage::HistoryRecord record_for(std::size_t n) {
  storage::HistoryRecord record;
  record.when = "04.01.2027 10:00:0" + std::to_string(n % 10);
  if (n % 3 != 1) record.before = "Medikament1=ASS \n\nVorrat1=" + std::to_string(n) + (n % 2 == 0 ? "\n" : "");
  record.written_digest = storage::FileSnapshot::of_contents(std::to_string(n)).digest;
  record.changes = {"ASS: Vorrat " + std::to_string(n)};
  if (n % 4 == 0) record.taken = {"ASS: 1 Tage, 1 Tabletten"};
  if (n % 5 == 0) record.packs = {{"ASS", static_cast<int>(n)}};
  return record;
}

// The bytes of a history of `count` records as the program writes them.
std::string const& whole_history(std::size_t count) {
  static std::map<std::size_t, std::string> made;
  // Registered after the folder's name exists, so it runs before that name goes.
  if (made.empty() && !folder().empty()) std::atexit(remove_folder);
  auto const found = made.find(count);
  if (found != made.end()) return found->second;
  std::string const path = folder() + "whole";
  ::unlink(path.c_str());
  for (std::size_t n = 1; n <= count; ++n) {
    if (!storage::append_history(path, record_for(n)).empty()) std::abort();
  }
  return made[count] = read_bytes(path);
}

bool same(storage::HistoryRecord const& a, storage::HistoryRecord const& b) {
  return a.number == b.number && a.kind == b.kind && a.takes_back == b.takes_back && a.when == b.when &&
         a.before == b.before && a.written_digest == b.written_digest && a.changes == b.changes && a.taken == b.taken &&
         a.packs == b.packs;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
  if (size == 0) return 0;
  std::string text = whole_history(1 + data[0] % 12);
  std::size_t at = 1;
  auto const next = [&](std::size_t bytes) {
    std::size_t value = 0;
    for (std::size_t i = 0; i < bytes && at < size; ++i) value |= std::size_t{data[at++]} << (8 * i);
    return value;
  };
  while (at < size) {
    std::size_t const kind = next(1) % 4;
    std::size_t const place = next(2) % (text.size() + 1);
    std::size_t const length = next(1);
    switch (kind) {
      case 0:
        if (place < text.size()) text[place] = static_cast<char>(length);
        break;
      case 1: text.erase(place, length); break;
      case 2: {
        std::size_t const taken = std::min(length, size - at);
        text.insert(place, reinterpret_cast<char const*>(data + at), taken);
        at += taken;
        break;
      }
      default: {
        std::size_t const from = next(2) % (text.size() + 1);
        text.insert(place, text.substr(from, length));
        break;
      }
    }
  }

  std::string const path = folder() + std::string(storage::kHistoryFileName);
  std::string const side = storage::history_set_aside_path(path);
  ::unlink(side.c_str());
  write_bytes(path, text);
  storage::History const before = storage::read_history(path);
  if (!before.file.is_read()) std::abort();
  std::size_t highest = 0;
  for (auto const& record : before.records) highest = std::max(highest, record.number);

  storage::HistoryAppend const appended = storage::append_to_history(path, record_for(99));
  storage::History const after = storage::read_history(path);
  if (!appended.error.empty()) {
    if (read_bytes(path) != text) std::abort();
    return 0;
  }
  if (after.unreadable != 0 || after.records.size() != before.records.size() + 1) std::abort();
  for (std::size_t i = 0; i < before.records.size(); ++i) {
    if (!same(before.records[i], after.records[i])) std::abort();
  }
  if (after.records.back().number <= highest) std::abort();
  // What was set aside is told, and only then.
  if (appended.set_aside.empty() != (::access(side.c_str(), F_OK) != 0)) std::abort();
  return 0;
}
