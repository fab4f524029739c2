#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <optional>
#include <string>

#include "storage/SystemReason.h"

namespace {

// Sets or removes an environment variable and puts back what was there.
class ScopedEnvironment {
 public:
  ScopedEnvironment(char const* name, char const* value) : name_(name) {
    if (char const* previous = std::getenv(name)) previous_ = previous;
    if (value != nullptr) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~ScopedEnvironment() {
    if (previous_) {
      ::setenv(name_.c_str(), previous_->c_str(), 1);
    } else {
      ::unsetenv(name_.c_str());
    }
  }
  ScopedEnvironment(ScopedEnvironment const&) = delete;
  ScopedEnvironment& operator=(ScopedEnvironment const&) = delete;

 private:
  std::string name_;
  std::optional<std::string> previous_;
};

// Restores the process locale.
class ScopedLocale {
 public:
  ScopedLocale() : previous_(std::setlocale(LC_ALL, nullptr)) {}
  ~ScopedLocale() { std::setlocale(LC_ALL, previous_.c_str()); }
  ScopedLocale(ScopedLocale const&) = delete;
  ScopedLocale& operator=(ScopedLocale const&) = delete;

 private:
  std::string previous_;
};

// The window speaks German, so the reasons it shows must too, even when the user's locale is C.
// LANGUAGE is cleared because gettext lets it override every locale but C.
TEST(SystemReason, is_german_under_lang_c) {
  ScopedLocale const restore_locale;
  ScopedEnvironment const lang("LANG", "C");
  ScopedEnvironment const lc_all("LC_ALL", nullptr);
  ScopedEnvironment const lc_messages("LC_MESSAGES", nullptr);
  ScopedEnvironment const language("LANGUAGE", nullptr);
  ASSERT_STREQ(std::setlocale(LC_ALL, ""), "C");

  struct Case {
    int error;
    char const* reason;
  };
  Case const cases[] = {
      {EACCES, "Keine Berechtigung"},
      {ENOENT, "Datei oder Verzeichnis nicht gefunden"},
      {EISDIR, "Ist ein Verzeichnis"},
      {ENOSPC, "Auf dem Gerät ist kein Speicherplatz mehr verfügbar"},
      {ELOOP, "Zu viele Ebenen aus symbolischen Links"},
      {4242, "Unbekannter Fehler 4242"},
  };
  for (auto const& [error, reason] : cases) {
    EXPECT_EQ(storage::system_reason(error), reason) << "errno " << error;
  }
  EXPECT_STREQ(std::setlocale(LC_ALL, nullptr), "C");
}

}  // namespace
