#include "program/SafeText.h"

#include <glib.h>

namespace program {
namespace {

constexpr std::string_view kReplacement = "\uFFFD";

bool steers_terminal(gunichar c) {
  if (c < 0x20 && c != '\n') return true;
  if (c >= 0x7F && c <= 0x9F) return true;
  // ALM, LRM, RLM, the embeddings and overrides, and the isolates.
  return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

}  // namespace

std::string safe_to_show(std::string_view utf8) {
  std::string safe;
  safe.reserve(utf8.size());
  char const* position = utf8.data();
  char const* const end = position + utf8.size();
  while (position < end) {
    // The reader hands on valid UTF-8 only; a broken sequence is shown as one character anyway.
    gunichar const c = g_utf8_get_char_validated(position, end - position);
    if (c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2)) {
      safe += kReplacement;
      ++position;
      continue;
    }
    char const* const next = g_utf8_next_char(position);
    if (steers_terminal(c)) {
      safe += kReplacement;
    } else {
      safe.append(position, next);
    }
    position = next;
  }
  return safe;
}

}  // namespace program
