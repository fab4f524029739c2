#!/usr/bin/env bash
# The X display the GUI test executables share, as a CTest fixture: `start` brings up an Xvfb of
# the size and resolution the window tests are written for and leaves it running; `stop` ends it.
# The display's name is written to DIRECTORY/display, where the tests read it, so any ctest run,
# with or without a display of its own, gives them the same screen.
#   tests/shared_display.sh start|stop DIRECTORY
set -euo pipefail
directory=$2

# The server a start left running, if it is still that server: a process id may be reused.
started_server() {
  local pid
  [[ -f $directory/pid ]] || return 1
  pid=$(<"$directory/pid")
  [[ $(cat "/proc/$pid/comm" 2>/dev/null) == Xvfb ]] || return 1
  echo "$pid"
}

stop() {
  local pid _
  if pid=$(started_server); then
    kill "$pid"
    # Gone once its process is: the display number is then free for the next start.
    for _ in $(seq 200); do [[ -e /proc/$pid ]] || break; sleep 0.05; done
  fi
  rm -f "$directory/pid" "$directory/display"
}

case $1 in
  start)
    mkdir -p "$directory"
    # A run that was interrupted before its `stop` left its server behind.
    stop
    # A server that dies at once lost a race for a display number with another one starting on
    # the machine at the same moment: it is started again.
    for attempt in 1 2 3 4 5; do
      rm -f "$directory/number"
      # Xvfb writes the display's number once it accepts connections. It holds none of ctest's
      # pipes and is a session of its own, so the fixture test ends while the server runs on.
      setsid Xvfb -displayfd 3 -screen 0 1600x1200x24 -dpi 96 -nolisten tcp \
        3>"$directory/number" </dev/null >/dev/null 2>"$directory/xvfb.log" &
      echo $! >"$directory/pid"
      for _ in $(seq 1200); do
        if [[ -s $directory/number ]] && grep -q $'\n' "$directory/number"; then
          echo ":$(tr -d '\n' <"$directory/number")" >"$directory/display"
          echo "shared display $(<"$directory/display")"
          exit 0
        fi
        started_server >/dev/null || break
        sleep 0.05
      done
      echo "Xvfb did not start (attempt $attempt of 5):" >&2
      cat "$directory/xvfb.log" >&2
      stop
    done
    exit 1
    ;;
  stop) stop ;;
  *)
    echo "usage: $0 start|stop DIRECTORY" >&2
    exit 2
    ;;
esac
