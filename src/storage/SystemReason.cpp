#include "storage/SystemReason.h"

#include <locale.h>
#include <string.h>

#include <cstring>

namespace storage {
namespace {

// Owns the German locale object for the life of the process.
class GermanLocale {
 public:
  GermanLocale() : locale_(::newlocale(LC_ALL_MASK, "de_DE.UTF-8", nullptr)) {}
  ~GermanLocale() {
    if (locale_ != nullptr) ::freelocale(locale_);
  }
  GermanLocale(GermanLocale const&) = delete;
  GermanLocale& operator=(GermanLocale const&) = delete;

  locale_t get() const { return locale_; }

 private:
  locale_t locale_;
};

}  // namespace

std::string system_reason(int error) {
  static GermanLocale const german;
  if (german.get() == nullptr) return std::string(std::strerror(error));
  return std::string(::strerror_l(error, german.get()));
}

}  // namespace storage
