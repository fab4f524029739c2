// The window's executables leave GTK's catalogue of property descriptions unread.
//
// GTK translates the description of every property of every widget class as the class is made
// (the "gtk20-properties" text domain): texts for interface builders that the program never
// shows. Reading that catalogue costs a window's start about 300 KiB of resident memory and
// 1.5 ms. Not binding the domain would not help, since gettext then looks for it in the
// system's folder, where it is; so the domain is bound to a folder that cannot hold one, and
// its texts stay the English originals nobody sees. Every other domain is bound as asked.
#include <dlfcn.h>
#include <libintl.h>

#include <cstring>

namespace {

// A path below a file, which no catalogue can lie under.
constexpr char kNoCatalogueFolder[] = "/dev/null";

}  // namespace

extern "C" char* bindtextdomain(char const* domain, char const* folder) noexcept {
  using Bind = char* (*)(char const*, char const*);
  static auto* const bind = reinterpret_cast<Bind>(::dlsym(RTLD_NEXT, "bindtextdomain"));
  if (bind == nullptr) return nullptr;
  if (domain != nullptr && folder != nullptr && std::strcmp(domain, "gtk20-properties") == 0) {
    folder = kNoCatalogueFolder;
  }
  return bind(domain, folder);
}
