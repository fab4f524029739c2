#!/usr/bin/env bash
# Takes a screenshot of the running window with a filled supply file.
#   scripts/screenshot.sh BUILT_PROGRAM OUTPUT.png [DPI] [view|edit]
# Runs its own Xvfb, large enough for the window at that DPI; the program runs from a temporary
# copy beside tests/fixtures/filled.ini. With "edit" it clicks "Bearbeiten" first.
set -euo pipefail
program=$(realpath "$1")
output=$(realpath -m "$2")
dpi=${3:-96}
mode=${4:-view}
here=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
program_pid=
# The program ends before its X server, so it does not report a lost display.
finish() {
  if [[ -n $program_pid ]]; then
    kill "$program_pid" 2>/dev/null || true
    wait "$program_pid" 2>/dev/null || true
  fi
  jobs -p | xargs -r kill 2>/dev/null || true
  rm -rf "$work"
}
trap finish EXIT
cp "$program" "$work/tabletten"
cp "$here/tests/fixtures/filled.ini" "$work/Tabletten.ini"
display=:$((90 + RANDOM % 400))
Xvfb "$display" -screen 0 $((1600 * dpi / 96))x$((1200 * dpi / 96))x24 -dpi "$dpi" -nolisten tcp >/dev/null 2>&1 &
for _ in $(seq 50); do [[ -e /tmp/.X11-unix/X${display#:} ]] && break; sleep 0.1; done
export DISPLAY=$display
"$work/tabletten" &
program_pid=$!
window=$(xdotool search --sync --onlyvisible --name 'Wie lange komme ich' | head -n 1)
sleep 1
if [[ $mode == edit ]]; then
  # The middle of "Bearbeiten", at the layout's coordinates scaled like the window; the pointer
  # then leaves, so the button is not shown hovered.
  xdotool mousemove $(((350 + 16 + 65) * dpi / 96)) $(((250 + 469 + 12) * dpi / 96)) click 1 mousemove 0 0
  sleep 1
fi
import -window "$window" "$output"
echo "screenshot: $output"
