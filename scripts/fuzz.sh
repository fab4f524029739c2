#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer and UndefinedBehaviorSanitizer)
# and runs each for the given number of seconds, seeded from the test fixtures.
#   scripts/fuzz.sh [SECONDS_PER_TARGET]     (default 30)
# Whatever a target finds is kept under build-fuzz/findings/ and fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh run test
seconds=${1:-30}
CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DENABLE_FUZZING=ON \
  -DBUILD_GUI=OFF -DBUILD_TESTING=OFF -DBUILD_BENCHMARKS=OFF >/dev/null
cmake --build build-fuzz -j "$(nproc)"

declare -A seeds=(
  [fuzz_supply_file]=tests/fixtures
  [fuzz_stock_value]=fuzz/seeds/stock
  [fuzz_date]=fuzz/seeds/date
  [fuzz_history]=fuzz/seeds/history
  [fuzz_history_append]=fuzz/seeds/history_append
)
status=0
for target in fuzz_supply_file fuzz_stock_value fuzz_date fuzz_history fuzz_history_append; do
  corpus=build-fuzz/corpus/$target
  findings=build-fuzz/findings/$target
  mkdir -p "$corpus" "$findings"
  echo "== $target for ${seconds}s"
  if ! UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 "build-fuzz/fuzz/$target" -max_total_time="$seconds" \
      -timeout=10 -rss_limit_mb=2048 -max_len=4096 -print_final_stats=1 -artifact_prefix="$findings/" \
      "$corpus" "${seeds[$target]}" 2>"build-fuzz/$target.log"; then
    status=1
    tail -n 40 "build-fuzz/$target.log"
  fi
  grep -E '^stat::number_of_executed_units|^Done' "build-fuzz/$target.log" || true
done
exit $status
