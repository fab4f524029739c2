#!/usr/bin/env bash
# What a screen reader is told, read through the real AT-SPI tree: the built program runs from a
# temporary directory beside a filled Tabletten.ini, on a faked date, under its own Xvfb and its
# own session bus, with GTK's accessibility bridge loaded as a desktop session loads it. The
# reader (tests/atspi_reader.py) is a second process: one inside the program would block its
# event loop.
# A second run reads the doses beyond the daily ones: a weekly row, a paused one and one taken as
# needed, whose history (written by HISTORY_RECORD) tells an estimate.
#   tests/atspi_test.sh BUILT_PROGRAM FIXTURES_DIR HISTORY_RECORD
set -euo pipefail
test_name=atspi
source "$(dirname "$(realpath "$0")")/shell_test.sh"
reader=$(dirname "$(realpath "$0")")/atspi_reader.py
history_record=$(realpath "$3")

# pyatspi is Debian's package for Debian's Python, whatever python3 comes first on the PATH.
python=/usr/bin/python3
"$python" -c 'import pyatspi' 2>/dev/null ||
  fail "$python cannot import pyatspi (Debian package python3-pyatspi)"

start_xvfb 1280x1024x24 -dpi 96

# Starts the program in DIRECTORY with the environment settings given before "--" (as `env` takes
# them) on a session bus of its own, and runs the reader with the program's process id and the
# arguments after "--". The session bus ends with the command it runs, and with it the
# accessibility bus it started.
read_program() { # directory [NAME=VALUE | -u NAME]... -- [reader argument]
  # shellcheck disable=SC2016 # the inner script expands its own arguments
  dbus-run-session -- bash -c '
    directory=$1 python=$2 reader=$3
    shift 3
    environment=()
    while [[ $1 != -- ]]; do environment+=("$1"); shift; done
    shift
    # A group of its own: faketime waits in a parent process of the program, and both end together.
    (cd "$directory" && exec setsid env "${environment[@]}" faketime "2026-12-14 10:00:00" ./tabletten) &
    app=$!
    status=0
    "$python" "$reader" "$app" "$@" || status=$?
    kill -- "-$app" 2>/dev/null || true
    wait "$app" 2>/dev/null || true
    exit "$status"' atspi_session "$1" "$python" "$reader" "${@:2}"
}

cp "$program" "$work/tabletten"
cp "$fixtures/filled.ini" "$work/Tabletten.ini"

# A desktop session loads the bridge through GTK_MODULES; NO_AT_BRIDGE would switch it off, and
# an inherited accessibility bus would belong to another session.
export GTK_MODULES=gail:atk-bridge
unset NO_AT_BRIDGE AT_SPI_BUS_ADDRESS
read_program "$work" --

# A user who asks for English in the C locale, where gettext would heed no language at all, still
# reads the reason in the error box and GTK's own context menu in German.
mkdir "$work/englisch" "$work/englisch/Tabletten.ini"
cp "$program" "$work/englisch/tabletten"
read_program "$work/englisch" -u LC_ALL -u LC_MESSAGES LANGUAGE=en LANG=C -- "$work/englisch/Tabletten.ini"

# A weekly dose, a pause and a dose taken as needed whose history shows 20 → 8 tablets over 30 days.
mkdir "$work/arten"
cp "$program" "$work/arten/tabletten"
cp "$fixtures/dose_kinds_window.txt" "$work/arten/Tabletten.ini"
"$history_record" "$work/arten/" "$fixtures/dose_kinds_earlier.txt" "14.11.2026 10:00:00" ||
  fail "could not write the history of $work/arten"
read_program "$work/arten" -- --dose-kinds
