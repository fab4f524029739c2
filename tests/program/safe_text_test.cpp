// Text from the supply file on a terminal or a printout: every control character and every bidi
// control becomes U+FFFD, and every other character, its neighbours in the code tables included,
// stays as it is.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "program/SafeText.h"

namespace {

using Code = std::uint32_t;

std::string utf8_of(Code c) {
  auto const byte = [](Code bits) { return static_cast<char>(bits); };
  if (c < 0x80) return {byte(c)};
  if (c < 0x800) return {byte(0xC0 | (c >> 6)), byte(0x80 | (c & 0x3F))};
  if (c < 0x10000) return {byte(0xE0 | (c >> 12)), byte(0x80 | ((c >> 6) & 0x3F)), byte(0x80 | (c & 0x3F))};
  return {byte(0xF0 | (c >> 18)), byte(0x80 | ((c >> 12) & 0x3F)), byte(0x80 | ((c >> 6) & 0x3F)),
          byte(0x80 | (c & 0x3F))};
}

std::string hex(Code c) {
  std::string text(16, '\0');
  text.resize(static_cast<std::size_t>(std::snprintf(text.data(), text.size(), "U+%04X", static_cast<unsigned>(c))));
  return text;
}

std::string const replacement = "\uFFFD";

TEST(SafeToShow, every_control_and_bidi_control_is_replaced) {
  std::vector<Code> controls;
  for (Code c = 0x00; c < 0x20; ++c) {
    if (c != '\n') controls.push_back(c);
  }
  for (Code c = 0x7F; c <= 0x9F; ++c) controls.push_back(c);
  // ALM, LRM and RLM; LRE, RLE, PDF, LRO and RLO; LRI, RLI, FSI and PDI.
  for (Code const c :
       {0x061CU, 0x200EU, 0x200FU, 0x202AU, 0x202BU, 0x202CU, 0x202DU, 0x202EU, 0x2066U, 0x2067U, 0x2068U, 0x2069U}) {
    controls.push_back(c);
  }
  for (Code const c : controls) {
    std::string const text = "a" + utf8_of(c) + "b";
    EXPECT_EQ(program::safe_to_show(text), "a" + replacement + "b") << hex(c);
    EXPECT_EQ(program::safe_to_show(utf8_of(c)), replacement) << hex(c);
  }
}

TEST(SafeToShow, the_neighbours_of_the_controls_stay) {
  std::vector<Code> const kept = {'\n',   0x20,   0x7E,   0xA0,   0xFF,   0x061B, 0x061D, 0x200D, 0x2010,
                                  0x2029, 0x202F, 0x2065, 0x206A, 0x00E4, 0x00DF, 0x20AC, 0x1F48A};
  for (Code const c : kept) {
    std::string const text = "a" + utf8_of(c) + "b";
    EXPECT_EQ(program::safe_to_show(text), text) << hex(c);
  }
  EXPECT_EQ(program::safe_to_show("Ramipril 5 mg ½ tgl."), "Ramipril 5 mg ½ tgl.");
}

TEST(SafeToShow, a_broken_sequence_is_one_replacement_per_byte) {
  EXPECT_EQ(program::safe_to_show("a\xC3"), "a" + replacement);
  EXPECT_EQ(program::safe_to_show("\xFF\xFE"), replacement + replacement);
  EXPECT_EQ(program::safe_to_show(std::string("a\0b", 3)), "a" + replacement + "b");
}

}  // namespace
