#include "program/OrderList.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstddef>

#include "supply/RowFigures.h"

namespace program {

std::optional<std::int32_t> pack_size_of(std::string_view text) {
  std::size_t const first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return std::nullopt;
  text = text.substr(first, text.find_last_not_of(" \t") + 1 - first);
  std::int32_t tablets = 0;
  auto const [end, error] = std::from_chars(text.data(), text.data() + text.size(), tablets);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (tablets < kFewestPackTablets || tablets > kMostPackTablets) return std::nullopt;
  return tablets;
}

std::string one_line_note(std::string_view text) {
  std::string line(text);
  std::replace_if(
      line.begin(), line.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }, ' ');
  return line;
}

std::int64_t packs_for(std::int64_t missing_tablets, std::int32_t pack_size) {
  if (missing_tablets <= 0 || pack_size <= 0) return 1;
  return (missing_tablets + pack_size - 1) / pack_size;
}

namespace {

// Built by appending: GCC 12 at -O3 takes `"0" + text` for an overlapping copy.
std::string two_digits(unsigned number) {
  std::string text = number < 10 ? "0" : "";
  return text.append(std::to_string(number));
}

}  // namespace

std::string ordered_on_text(supply::DateTime ordered_on) {
  std::chrono::year_month_day const day = supply::calendar_day(ordered_on);
  std::string text = "bestellt am ";
  return text.append(two_digits(static_cast<unsigned>(day.day())))
      .append(".")
      .append(two_digits(static_cast<unsigned>(day.month())))
      .append(".");
}

std::string order_list_file_name(supply::DateTime today) {
  std::chrono::year_month_day const day = supply::calendar_day(today);
  std::string name = "Bestellliste-";
  return name.append(std::to_string(static_cast<int>(day.year())))
      .append("-")
      .append(two_digits(static_cast<unsigned>(day.month())))
      .append("-")
      .append(two_digits(static_cast<unsigned>(day.day())))
      .append(".pdf");
}

namespace {

std::string amount_text(PlanLine const& line, std::optional<std::int32_t> pack_size) {
  if (!line.planned) return line.run_out;
  // Due by its order-by date alone, a row lacks nothing by the chosen day: one pack is ordered.
  if (!pack_size && line.missing_tablets <= 0) return "1 Packung";
  if (!pack_size)
    return std::to_string(line.missing_tablets) + (line.missing_tablets == 1 ? " Tablette" : " Tabletten");
  std::int64_t const packs = packs_for(line.missing_tablets, *pack_size);
  return std::to_string(packs) + (packs == 1 ? " Packung" : " Packungen");
}

}  // namespace

OrderList order_list(std::span<PlannedRow const> rows, std::span<std::optional<std::int32_t> const> pack_sizes,
                     supply::DateTime today, supply::DateTime until) {
  std::vector<PlanLine> const lines = plan_lines(rows, today, until);
  OrderList list;
  for (std::size_t i = 0; i < lines.size() && i < rows.size(); ++i) {
    PlanLine const& line = lines[i];
    PlannedRow const& row = rows[i];
    std::optional<supply::DateTime> const order_by = row.plan.order_by;
    bool const order_before = line.planned && order_by && supply::calendar_day(*order_by) < supply::calendar_day(until);
    bool const due = line.counted && (!line.planned || !line.covered || order_before);
    if (!due) {
      list.lasting.push_back({line.name, line.dose, line.run_out});
      continue;
    }
    std::optional<std::int32_t> const pack_size = i < pack_sizes.size() ? pack_sizes[i] : row.pack_size;
    list.due.push_back({line.name, line.dose, row.note, pack_size ? std::to_string(*pack_size) : std::string(),
                        amount_text(line, pack_size),
                        row.ordered_on ? ordered_on_text(*row.ordered_on) : std::string()});
  }
  return list;
}

}  // namespace program
