#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace supply {

// The tablets a new pack may add at once.
inline constexpr std::int32_t kPackAmountMin = 1;
inline constexpr std::int32_t kPackAmountMax = 9999;

// A stock field's text after a pack of `amount` tablets came in: the number it stands for (a
// sum by its value) plus the amount, or the amount alone where the field holds no number. A
// result beyond the signed 32-bit range is written all the same, for the input check to refuse.
std::string stock_with_pack(std::string_view stock_text, std::int32_t amount);

// What the pack box shows while the amount is typed: "Vorrat: 12 → 62", or "Vorrat: 12" while
// no amount in range is typed. A field that holds no number is named as such, "?" stands for it,
// and the amount takes its place: "Vorrat: ? → 50".
std::string pack_preview(std::string_view stock_text, std::optional<std::int32_t> amount);

}  // namespace supply
