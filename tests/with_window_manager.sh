#!/usr/bin/env bash
# Runs a command on an X display of its own that a real window manager (openbox) manages, as a
# user's desktop does: focus and activation then go through the window manager.
#   tests/with_window_manager.sh COMMAND [ARGUMENT...]
set -euo pipefail
source "$(dirname "$(realpath "$0")")/x_display.sh"
trap stop_started_processes EXIT
start_xvfb 1600x1200x24 -dpi 96

start_openbox

"$@"
