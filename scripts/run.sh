#!/usr/bin/env bash
# Installs what is missing, builds, installs the program into ~/.local, where the desktop menu
# finds it, and opens its window on the user's display. The stocks are kept in the user's data
# folder, ~/.local/share/tabletten/, which no clean of the build deletes.
set -euo pipefail
cd "$(dirname "$0")/.."
if [[ -z "${DISPLAY:-}" ]]; then
  echo "Kein Bildschirm: DISPLAY ist nicht gesetzt. Bitte in einer grafischen Sitzung (X11) starten." >&2
  exit 1
fi
build=build-release
prefix=$HOME/.local

# The package check and the configure step run once, and again only when their inputs changed:
# the package list, or a build folder that was removed. The build itself knows what changed.
packages_checked=$build/.packages-run.sha256
if ! sha256sum --status -c "$packages_checked" 2>/dev/null; then
  scripts/install-deps.sh run
fi
if [[ ! -f $build/build.ninja ]]; then
  scripts/configure-release.sh
fi
cmake --build "$build" -j "$(nproc)"
sha256sum scripts/packages-run.txt >"$packages_checked"
cmake --install "$build" --prefix "$prefix" --strip >/dev/null
# The install puts the reminder's autostart template into ~/.local/share/tabletten/, the folder
# that also keeps the stocks: it stays the user's alone, as the program makes it on a first save.
chmod 0700 "$prefix/share/tabletten"

# Where the installed program keeps its file, by the same rule as the program.
data_home=${XDG_DATA_HOME:-}
[[ $data_home == /* ]] || data_home=$HOME/.local/share
supply_file=$data_home/tabletten/Tabletten.ini
# Stocks an earlier version kept beside the program move over once.
if [[ ! -e $supply_file ]]; then
  for earlier in build/src/Tabletten.ini "$HOME/.local/opt/tabletten/Tabletten.ini"; do
    [[ -f $earlier ]] || continue
    mkdir -p "$data_home"
    mkdir -p -m 0700 "$data_home/tabletten"
    cp -p "$earlier" "$supply_file"
    echo "Die Vorräte aus $earlier stehen jetzt in $supply_file."
    break
  done
fi
exec "$prefix/bin/tabletten"
