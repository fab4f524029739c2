// Catalogues of texts the window's start would read for texts nobody sees. Both functions take
// the place of the C library's own in the window's executables.
#include <dlfcn.h>
#include <libintl.h>
#include <locale.h>

#include <cstring>

namespace {

using BindTextDomain = char* (*)(char const*, char const*);
using DlError = char* (*)();

// Looked up before main, while no error of the dynamic loader is waiting to be asked for.
BindTextDomain const real_bindtextdomain = reinterpret_cast<BindTextDomain>(::dlsym(RTLD_NEXT, "bindtextdomain"));
DlError const real_dlerror = reinterpret_cast<DlError>(::dlsym(RTLD_NEXT, "dlerror"));
locale_t const untranslated = ::newlocale(LC_ALL_MASK, "C", nullptr);

// A path below a file, which no catalogue can lie under.
constexpr char kNoCatalogueFolder[] = "/dev/null";

}  // namespace

// GTK translates the description of every property of every widget class as the class is made
// (the "gtk20-properties" domain): texts for interface builders, which the program never
// shows. Reading that catalogue costs the window's start about 300 KiB of resident memory and
// 1.5 ms. Leaving the domain unbound would not help, since gettext then looks for it in the
// system's folder, where it is; so it is bound to a folder that cannot hold one, and its texts
// stay the English originals. Every other domain is bound as asked.
extern "C" char* bindtextdomain(char const* domain, char const* folder) noexcept {
  if (real_bindtextdomain == nullptr) return nullptr;
  if (domain != nullptr && folder != nullptr && std::strcmp(domain, "gtk20-properties") == 0) {
    folder = kNoCatalogueFolder;
  }
  return real_bindtextdomain(domain, folder);
}

// GTK's start looks for a symbol of GTK 3 in the process, to refuse to run beside it, and the
// lookup's failure is worded by dlerror. In the program's German texts that wording alone
// would read the C library's German catalogue (about 140 KiB) at every start; it is needed
// only once a system error's reason is shown. The dynamic loader's messages, which only
// reach a terminal, stay English.
extern "C" char* dlerror() noexcept {
  if (real_dlerror == nullptr) return nullptr;
  locale_t const previous = untranslated != nullptr ? ::uselocale(untranslated) : nullptr;
  char* const text = real_dlerror();
  if (previous != nullptr) ::uselocale(previous);
  return text;
}
