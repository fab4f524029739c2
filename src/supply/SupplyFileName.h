#pragma once

#include <string>
#include <string_view>

namespace supply {

// The supply file's name, as the program keeps it and as its texts name it.
inline constexpr std::string_view kSupplyFileName = "Tabletten.ini";

// `text` after the supply file's name, for the texts that begin with it.
inline std::string with_supply_file_name(std::string_view text) {
  return std::string(kSupplyFileName) + std::string(text);
}

}  // namespace supply
