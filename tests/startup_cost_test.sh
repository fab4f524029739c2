#!/usr/bin/env bash
# What the window's start leaves out, seen from outside on an Xvfb of its own, in a German
# session: with its window mapped, the program has GTK's own German catalogue mapped but not the
# catalogue of GTK's property descriptions; its window carries the 48 x 48 icon as _NET_WM_ICON
# and names no icon pixmap in its WM_HINTS.
#   tests/startup_cost_test.sh BUILT_PROGRAM FIXTURES_DIR
set -euo pipefail
test_name="start-up cost"
source "$(dirname "$(realpath "$0")")/shell_test.sh"

start_xvfb 1280x1024x24
cp "$program" "$work/tabletten"
cp "$fixtures/filled.ini" "$work/Tabletten.ini"
(cd "$work" && exec env NO_AT_BRIDGE=1 LC_ALL=de_DE.UTF-8 ./tabletten) >"$work/output" 2>&1 &
started=$!
pids+=("$started")
window=""
deadline=$((SECONDS + 30))
until window=$(xdotool search --onlyvisible --pid "$started" --name '^Wie lange' 2>/dev/null | head -1) &&
  [[ -n $window ]]; do
  kill -0 "$started" 2>/dev/null || fail "the program ended before its window showed: $(cat "$work/output")"
  ((SECONDS < deadline)) || fail "no window within 30 seconds"
  sleep 0.05
done

maps=$(cat "/proc/$started/maps")
check "GTK's German catalogue is read" yes "$(grep -q '/gtk20\.mo$' <<<"$maps" && echo yes || echo no)"
check "the catalogue of property descriptions is not" no \
  "$(grep -q 'gtk20-properties\.mo$' <<<"$maps" && echo yes || echo no)"

icon=$(xprop -notype -id "$window" 32c _NET_WM_ICON)
check "the icon's size in _NET_WM_ICON" "48, 48" "$(sed -E 's/^_NET_WM_ICON = ([0-9]+, [0-9]+),.*/\1/' <<<"$icon")"
check "the icon's pixels in _NET_WM_ICON" $((2 + 48 * 48)) "$(tr ',' '\n' <<<"${icon#*=}" | grep -c .)"
hints=$(xprop -id "$window" WM_HINTS)
check "WM_HINTS name no icon pixmap" no "$(grep -q 'to use for icon' <<<"$hints" && echo yes || echo no)"
[[ -z $(cat "$work/output") ]] || fail "the program printed: $(cat "$work/output")"
echo "$test_name: passed"
