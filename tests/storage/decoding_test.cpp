#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "storage/TextDecoding.h"

namespace {

using namespace storage;

TEST(TextDecoding, keeps_utf8_and_reads_every_other_byte_as_windows_1252) {
  using namespace std::string_view_literals;
  struct Case {
    std::string_view input;
    bool valid;
    std::string_view shown;
  };
  Case const cases[] = {
      {""sv, true, ""sv},
      {"Blutdruck 5 mg"sv, true, "Blutdruck 5 mg"sv},
      {"a\0b"sv, true, "a\0b"sv},
      {"Blutdruck ½ mg, Schilddrüse 50 µg"sv, true, "Blutdruck ½ mg, Schilddrüse 50 µg"sv},
      {"\xF0\x9F\x92\x8A"sv, true, "\xF0\x9F\x92\x8A"sv},  // U+1F48A, four bytes
      // The edges of the well-formed ranges.
      {"\xC2\x80 \xE0\xA0\x80 \xED\x9F\xBF \xEE\x80\x80 \xF0\x90\x80\x80 \xF4\x8F\xBF\xBF"sv, true,
       "\xC2\x80 \xE0\xA0\x80 \xED\x9F\xBF \xEE\x80\x80 \xF0\x90\x80\x80 \xF4\x8F\xBF\xBF"sv},
      // A dose typed in a Windows editor.
      {"\xBD tgl."sv, false, "½ tgl."sv},
      {"M\xFC"
       "ller \x80 5"sv,
       false, "Müller € 5"sv},
      // UTF-8 and Windows-1252 on one line: each byte on its own.
      {"M\xC3\xBC"
       "ller \xFC"sv,
       false, "Müller ü"sv},
      {"\xBC tgl. \xC2\xBD tgl."sv, false, "¼ tgl. ½ tgl."sv},
      // Unassigned in Windows-1252.
      {"\x81\x8D\x8F\x90\x9D"sv, false, "\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"sv},
      // Cut short at the end, and before a well-formed sequence.
      {"Ma\xC3"sv, false, "MaÃ"sv},
      {"\xF0\x9F\x92"sv, false, "ðŸ’"sv},
      {"\xE2\x82\xC3\xBC"sv, false, "â‚ü"sv},
      {"\xC3\x28"sv, false, "Ã("sv},
      // Overlong forms of "/", of U+007F and of U+0000.
      {"\xC0\xAF \xE0\x80\xAF \xC1\xBF \xF0\x80\x80\x80"sv, false, "À¯ à€¯ Á¿ ð€€€"sv},
      // Surrogate halves, U+D800 and U+DFFF.
      {"\xED\xA0\x80 \xED\xBF\xBF"sv, false, "í\u00A0€ í¿¿"sv},
      // Past U+10FFFF and bytes that start nothing.
      {"\xF4\x90\x80\x80 \xF5\x80 \xFF \xBF"sv, false, "ô\uFFFD€€ õ€ ÿ ¿"sv},
  };
  for (auto const& [input, valid, shown] : cases) {
    SCOPED_TRACE(::testing::PrintToString(std::string(input)));
    EXPECT_EQ(is_valid_utf8(input), valid);
    std::string const result = decode_file_text(input);
    EXPECT_EQ(result, shown);
    EXPECT_TRUE(is_valid_utf8(result));
    EXPECT_EQ(decode_file_text(result), result);
    if (valid) {
      EXPECT_EQ(result, input);
    }
  }
}

}  // namespace
