#pragma once

#include <array>

namespace storage {

// Locales that give gettext's German texts in UTF-8 once LANGUAGE is "de", best first: any
// locale but C lets LANGUAGE choose the language, and C.UTF-8 comes with every Debian system,
// where a German locale need not have been generated.
inline constexpr std::array<char const*, 2> kGermanTextLocales{"de_DE.UTF-8", "C.UTF-8"};

// Makes the system's and the toolkit's own texts German whatever the user's language: sets
// LANGUAGE to German and gives the messages category a locale other than C, also for the
// toolkit's later setlocale(LC_ALL, ""). Numbers, dates and the character set stay as they
// were. Changes the environment, so it runs first in main, before any thread.
void use_german_texts();

}  // namespace storage
