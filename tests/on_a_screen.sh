#!/usr/bin/env bash
# Runs a command on an X display of its own, with one screen of the given size and resolution,
# managed by a real window manager (openbox) as a user's desktop is, or by none.
#   tests/on_a_screen.sh WIDTHxHEIGHT DPI openbox|none COMMAND [ARGUMENT...]
set -euo pipefail
source "$(dirname "$(realpath "$0")")/x_display.sh"
trap stop_started_processes EXIT
start_xvfb "${1}x24" -dpi "$2"

case $3 in
  openbox) start_openbox ;;
  none) ;;
  *)
    echo "on_a_screen.sh: the window manager is openbox or none, not $3" >&2
    exit 2
    ;;
esac

"${@:4}"
