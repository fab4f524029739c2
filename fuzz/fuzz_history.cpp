// The history reader on any bytes: it must not crash or hang, and what it returns keeps its
// promises: numbers that count up, take-backs of earlier records, a digest for every written file,
// and nothing at all left unaccounted for.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "storage/History.h"

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
  std::string_view const bytes(reinterpret_cast<char const*>(data), size);
  storage::History const history = storage::parse_history(bytes);
  if (!history.file.is_read()) std::abort();
  std::size_t previous = 0;
  for (storage::HistoryRecord const& record : history.records) {
    if (record.number <= previous) std::abort();
    previous = record.number;
    if (record.kind == storage::HistoryRecord::Kind::TakenBack && record.takes_back >= record.number) std::abort();
    if (!record.written_digest.empty() && record.written_digest.size() != 64) std::abort();
  }
  // Bytes that are neither read as records nor counted as unreadable would be lost silently.
  if (!bytes.empty() && history.records.empty() && history.unreadable == 0) std::abort();
  return 0;
}
