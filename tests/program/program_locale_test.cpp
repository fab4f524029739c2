#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <clocale>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ScopedLocale.h"
#include "program/ProgramLocale.h"
#include "storage/SystemReason.h"
#include "support/ScopedEnvironment.h"

namespace {

using testing_support::ScopedEnvironment;
using testing_support::ScopedLocale;

// Every variable that chooses a locale or a language.
constexpr std::array kLocaleVariables{"LANGUAGE", "LANG",       "LC_ALL",       "LC_CTYPE",       "LC_NUMERIC",
                                      "LC_TIME",  "LC_COLLATE", "LC_MONETARY",  "LC_MESSAGES",    "LC_PAPER",
                                      "LC_NAME",  "LC_ADDRESS", "LC_TELEPHONE", "LC_MEASUREMENT", "LC_IDENTIFICATION"};

// A user's environment: the two settings given and no other locale variable; puts all back.
class UserEnvironment {
 public:
  UserEnvironment(char const* language, char const* variable, char const* value) {
    for (char const* name : kLocaleVariables) {
      char const* setting = nullptr;
      if (std::string_view(name) == "LANGUAGE") setting = language;
      if (std::string_view(name) == variable) setting = value;
      variables_.push_back(std::make_unique<ScopedEnvironment>(name, setting));
    }
  }

 private:
  std::vector<std::unique_ptr<ScopedEnvironment>> variables_;
};

// Whatever language the user asks for, and in the C locale too, where gettext would heed none,
// the program's start makes the reasons German; the terminal's numbers and dates keep the C
// locale, and the toolkit's own setlocale(LC_ALL, "") gives every other category what the user
// set and leaves the messages German.
TEST(ProgramLocale, is_german_in_any_language_after_the_program_start) {
  struct Case {
    char const* language;
    char const* variable;
    char const* value;
    char const* other_categories;  // after the toolkit's setlocale
  };
  Case const cases[] = {
      {"en", "LANG", "C", "C"},
      {"fr", "LANG", "C", "C"},
      {"en", "LC_ALL", "C", "C"},
      {"fr", "LC_ALL", "POSIX", "C"},
      {"en", "LANG", "de_DE.UTF-8", "de_DE.UTF-8"},
      {"fr", "LC_ALL", "de_DE.UTF-8", "de_DE.UTF-8"},
      {"en", "LANG", "en_US.UTF-8", "en_US.UTF-8"},
  };
  for (auto const& [language, variable, value, other_categories] : cases) {
    SCOPED_TRACE(std::string("LANGUAGE=") + language + " " + variable + "=" + value);
    ScopedLocale const restore_locale;
    UserEnvironment const user(language, variable, value);
    ASSERT_STREQ(std::setlocale(LC_ALL, "C"), "C");  // as a process starts

    program::use_german_texts();
    EXPECT_EQ(storage::system_reason(EISDIR), "Ist ein Verzeichnis");
    EXPECT_EQ(storage::system_reason(ENOSPC), "Auf dem Gerät ist kein Speicherplatz mehr verfügbar");
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
    EXPECT_STREQ(std::setlocale(LC_TIME, nullptr), "C");

    ASSERT_NE(std::setlocale(LC_ALL, ""), nullptr);
    EXPECT_STRNE(std::setlocale(LC_MESSAGES, nullptr), "C");
    EXPECT_STREQ(std::strerror(EISDIR), "Ist ein Verzeichnis");
    for (int const category : {LC_CTYPE, LC_NUMERIC, LC_TIME, LC_COLLATE, LC_MONETARY}) {
      EXPECT_STREQ(std::setlocale(category, nullptr), other_categories) << "category " << category;
    }
  }
}

}  // namespace
