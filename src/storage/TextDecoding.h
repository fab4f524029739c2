#pragma once

#include <string>
#include <string_view>

namespace storage {

// A text of the supply file as valid UTF-8, whichever editor wrote it: every well-formed UTF-8 sequence stays as it is,
// and every byte that is not part of one is read as Windows-1252 (as a Windows editor would have saved it), so a line
// mixing both shows and saves again as UTF-8. The five bytes Windows-1252 leaves unassigned become U+FFFD. On valid
// UTF-8 it is the identity.
std::string decode_file_text(std::string_view text);

// True when the bytes are well-formed UTF-8 (no overlongs, surrogates or values past U+10FFFF).
bool is_valid_utf8(std::string_view text);

}  // namespace storage
