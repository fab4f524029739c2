#include "storage/SystemReason.h"

#include <locale.h>
#include <string.h>

#include <cstring>

namespace storage {
namespace {

// Owns, for the life of the process, the character set and messages of the first German text
// locale installed: the reasons are UTF-8 also where the process's character set is C.
class TextLocale {
 public:
  TextLocale() {
    for (char const* name : kGermanTextLocales) {
      locale_ = ::newlocale(LC_CTYPE_MASK | LC_MESSAGES_MASK, name, nullptr);
      if (locale_ != nullptr) break;
    }
  }
  ~TextLocale() {
    if (locale_ != nullptr) ::freelocale(locale_);
  }
  TextLocale(TextLocale const&) = delete;
  TextLocale& operator=(TextLocale const&) = delete;

  [[nodiscard]] locale_t get() const { return locale_; }

 private:
  locale_t locale_ = nullptr;
};

}  // namespace

std::string system_reason(int error) {
  static TextLocale const text_locale;
  if (text_locale.get() == nullptr) return std::string(std::strerror(error));
  return std::string(::strerror_l(error, text_locale.get()));
}

}  // namespace storage
