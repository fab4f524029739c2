#pragma once

#include "storage/SystemReason.h"

namespace program {

// Makes the system's and the toolkit's own texts German whatever the user's language: sets
// LANGUAGE to German and gives the messages category a locale other than C, also for the
// toolkit's later setlocale(LC_ALL, ""), from storage::kGermanTextLocales. Numbers, dates and the
// character set stay as they were. Changes the environment, so it runs first in main, before any
// thread.
void use_german_texts();

// The locales whose texts are German, the first one preferred.
using storage::kGermanTextLocales;

}  // namespace program
