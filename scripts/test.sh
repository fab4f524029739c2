#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: once in a normal build, then clang-tidy,
# once more with AddressSanitizer and UndefinedBehaviorSanitizer, then the Debian package, the
# install and the set-up script, then the fuzz targets briefly. Each ctest run starts what its tests
# share itself: the GUI tests' display and the faketime wrappers (tests/CMakeLists.txt).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh run test

jobs=$(nproc)

# The tests of the Debian package, the install and the set-up script build the package first.
after_package='^install$'

# Here every developer tool is required and every warning is an error.
strict=(-DREQUIRE_DEVELOPER_TOOLS=ON -DCMAKE_COMPILE_WARNING_AS_ERROR=ON)

echo "== build and test"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${strict[@]}"
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs" -LE "$after_package"

echo "== clang-tidy over src/ and tests/"
# Every finding fails the run; the build's compile commands give each file its flags.
find src tests -name '*.cpp' -print0 | sort -z |
  xargs -0 -P "$jobs" -n 1 clang-tidy -p build --quiet --warnings-as-errors='*'

echo "== build and test with AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DENABLE_SANITIZERS=ON -DBUILD_BENCHMARKS=OFF \
  "${strict[@]}"
cmake --build build-sanitize -j "$jobs"
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}:abort_on_error=0
ctest --test-dir build-sanitize --output-on-failure -j "$jobs" -LE "$after_package"
echo "== the Debian package, the install and the set-up script"
ctest --test-dir build --output-on-failure -L "$after_package"

echo "== fuzzing, 30 seconds a target"
scripts/fuzz.sh 30
echo "== all tests passed"
