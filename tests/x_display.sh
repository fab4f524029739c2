# Sourced by the test scripts that need an X display of their own (bash).
#   pids            processes the script started; stop_started_processes ends them
#   start_xvfb SIZE [XVFB_OPTION...]
#                   starts Xvfb on a display number it picks itself and exports DISPLAY once the
#                   server accepts connections: Xvfb names the display only when it is ready.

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
