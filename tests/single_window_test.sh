#!/usr/bin/env bash
# One window per supply file and display: the built program, copied into temporary folders beside
# a Tabletten.ini, is started while its window is open, on an Xvfb of its own, with or without a
# window manager (openbox) in charge of the focus. A start while the window on the same file is
# open brings that window to the front, which reads its file again, and ends with exit code 0; so
# it does while that window is busy for a while, up to 5 seconds. A window that does not answer by
# then, an owner of the window's selection that is not this program, another supply file and
# another display each get a window of their own.
#   tests/single_window_test.sh BUILT_PROGRAM FIXTURES_DIR FAKE_OWNER openbox|none
set -euo pipefail
test_name="single window ($4)"
source "$(dirname "$(realpath "$0")")/shell_test.sh"
fake_owner=$(realpath "$3")
window_manager=$4

start_xvfb 1280x1024x24
[[ $window_manager == none ]] || start_openbox
test_name="single window ($window_manager)"


window_title='Wie lange komme ich mit meinen Tabletten aus ?'
program_windows() { xdotool search --onlyvisible --name "^${window_title//\?/\\?}\$" 2>/dev/null || true; }
windows_shown() { (($(program_windows | grep -c .) == $1)); }
program_pids() { # dir: the processes running the program copied into the directory
  local process
  for process in /proc/[0-9]*; do
    [[ $(readlink "$process/exe" 2>/dev/null) != "$1/tabletten" ]] || echo "${process#/proc/}"
  done
}
error_box_of() { # pid: whether the process shows its error box
  local box
  for box in $(xdotool search --onlyvisible --name '^Fehler$' 2>/dev/null); do
    [[ $(xdotool getwindowpid "$box") != "$1" ]] || return 0
  done
  return 1
}
active_pid() { xdotool getwindowpid "$(xdotool getactivewindow 2>/dev/null)" 2>/dev/null || true; }
window_of() { # pid: the program's window of the process
  xdotool search --all --onlyvisible --pid "$1" --name "^${window_title//\?/\\?}\$" 2>/dev/null | head -1
}

# A folder with a copy of the program beside the filled file.
install_copy() { # name
  mkdir "$work/$1"
  cp "$program" "$work/$1/tabletten"
  cp "$fixtures/filled.ini" "$work/$1/Tabletten.ini"
}
# Starts the program of a folder in the background; sets started to its process.
start() { # dir [environment...]
  (cd "$1" && exec env NO_AT_BRIDGE=1 "${@:2}" ./tabletten) >>"$1/output" 2>&1 &
  started=$!
  pids+=("$started")
}
# Starts a window and waits until it shows; sets window_pid.
open_window() { # what dir
  local before
  before=$(program_windows | grep -c . || true)
  start "$2"
  window_pid=$started
  wait_until "$1: no window opened" windows_shown $((before + 1))
  [[ -n $(window_of "$window_pid") ]] || fail "$1: the window is not the started process's"
  if [[ $window_manager != none ]]; then
    wait_until "$1: the new window is not the active one" test "$(active_pid)" == "$window_pid"
  fi
}
# The start that should find the window open: its exit code, and how long it took (seconds).
start_again() { # dir
  local began=$EPOCHREALTIME
  status=0
  (cd "$1" && NO_AT_BRIDGE=1 timeout 20 ./tabletten) >>"$1/output" 2>&1 || status=$?
  took=$(echo "$EPOCHREALTIME - $began" | bc)
}

install_copy a
install_copy b
open_window "the first start" "$work/a"
first=$window_pid
open_window "another supply file" "$work/b"
other=$window_pid
echo "$test_name: ok: another supply file has a window of its own"

# A start while the window of its file is open: the window reads its file again (and says in its
# error box that the file is gone) and comes to the front; no other window and no other process.
mv "$work/a/Tabletten.ini" "$work/a/Tabletten.ini.saved"
start_again "$work/a"
check "a second start: exit code" 0 "$status"
wait_until "a second start: the window did not read its file again" error_box_of "$first"
check "a second start: the same two windows" 2 "$(program_windows | grep -c .)"
check "a second start: no other process" "$first" "$(program_pids "$work/a")"
if [[ $window_manager != none ]]; then
  wait_until "a second start: the window did not come to the front" test "$(active_pid)" == "$first"
  echo "$test_name: ok: a second start brought the window to the front"
  xdotool windowactivate --sync "$(window_of "$other")"
  wait_until "the other window did not become the active one" test "$(active_pid)" == "$other"
fi
mv "$work/a/Tabletten.ini.saved" "$work/a/Tabletten.ini"

# Busy for 2 seconds: the start waits for the answer.
kill -STOP "$first"
start "$work/a"
waiting=$started
sleep 2
kill -0 "$waiting" || fail "a start while the window is busy: ended before the window answered"
kill -CONT "$first"
status=0
wait "$waiting" || status=$?
check "a start while the window is busy for 2 s: exit code" 0 "$status"
check "a start while the window is busy for 2 s: the same two windows" 2 "$(program_windows | grep -c .)"
if [[ $window_manager != none ]]; then
  wait_until "a start while the window is busy: it did not come to the front" test "$(active_pid)" == "$first"
  echo "$test_name: ok: a start while the window is busy for 2 s brought it to the front"
fi

# No answer within 5 seconds: a window of its own, which from then on is the one found.
kill -STOP "$first"
began=$SECONDS
open_window "a window that does not answer" "$work/a"
((SECONDS - began >= 5)) || fail "a window that does not answer: the start waited less than 5 seconds"
second=$window_pid
kill -CONT "$first"
check "a window that does not answer: two processes of the program" 2 "$(program_pids "$work/a" | grep -c .)"
mv "$work/a/Tabletten.ini" "$work/a/Tabletten.ini.saved"
start_again "$work/a"
check "the start after: exit code" 0 "$status"
wait_until "the start after: the newer window did not read its file again" error_box_of "$second"
check "the start after: the same three windows" 3 "$(program_windows | grep -c .)"
mv "$work/a/Tabletten.ini.saved" "$work/a/Tabletten.ini"
kill "$first" "$second"
wait_until "the windows did not close" windows_shown 1

# An owner of the window's selection that is not this program: it would answer, but is not asked,
# and the start opens its window.
fake_owned() { # what pid host
  local log=$work/fake-$RANDOM
  "$fake_owner" "$work/a/Tabletten.ini" "$2" "$3" >"$log" &
  local fake=$!
  pids+=("$fake")
  wait_until "$1: the fake owner did not start" grep -qx owner "$log"
  open_window "$1" "$work/a"
  check "$1: the owner was not asked" "owner" "$(cat "$log")"
  kill "$fake"
}
fake_owned "an owner that is another program" own "$(hostname)"
claimed=$window_pid
fake_owned "an owner that claims this program's window, on another host" "$claimed" "anderer-rechner"
kill "$claimed" "$window_pid"
wait_until "the windows did not close" windows_shown 1

# Two starts at once, with no window open: one opens the window, the other finds it and ends.
start "$work/a"
one=$started
start "$work/a"
two=$started
wait_until "two starts at once: no window opened" windows_shown 2
wait_until "two starts at once: both still run" eval '! kill -0 "$one" 2>/dev/null || ! kill -0 "$two" 2>/dev/null'
ended=$one
kill -0 "$one" 2>/dev/null && ended=$two
status=0
wait "$ended" || status=$?
check "two starts at once: the one that found the window open ends with" 0 "$status"
check "two starts at once: one process stays" 1 "$(program_pids "$work/a" | grep -c .)"
check "two starts at once: one window on the file" 2 "$(program_windows | grep -c .)"
kill "$(program_pids "$work/a")"
wait_until "the window did not close" windows_shown 1

# Another display: each has its window on the same file.
open_window "the window on the first display" "$work/a"
on_first=$window_pid
first_display=$DISPLAY
start_xvfb 1280x1024x24
start "$work/a"
on_second=$started
wait_until "another display: no window opened there" windows_shown 1
[[ -n $(window_of "$on_second") ]] || fail "another display: the window is not the started process's"
DISPLAY=$first_display windows_shown 2 || fail "another display: the first display has not its two windows"
echo "$test_name: ok: another display has a window of its own on the same file"
kill "$on_first" "$on_second" "$other"
check "no start said anything" "" "$(cat "$work/a/output" "$work/b/output")"
