// The supply-file reader on any bytes: it must not crash, and however the bytes arrive in
// pieces, it must read the same values.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "SupplyFile.h"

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
  return 0;
}
