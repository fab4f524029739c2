// The supply-file reader on any bytes: it must not crash, however the bytes arrive in pieces it
// must read the same values, and every value it sets must be valid UTF-8. The text decoding it
// relies on must leave valid UTF-8 as it is and so give the same text when applied again.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "storage/SupplyFileFormat.h"
#include "storage/TextDecoding.h"

namespace {

void check_decoding(std::string_view bytes) {
  std::string const shown = storage::decode_file_text(bytes);
  if (!storage::is_valid_utf8(shown)) std::abort();
  if (storage::decode_file_text(shown) != shown) std::abort();
  if (storage::is_valid_utf8(bytes) && shown != bytes) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
  std::string_view const bytes(reinterpret_cast<char const*>(data), size);

  storage::SavedValues whole;
  storage::SupplyFileParser whole_parser(whole);
  whole_parser.feed(bytes);
  whole_parser.finish();

  // Pieces whose sizes come from the bytes themselves, so the fuzzer explores the splits.
  storage::SavedValues pieces;
  storage::SupplyFileParser piece_parser(pieces);
  std::size_t position = 0;
  std::size_t step = size > 0 ? 1 + data[0] % 7 : 1;
  while (position < size) {
    std::size_t const length = std::min(step, size - position);
    piece_parser.feed(bytes.substr(position, length));
    position += length;
    step = 1 + (step * 5 + length) % 11;
  }
  piece_parser.finish();

  if (!(whole == pieces)) std::abort();
  for (std::size_t key = 0; key < storage::kSupplyKeys.size(); ++key) {
    if (!storage::is_valid_utf8(whole[key])) std::abort();
  }
  check_decoding(bytes);
  return 0;
}
