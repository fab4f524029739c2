#!/usr/bin/env bash
# Installs what is missing, builds, and opens the window on the user's display.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
# Warnings stay warnings here, even in a build dir the test script configured.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_COMPILE_WARNING_AS_ERROR=OFF
cmake --build build -j "$(nproc)" --target tabletten
if [[ -z "${DISPLAY:-}" ]]; then
  echo "Kein Bildschirm: DISPLAY ist nicht gesetzt. Bitte in einer grafischen Sitzung (X11) starten." >&2
  exit 1
fi
# The supply file lives beside the program; a first run gets the example rows to look at.
if [[ ! -e build/src/Tabletten.ini ]]; then
  cp data/Beispiel-Tabletten.ini build/src/Tabletten.ini
  echo "Beispieldaten nach build/src/Tabletten.ini kopiert."
fi
exec build/src/tabletten
