#pragma once

#include <string>
#include <string_view>

namespace storage {

// A text of the supply file as valid UTF-8, whichever editor wrote it: every well-formed UTF-8 sequence stays as it is,
// and every byte that is not part of one is read as Windows-1252 (as a Windows editor would have saved it), so a line
// mixing both shows and saves again as UTF-8. The five bytes Windows-1252 leaves unassigned become U+FFFD. On valid
// UTF-8 it is the identity.
std::string decode_file_text(std::string_view text);

// The text of a whole supply file for the parser, or why it holds none.
struct FileText {
  bool readable = true;
  std::string text;    // when readable: UTF-16 converted to UTF-8, any other bytes as they are
  std::string reason;  // German, when not readable
};

// A file that begins with a UTF-16 byte-order mark, little or big endian (Windows editors save
// "Unicode" so), becomes UTF-8 without the mark. Text holding a NUL byte is no supply file: no
// editor writes one into text, and a NUL would cut a value short wherever it is shown.
FileText file_text(std::string_view bytes);

// True when the bytes are well-formed UTF-8 (no overlongs, surrogates or values past U+10FFFF).
bool is_valid_utf8(std::string_view text);

}  // namespace storage
