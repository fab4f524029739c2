// The stock value conversion and the dose arithmetic on any text: no crash, no undefined
// behaviour, and plain decimal numbers read as their lowest 32 bits.
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "supply/DoseText.h"
#include "supply/StockValue.h"

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
  std::string_view const text(reinterpret_cast<char const*>(data), size);
  std::int32_t const value = supply::StockValue(text);

  bool plain_decimal = !text.empty() && text.size() < 256;
  for (char const c : text) plain_decimal = plain_decimal && c >= '0' && c <= '9';
  if (plain_decimal) {
    std::string const copy(text);
    errno = 0;
    unsigned long long const parsed = std::strtoull(copy.c_str(), nullptr, 10);
    bool const fits = errno == 0 && parsed <= 9223372036854775807ULL;
    std::int32_t const expected = fits ? static_cast<std::int32_t>(static_cast<std::uint32_t>(parsed)) : 0;
    if (value != expected) std::abort();
  }

  std::uint32_t bits = static_cast<std::uint32_t>(size);
  if (size >= 4) std::memcpy(&bits, data, sizeof bits);
  auto const days = static_cast<std::int32_t>(bits);
  for (supply::Dose const& dose : supply::kDoses) {
    (void)supply::StockAfterDays(text, dose.text, days);
    (void)supply::DaysOfSupply(text, dose.text, days);
  }
  int const index = supply::DoseIndex(text);
  if (index < 0 || index >= static_cast<int>(supply::kDoses.size())) std::abort();
  return 0;
}
