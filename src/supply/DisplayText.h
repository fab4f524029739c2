#pragma once

#include <string>
#include <string_view>

namespace supply {

// The text itself when it is valid UTF-8; otherwise the text read as Windows-1252 (as a file
// saved by a Windows editor would be), so it can be shown and saved again as UTF-8.
std::string display_text(std::string_view text);

// True when the bytes are well-formed UTF-8 (no overlongs, surrogates or values past U+10FFFF).
bool is_valid_utf8(std::string_view text);

}  // namespace supply
