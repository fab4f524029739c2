#!/usr/bin/env bash
# Runs a command on an X display of its own that a real window manager (openbox) manages, as a
# user's desktop does: focus and activation then go through the window manager.
#   tests/with_window_manager.sh COMMAND [ARGUMENT...]
set -euo pipefail
source "$(dirname "$(realpath "$0")")/x_display.sh"
trap stop_started_processes EXIT
start_xvfb 1600x1200x24 -dpi 96

openbox --sm-disable >/dev/null 2>&1 &
pids+=($!)
# The window manager is ready once it has announced itself on the root window.
for _ in $(seq 200); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.05
done
xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id' || { echo "openbox did not start" >&2; exit 1; }
# It is in charge of the focus once it has given the focus to a window of its own; until then the
# focus follows the pointer, which no desktop with a window manager does.
wm_window=$(xprop -root _NET_SUPPORTING_WM_CHECK | awk '{print $NF}')
focus_taken() { [[ $(xdotool getwindowfocus 2>/dev/null) == "$((wm_window))" ]]; }
for _ in $(seq 200); do focus_taken && break; sleep 0.05; done
focus_taken || { echo "openbox did not take the focus" >&2; exit 1; }

"$@"
