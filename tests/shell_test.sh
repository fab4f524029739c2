# Sourced by the shell tests that run as `TEST BUILT_PROGRAM FIXTURES_DIR` (bash); the sourcing
# script sets `test_name` first, to mark its lines of output.
#   program, fixtures   the two arguments, as absolute paths: what the test examines (a built
#                       program, a package or the source tree) and the fixtures folder
#   work                a temporary directory; it and every process in `pids` end with the script
# and everything of checks.sh (fail, check) and of x_display.sh.

source "$(dirname "${BASH_SOURCE[0]}")/checks.sh"
source "$(dirname "${BASH_SOURCE[0]}")/x_display.sh"

program=$(realpath "$1")
fixtures=$(realpath "$2")
work=$(mktemp -d)
cleanup() {
  stop_started_processes
  rm -rf "$work"
}
trap cleanup EXIT
