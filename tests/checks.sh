# Sourced by the shell tests for their verdicts; the sourcing script sets `test_name` first, to
# mark its lines of output.
#   fail MESSAGE        reports a failure and ends the test
#   check WHAT EXPECTED ACTUAL
#                       fails unless the two are equal, else reports WHAT as passed

fail() { echo "$test_name: FAILED: $*" >&2; exit 1; }
check() {
  if [[ "$2" != "$3" ]]; then fail "$1: expected '$2', got '$3'"; fi
  echo "$test_name: ok: $1"
}
