#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>

#include "ScopedLocale.h"
#include "storage/SystemReason.h"
#include "support/ScopedEnvironment.h"

namespace {

using testing_support::ScopedEnvironment;
using testing_support::ScopedLocale;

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
