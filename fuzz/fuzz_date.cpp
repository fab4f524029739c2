// Reading a saved date, and the evaluation and row figures built on it, on any text: no crash,
// no undefined behaviour, and a date read is written back as the same day.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "supply/DateTime.h"
#include "supply/Evaluation.h"
#include "supply/RowFigures.h"

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
  std::string_view const text(reinterpret_cast<char const*>(data), size);
  auto const date = supply::parse_date(text);
  if (date) {
    std::string const written = supply::format_date(*date);
    if (supply::parse_date(written) != date) std::abort();
  }

  supply::DateTime const today = supply::to_date_time(std::chrono::year{2026} / 12 / 14) + 0.5;
  std::vector<std::string> const doses = {"¼ tgl.", "1 tgl.", std::string(text)};
  supply::Evaluation const result = supply::evaluate(text, 12345.0, today, doses);
  if (result.days_passed < 0) std::abort();
  (void)supply::row_figures("A", "¼ tgl.", text, result.days_passed, today);
  (void)supply::row_figures("A", "3 tgl.", text, result.days_passed, date.value_or(today));
  return 0;
}
