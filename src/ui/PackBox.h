#pragma once

#include <optional>
#include <string_view>

#include "widgets/Form.h"

namespace ui {

// Asks over `form` how many tablets of the medication `name` came as a new pack, offering
// `offered`, with a preview of `stock` plus the amount; nothing when the box was cancelled.
std::optional<int> ask_pack_amount(widgets::Form& form, std::string_view name, std::string_view stock,
                                   std::optional<int> offered);

}  // namespace ui
