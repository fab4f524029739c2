#pragma once

#include <array>
#include <string>

namespace storage {

// Locales that give gettext's German texts in UTF-8 once LANGUAGE is "de", best first: any
// locale but C lets LANGUAGE choose the language, and C.UTF-8 comes with every Debian system,
// where a German locale need not have been generated.
inline constexpr std::array<char const*, 2> kGermanTextLocales{"de_DE.UTF-8", "C.UTF-8"};

// The system's reason for an error number, in German and UTF-8 whatever the process locale once
// the program has made its texts German (program::use_german_texts), since the window speaks
// German; the system's own text where neither a German locale nor C.UTF-8 nor the German
// catalogue is installed.
std::string system_reason(int error);

}  // namespace storage
