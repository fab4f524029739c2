# Sourced by the test scripts that need an X display of their own (bash).
#   pids            processes the script started; stop_started_processes ends them
#   start_xvfb SIZE [XVFB_OPTION...]
#                   starts Xvfb on a display number it picks itself and exports DISPLAY once the
#                   server accepts connections: Xvfb names the display only when it is ready.
#   start_openbox   starts a real window manager (openbox) on DISPLAY and returns once it is in
#                   charge of the focus, as on a user's desktop

pids=()

stop_started_processes() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
}

start_xvfb() {
  local number ready
  # The pipe stays open: a server that writes to a closed pipe would die of it.
  exec {ready}< <(exec Xvfb -displayfd 1 -screen 0 "$1" -nolisten tcp "${@:2}" 2>/dev/null)
  pids+=($!)
  if ! read -r -t 60 number <&"$ready"; then
    echo "Xvfb did not start" >&2
    exit 1
  fi
  export DISPLAY=:$number
}

start_openbox() {
  # A window manager that fails to come up on a busy machine is started again; three failed
  # starts are reported as what they are, before any test runs.
  local attempt
  for attempt in 1 2 3; do
    try_to_start_openbox && return
    echo "openbox did not come up (attempt $attempt of 3)" >&2
  done
  echo "openbox did not start: the window manager, not a test, failed" >&2
  exit 1
}

# Starts openbox; true once it is in charge of the focus, else it is stopped again and false.
try_to_start_openbox() {
  # An earlier attempt's announcement would be taken for this one's.
  xprop -root -remove _NET_SUPPORTING_WM_CHECK 2>/dev/null || true
  openbox --sm-disable >/dev/null 2>&1 &
  local openbox=$!
  pids+=($openbox)
  # The window manager is ready once it has announced itself on the root window.
  local _ wm_window=""
  for _ in $(seq 200); do
    wm_window=$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | awk '/window id/ {print $NF}')
    [[ -n $wm_window ]] && break
    kill -0 "$openbox" 2>/dev/null || break
    sleep 0.05
  done
  # It is in charge of the focus once it has given the focus to a window of its own; until then the
  # focus follows the pointer, which no desktop with a window manager does.
  if [[ -n $wm_window ]]; then
    for _ in $(seq 200); do
      [[ $(xdotool getwindowfocus 2>/dev/null) == "$((wm_window))" ]] && return 0
      sleep 0.05
    done
  fi
  kill "$openbox" 2>/dev/null || true
  wait "$openbox" 2>/dev/null || true
  return 1
}
