# Sourced by the shell tests for their verdicts; the sourcing script sets `test_name` first, to
# mark its lines of output.
#   fail MESSAGE        reports a failure and ends the test
#   check WHAT EXPECTED ACTUAL
#                       fails unless the two are equal, else reports WHAT as passed
#   wait_until WHAT COMMAND...
#                       runs the command until it succeeds, for up to 60 seconds, else fails WHAT;
#                       what it waits for comes at once on a quiet machine, and may take many
#                       seconds on one whose every core is busy

fail() { echo "$test_name: FAILED: $*" >&2; exit 1; }
check() {
  if [[ "$2" != "$3" ]]; then fail "$1: expected '$2', got '$3'"; fi
  echo "$test_name: ok: $1"
}
wait_until() {
  local what=$1 deadline=$((SECONDS + 60))
  shift
  until "$@"; do
    ((SECONDS < deadline)) || fail "$what"
    sleep 0.05
  done
}
