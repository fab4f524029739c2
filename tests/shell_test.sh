# Sourced by the shell tests that run as `TEST BUILT_PROGRAM FIXTURES_DIR` (bash); the sourcing
# script sets `test_name` first, to mark its lines of output.
#   program, fixtures   the two arguments, as absolute paths: what the test examines (a built
#                       program, a package or the source tree) and the fixtures folder
#   work                a temporary directory; it and every process in `pids` end with the script
#   fail MESSAGE        reports a failure and ends the test
#   check WHAT EXPECTED ACTUAL
#                       fails unless the two are equal, else reports WHAT as passed
# and everything of x_display.sh.

source "$(dirname "${BASH_SOURCE[0]}")/x_display.sh"

program=$(realpath "$1")
fixtures=$(realpath "$2")
work=$(mktemp -d)
cleanup() {
  stop_started_processes
  rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "$test_name: FAILED: $*" >&2; exit 1; }
check() {
  if [[ "$2" != "$3" ]]; then fail "$1: expected '$2', got '$3'"; fi
  echo "$test_name: ok: $1"
}
