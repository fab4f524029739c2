#!/usr/bin/env bash
# Runs the whole suite (all but the install label) ROUNDS times, each while stress-ng keeps every
# core busy, and counts the rounds that fail: the tests wait for the events they mean, so a
# loaded machine may slow them, never fail them.
#   scripts/stress-suite.sh [ROUNDS]    (default 10; build/ must be built)
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-10}
[[ -x build/src/tabletten ]] || { echo "stress-suite: build/ is not built" >&2; exit 2; }
stress-ng --cpu "$(nproc)" --quiet &
stress=$!
trap 'kill "$stress" 2>/dev/null || true; wait "$stress" 2>/dev/null || true' EXIT
failed=0
for ((round = 1; round <= rounds; round++)); do
  start=$SECONDS
  if ctest --test-dir build -j 4 -LE '^install$' --output-on-failure >"build/stress-round-$round.log" 2>&1; then
    echo "round $round: passed in $((SECONDS - start)) s"
  else
    failed=$((failed + 1))
    echo "round $round: FAILED in $((SECONDS - start)) s:"
    sed -n '/The following tests FAILED/,$p' "build/stress-round-$round.log"
  fi
done
echo "$failed of $rounds rounds failed under stress-ng --cpu $(nproc)"
[[ $failed -eq 0 ]]
