#include "storage/TextDecoding.h"

#include <glib.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "handles/GLibPtr.h"

namespace storage {
namespace {

// Reasons of our own, in German like the system's; the path of the file goes before them.
constexpr char const* kNulByte = "enthält Nullbytes";
constexpr char const* kBrokenUtf16 = "ist kein gültiges UTF-16";

// Windows-1252 bytes 0x80..0x9F; the five unassigned ones become U+FFFD.
constexpr std::array<char32_t, 32> kHighControls = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178,
};

std::uint8_t byte_at(std::string_view text, std::size_t position) { return static_cast<std::uint8_t>(text[position]); }

bool in_range(std::uint8_t byte, std::uint8_t low, std::uint8_t high) { return byte >= low && byte <= high; }

// The length of the well-formed UTF-8 sequence starting at `position`, or 0 when the byte there
// starts none. The allowed second bytes exclude overlongs (E0, F0), surrogates (ED) and values
// past U+10FFFF (F4) without decoding the code point.
std::size_t sequence_length(std::string_view text, std::size_t position) {
  std::uint8_t const lead = byte_at(text, position);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  std::uint8_t second_low = 0x80;
  std::uint8_t second_high = 0xBF;
  if (in_range(lead, 0xC2, 0xDF)) {
    length = 2;
  } else if (in_range(lead, 0xE0, 0xEF)) {
    length = 3;
    if (lead == 0xE0) second_low = 0xA0;
    if (lead == 0xED) second_high = 0x9F;
  } else if (in_range(lead, 0xF0, 0xF4)) {
    length = 4;
    if (lead == 0xF0) second_low = 0x90;
    if (lead == 0xF4) second_high = 0x8F;
  } else {
    return 0;
  }
  if (text.size() - position < length) return 0;
  if (!in_range(byte_at(text, position + 1), second_low, second_high)) return 0;
  for (std::size_t k = 2; k < length; ++k) {
    if (!in_range(byte_at(text, position + k), 0x80, 0xBF)) return 0;
  }
  return length;
}

// Where the first byte that is not part of a well-formed sequence is; the size when there is none.
std::size_t valid_prefix_length(std::string_view text) {
  std::size_t position = 0;
  while (position < text.size()) {
    if (byte_at(text, position) < 0x80) {
      ++position;
      continue;
    }
    std::size_t const length = sequence_length(text, position);
    if (length == 0) return position;
    position += length;
  }
  return position;
}

// Windows-1252 code points all lie below U+10000.
void append_windows_1252(std::string& out, std::uint8_t byte) {
  char32_t const code_point = in_range(byte, 0x80, 0x9F) ? kHighControls[byte - 0x80u] : char32_t{byte};
  if (code_point < 0x80) {
    out += static_cast<char>(code_point);
  } else if (code_point < 0x800) {
    out += static_cast<char>(0xC0 | (code_point >> 6));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (code_point >> 12));
    out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  }
}

}  // namespace

FileText file_text(std::string_view bytes) {
  FileText file;
  char const* utf16 = nullptr;
  if (bytes.starts_with("\xFF\xFE")) utf16 = "UTF-16LE";
  if (bytes.starts_with("\xFE\xFF")) utf16 = "UTF-16BE";
  if (utf16 != nullptr) {
    bytes.remove_prefix(2);
    gsize length = 0;
    // Half a code unit at the end, or half a surrogate pair, converts to nothing.
    handles::GFreePtr<gchar> const converted(
        g_convert(bytes.data(), static_cast<gssize>(bytes.size()), "UTF-8", utf16, nullptr, &length, nullptr));
    if (converted == nullptr) return {false, {}, kBrokenUtf16};
    file.text.assign(converted.get(), length);
  } else {
    file.text.assign(bytes);
  }
  if (file.text.find('\0') != std::string::npos) return {false, {}, kNulByte};
  return file;
}

bool is_valid_utf8(std::string_view text) { return valid_prefix_length(text) == text.size(); }

std::string decode_file_text(std::string_view text) {
  std::size_t position = valid_prefix_length(text);
  if (position == text.size()) return std::string(text);

  std::string converted;
  // A byte read as Windows-1252 takes at most three bytes in UTF-8.
  converted.reserve(position + 3 * (text.size() - position));
  converted.append(text.substr(0, position));
  while (position < text.size()) {
    std::size_t const length = sequence_length(text, position);
    if (length == 0) {
      append_windows_1252(converted, byte_at(text, position));
      ++position;
    } else {
      converted.append(text.substr(position, length));
      position += length;
    }
  }
  return converted;
}

}  // namespace storage
