#!/usr/bin/env bash
# Takes a screenshot of the running window with a filled supply file.
#   scripts/screenshot.sh BUILT_PROGRAM OUTPUT.png [DPI]
# Runs its own Xvfb; the program runs from a temporary copy beside tests/fixtures/filled.ini.
set -euo pipefail
program=$(realpath "$1")
output=$(realpath -m "$2")
dpi=${3:-96}
here=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
cp "$program" "$work/tabletten"
cp "$here/tests/fixtures/filled.ini" "$work/Tabletten.ini"
display=:$((90 + RANDOM % 400))
Xvfb "$display" -screen 0 1600x1200x24 -dpi "$dpi" -nolisten tcp >/dev/null 2>&1 &
for _ in $(seq 50); do [[ -e /tmp/.X11-unix/X${display#:} ]] && break; sleep 0.1; done
DISPLAY=$display "$work/tabletten" &
sleep 2
DISPLAY=$display import -window root "$output"
echo "screenshot: $output"
