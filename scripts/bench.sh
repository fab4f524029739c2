#!/usr/bin/env bash
# Runs every benchmark in one go, side by side, on its own Xvfb at 96 DPI.
#   scripts/bench.sh
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh run test
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DREQUIRE_DEVELOPER_TOOLS=ON >/dev/null
cmake --build build -j "$(nproc)"
xvfb=(xvfb-run -a -s "-screen 0 1280x1024x24 -dpi 96 -nolisten tcp")
echo "== start-up, memory and idle CPU against a bare GTK 2 window, in a private session bus"
"${xvfb[@]}" build/bench/startup_bench
echo "== memory and threads as the window maps, without a session bus"
"${xvfb[@]}" build/bench/startup_bench memory --no-bus
echo "== opening sequence without drawing"
"${xvfb[@]}" build/bench/opening_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
echo "== supply file: save with fsync (on the disk of build/), load against a plain line loop"
(cd build && bench/supply_file_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true)
echo "== --liste against the program's own exit without a display (the cost of loading its libraries)"
cli_dir=$(mktemp -d)
cp build/src/tabletten "$cli_dir/tabletten"
cp tests/fixtures/filled.ini "$cli_dir/Tabletten.ini"
# Without a display and without options the program exits with 1 at once; hence -i.
(cd "$cli_dir" && env -u DISPLAY -u WAYLAND_DISPLAY hyperfine -N -i --warmup 20 --runs 300 \
  './tabletten' './tabletten --liste')
rm -rf "$cli_dir"
