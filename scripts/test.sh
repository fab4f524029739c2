#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: once in a normal build, once more
# with AddressSanitizer and UndefinedBehaviorSanitizer. GUI tests run under their own Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

jobs=$(nproc)
xvfb=(xvfb-run -a -s "-screen 0 1600x1200x24 -dpi 96 -nolisten tcp")

echo "== build and test"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$jobs"
"${xvfb[@]}" ctest --test-dir build --output-on-failure -j "$jobs"

echo "== build and test with AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DENABLE_SANITIZERS=ON -DBUILD_BENCHMARKS=OFF
cmake --build build-sanitize -j "$jobs"
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}:abort_on_error=0
"${xvfb[@]}" ctest --test-dir build-sanitize --output-on-failure -j "$jobs"
echo "== fuzzing, 30 seconds a target"
scripts/fuzz.sh 30
echo "== all tests passed"
