#!/usr/bin/env bash
# Lists the code sections of the functions the window's start runs, from one run of the built
# program, for the linker to put side by side (cmake/startup-sections.txt): the program's code
# then lies in few pages, and the kernel's read-ahead keeps far less of it resident.
#   scripts/startup-sections.sh [BUILT_PROGRAM [OUTPUT]]
# BUILT_PROGRAM defaults to build/src/tabletten of a RelWithDebInfo build, OUTPUT to
# cmake/startup-sections.txt. Run it again after a change to what the start does.
#
# The program runs under valgrind's callgrind (instruction by instruction, so the same build
# gives the same list) on an Xvfb of its own, in a German session, beside the filled fixture,
# until its filled window is mapped, painted and idle. Every function of the program file
# that ran by then is listed, by the section -ffunction-sections gives it: .text.NAME, and
# .text.unlikely.NAME for the cold part NAME.cold that GCC splits off, .text.startup.NAME for
# main and the static initialisers. Sorted, so that a
# change shows as the functions it adds or drops.
set -euo pipefail
root=$(realpath "$(dirname "$0")/..")
program=$(realpath "${1:-$root/build/src/tabletten}")
output=${2:-$root/cmake/startup-sections.txt}
source "$root/tests/x_display.sh"
work=$(mktemp -d)
trap 'stop_started_processes; rm -rf "$work"' EXIT

start_xvfb 1280x1024x24
cp "$program" "$work/tabletten"
cp "$root/tests/fixtures/filled.ini" "$work/Tabletten.ini"
# A start that finds no display on a busy machine (it happens now and then under valgrind) is
# tried again, up to three times.
profile() {
  # The server answers a client of its own before the program is started on it.
  local ready=$((SECONDS + 60))
  until xdpyinfo >/dev/null 2>&1; do
    ((SECONDS < ready)) || { echo "the X server $DISPLAY does not answer" >&2; exit 1; }
    sleep 0.1
  done
  (cd "$work" && exec env -u LC_ALL -u LANGUAGE NO_AT_BRIDGE=1 LANG=de_DE.UTF-8 valgrind --tool=callgrind --demangle=no \
    --callgrind-out-file="$work/callgrind.out" ./tabletten) >"$work/valgrind.log" 2>&1 &
  profiled=$!
  pids+=("$profiled")
  local deadline=$((SECONDS + 120))
  until xdotool search --onlyvisible --pid "$profiled" --name '^Wie lange' >/dev/null 2>&1; do
    kill -0 "$profiled" 2>/dev/null || return 1
    ((SECONDS < deadline)) || { echo "no window within 120 seconds" >&2; exit 1; }
    sleep 0.1
  done
}
for attempt in 1 2 3; do
  profile && break
  ((attempt < 3)) || { cat "$work/valgrind.log" >&2; exit 1; }
  echo "attempt $attempt: the program ended before its window showed: $(grep -v '^==' "$work/valgrind.log" | head -n 3)" >&2
done
# Idle once its CPU time stands still for a second: the paint after the map has run.
cpu_time() { awk '{ print $14 + $15 }' "/proc/$profiled/stat"; }
last=$(cpu_time)
while sleep 1 && [[ $(cpu_time) != "$last" ]]; do last=$(cpu_time); done
kill -TERM "$profiled"
wait "$profiled" 2>/dev/null || true
[[ -s $work/callgrind.out ]] || { echo "callgrind wrote no profile" >&2; exit 1; }

# Callgrind names an object or function in full once, as "(ID) NAME", and by "(ID)" after that.
awk -v object="$work/tabletten" '
  function named(kind, text,    id, rest) {
    id = text; sub(/\).*/, "", id); sub(/^\(/, "", id)
    rest = text; sub(/^\([0-9]+\) ?/, "", rest)
    if (rest != "") names[kind, id] = rest
    return names[kind, id]
  }
  /^ob=/  { current = named("ob", substr($0, 4)); next }
  /^cob=/ { named("ob", substr($0, 5)); next }
  /^cfn=/ { named("fn", substr($0, 5)); next }
  /^fn=/  {
    name = named("fn", substr($0, 4))
    if (current != object || name !~ /^[A-Za-z_]/) next
    if (name ~ /\.cold$/) { sub(/\.cold$/, "", name); prefix = ".text.unlikely." }
    else if (name == "main" || name ~ /^_GLOBAL__sub_I_/) prefix = ".text.startup."
    else prefix = ".text."
    print prefix name
    # A complete constructor or destructor is mostly an alias of the base object one, in whose
    # section it lies.
    if (sub(/C1E/, "C2E", name) || sub(/D1E/, "D2E", name)) print prefix name
  }' "$work/callgrind.out" | LC_ALL=C sort -u >"$work/sections"
[[ -s $work/sections ]] || { echo "no function of $program ran" >&2; exit 1; }
mv "$work/sections" "$output"
echo "$(wc -l <"$output") sections in $output"
