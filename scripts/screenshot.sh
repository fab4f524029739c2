#!/usr/bin/env bash
# Takes a screenshot of the running window with a filled supply file.
#   scripts/screenshot.sh BUILT_PROGRAM OUTPUT.png [DPI] [view|edit]
# Runs its own Xvfb, large enough for the window at that DPI; the program runs from a temporary
# copy beside tests/fixtures/filled.ini. With "edit" it presses "Bearbeiten" first, found by its
# name in the accessibility tree as a screen reader finds it, on a session bus of its own.
set -euo pipefail
program=$(realpath "$1")
output=$(realpath -m "$2")
dpi=${3:-96}
mode=${4:-view}
if [[ $mode != view && $mode != edit ]]; then
  echo "usage: scripts/screenshot.sh BUILT_PROGRAM OUTPUT.png [DPI] [view|edit]" >&2
  exit 2
fi
here=$(cd "$(dirname "$0")/.." && pwd)
source "$here/tests/x_display.sh"
work=$(mktemp -d)
program_pid=
# The program ends before its X server, so it does not report a lost display.
finish() {
  if [[ -n $program_pid ]]; then
    kill "$program_pid" 2>/dev/null || true
    wait "$program_pid" 2>/dev/null || true
  fi
  stop_started_processes
  rm -rf "$work"
}
trap finish EXIT
cp "$program" "$work/tabletten"
cp "$here/tests/fixtures/filled.ini" "$work/Tabletten.ini"

# The pointer starts in the middle of the screen, over the window, where it would show a tooltip;
# it moves away before the program starts, and stays there as long as the server does not reset,
# which it would do when its only client, xdotool, disconnects.
start_xvfb "$((1600 * dpi / 96))x$((1200 * dpi / 96))x24" -dpi "$dpi" -noreset
xdotool mousemove 0 0
if [[ $mode == edit ]]; then
  # The bus ends with the script, and the accessibility bus it starts for the program with it.
  exec {bus}< <(exec dbus-daemon --session --nofork --print-address=1 2>/dev/null)
  pids+=($!)
  if ! read -r -t 30 DBUS_SESSION_BUS_ADDRESS <&"$bus"; then
    echo "dbus-daemon did not start" >&2
    exit 1
  fi
  export DBUS_SESSION_BUS_ADDRESS GTK_MODULES=gail:atk-bridge
  unset NO_AT_BRIDGE AT_SPI_BUS_ADDRESS
fi

(cd "$work" && exec ./tabletten) &
program_pid=$!
window=$(timeout 30 xdotool search --sync --onlyvisible --pid "$program_pid" | head -n 1) || {
  echo "the program showed no window" >&2
  exit 1
}

if [[ $mode == edit ]]; then
  /usr/bin/python3 - "$program_pid" <<'EOF'
import sys
import time

import pyatspi

pid = int(sys.argv[1])
deadline = time.monotonic() + 30


def wait_for(what, find):
    while True:
        found = find()
        if found is not None:
            return found
        if time.monotonic() > deadline:
            sys.exit(f"screenshot: no {what} after 30 s")
        time.sleep(0.1)


def application():
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.get_process_id() == pid:
            return app
    return None


def button(app, name):
    return pyatspi.findDescendant(
        app, lambda node: node is not None and node.getRole() == pyatspi.ROLE_PUSH_BUTTON and node.name == name)


app = wait_for("accessible application of the program", application)
edit = wait_for('button "Bearbeiten"', lambda: button(app, "Bearbeiten")).queryAction()
edit.doAction(next(i for i in range(edit.nActions) if edit.getName(i) == "click"))
# The button says "Speichern" once the window is in the edit mode.
wait_for('button "Speichern" after pressing "Bearbeiten"', lambda: button(app, "Speichern"))
EOF
fi

# The window is drawn once two captures a second apart show the same pixels.
previous=
for _ in $(seq 30); do
  import -window "$window" "$work/shot.png"
  current=$(convert "$work/shot.png" -depth 8 rgb:- | sha256sum)
  [[ $current == "$previous" ]] && break
  previous=$current
  sleep 1
done
if [[ $current != "$previous" ]]; then
  echo "the window kept changing for 30 seconds" >&2
  exit 1
fi
# A second window of the program, a message box or a tooltip, would lie over the window.
mapfile -t windows < <(xdotool search --onlyvisible --pid "$program_pid")
if ((${#windows[@]} != 1)); then
  for shown in "${windows[@]}"; do xdotool getwindowname "$shown"; done | paste -sd '|' |
    sed 's/^/the program shows more than its window: /' >&2
  exit 1
fi
cp "$work/shot.png" "$output"
echo "screenshot: $output"
