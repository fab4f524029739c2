#include "program/ProgramLocale.h"

#include <stdlib.h>

#include <array>
#include <clocale>
#include <cstring>
#include <string>

#include "storage/SystemReason.h"

namespace program {
namespace {

// The categories besides the messages, by the names of their environment variables.
constexpr std::array kOtherCategories{"LC_CTYPE",     "LC_NUMERIC",     "LC_TIME",          "LC_COLLATE",
                                      "LC_MONETARY",  "LC_PAPER",       "LC_NAME",          "LC_ADDRESS",
                                      "LC_TELEPHONE", "LC_MEASUREMENT", "LC_IDENTIFICATION"};

}  // namespace

void use_german_texts() {
  ::setenv("LANGUAGE", "de", 1);
  // gettext heeds LANGUAGE under every messages locale but "C", which setlocale also names POSIX.
  char const* const user_messages = std::setlocale(LC_MESSAGES, "");
  if (user_messages != nullptr && std::strcmp(user_messages, "C") != 0) return;
  std::string messages;
  for (char const* name : storage::kGermanTextLocales) {
    if (std::setlocale(LC_MESSAGES, name) != nullptr) {
      messages = name;
      break;
    }
  }
  if (messages.empty()) return;  // no locale but C: the texts stay the system's own
  // The toolkit sets every category from the environment again, where LC_ALL would override
  // LC_MESSAGES: LC_ALL is spelt out for the other categories instead.
  if (char const* all = std::getenv("LC_ALL"); all != nullptr && *all != '\0') {
    std::string const value = all;
    for (char const* category : kOtherCategories) ::setenv(category, value.c_str(), 1);
    ::unsetenv("LC_ALL");
  }
  ::setenv("LC_MESSAGES", messages.c_str(), 1);
}

}  // namespace program
