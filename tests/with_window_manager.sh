#!/usr/bin/env bash
# Runs a command on an X display of its own that a real window manager (openbox) manages, as a
# user's desktop does: focus and activation then go through the window manager.
#   tests/with_window_manager.sh COMMAND [ARGUMENT...]
set -euo pipefail
pids=()
cleanup() { for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done; }
trap cleanup EXIT

display=:$((500 + RANDOM % 400))
while [[ -e /tmp/.X11-unix/X${display#:} ]]; do display=:$((500 + RANDOM % 400)); done
Xvfb "$display" -screen 0 1600x1200x24 -dpi 96 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 200); do [[ -e /tmp/.X11-unix/X${display#:} ]] && break; sleep 0.05; done
export DISPLAY=$display

openbox --sm-disable >/dev/null 2>&1 &
pids+=($!)
# The window manager is ready once it has announced itself on the root window.
for _ in $(seq 200); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.05
done
xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id' || { echo "openbox did not start" >&2; exit 1; }

"$@"
