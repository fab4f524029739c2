#!/usr/bin/env bash
# End to end, as a user would: the built program runs from a temporary directory beside a
# prepared Tabletten.ini, under its own Xvfb, on a faked date, driven only from outside with
# xdotool clicks and keys at the layout's coordinates; checked by the file it writes, the pixels
# of a screenshot and the windows it opens. It cannot see the program's event loop, so it waits
# for what a user would see (a window, a pixel, the file), each time with a deadline.
#   tests/e2e.sh BUILT_PROGRAM FIXTURES_DIR
set -euo pipefail
test_name=e2e
source "$(dirname "$(realpath "$0")")/shell_test.sh"

# Runs a command until it prints the expected text or 10 seconds pass; prints its last output.
wait_for_output() { # expected command...
  local expected=$1 actual deadline=$((SECONDS + 10))
  shift
  until actual=$("$@") && [[ "$actual" == "$expected" ]] || ((SECONDS >= deadline)); do sleep 0.05; done
  echo "$actual"
}
check_soon() { # what expected command...
  check "$1" "$2" "$(wait_for_output "${@:2}")"
}

start_xvfb 1280x1024x24 -dpi 96

# The window lies at 350, 250 and no window manager moves it: screen = layout + (350, 250).
click() { xdotool mousemove --sync $((350 + $1)) $((250 + $2)) click 1; }
pixel() { # colour at a layout point as r,g,b
  import -window root "$work/shot.png"
  convert "$work/shot.png" -format "%[fx:int(255*p{$((350 + $1)),$((250 + $2))}.r)],%[fx:int(255*p{$((350 + $1)),$((250 + $2))}.g)],%[fx:int(255*p{$((350 + $1)),$((250 + $2))}.b)]" info:
}
start() { # directory: runs the copied program there on 14.12.2026, 10:00
  (cd "$1" && exec faketime '2026-12-14 10:00:00' ./tabletten) &
  app=$!
  pids+=("$app")
  timeout 10 xdotool search --sync --onlyvisible --name 'Wie lange komme ich' >/dev/null ||
    fail "the window did not appear"
}
ended() { # whether the program has ended, after waiting for it up to 10 seconds
  local deadline=$((SECONDS + 10))
  while kill -0 "$app" 2>/dev/null && ((SECONDS < deadline)); do sleep 0.05; done
  kill -0 "$app" 2>/dev/null && echo no || echo yes
}
visible_boxes() { xdotool search --onlyvisible --name '^Fehler$' || true; }
ok_lit() { [[ "$(pixel 590 484)" != "$(pixel 300 450)" ]] && echo yes || echo no; } # "OK" beside its caption
# Pointing at "OK" lights it only once the window has handled every event before, and never
# while a modal box holds the input: a round trip through the program's event loop.
round_trip() {
  xdotool mousemove --sync 940 734
  wait_for_output yes ok_lit >/dev/null
  xdotool mousemove --sync 0 0
}

# --- a day of use: open a file saved 13 days ago, add a row, save ---
mkdir "$work/day"
cp "$program" "$work/day/tabletten"
cp "$fixtures/filled.ini" "$work/day/Tabletten.ini"
start "$work/day"

check_soon "row 1 lamp yellow (29 days)" "255,255,0" pixel 701 89
check "row 3 lamp red (7 days)" "255,0,0" "$(pixel 701 155)"
check "row 4 lamp default, no medication" "255,255,255" "$(pixel 701 187)"
check "row 6 lamp green (87 days)" "0,128,0" "$(pixel 701 251)"
check "save-time lamp red (quarter dose, 13 days)" "255,0,0" "$(pixel 80 444)"

click 81 481          # "Bearbeiten"
check_soon "edit mode: Speichern panel green" "0,128,0" pixel 10 463
click 148 189         # name field of row 4
xdotool type --delay 20 'Eisen'
xdotool key Tab Down Down Down Tab   # dose list of row 4: "1 tgl.", then its stock field
xdotool type --delay 20 '20'
click 81 481          # "Speichern"

expected=$'LetztesDatum=14.12.2026
Medikament1=Blutdruck 5 mg\nEinnahme1=1 tgl.\nVorrat1=29\nVorlauf1=7
Medikament2=Vitamin D\nEinnahme2=½ tgl.\nVorrat2=9\nAnbruch2=2\nVorlauf2=7
Medikament3=Schmerzmittel\nEinnahme3=2 tgl.\nVorrat3=14\nVorlauf3=7
Medikament4=Eisen\nEinnahme4=1 tgl.\nVorrat4=20\nVorlauf4=7
Medikament5=Magnesium\nEinnahme5=¼ tgl.\nVorrat5=7\nAnbruch5=1\nVorlauf5=7
Medikament6=Schilddrüse 50 µg\nEinnahme6=1 tgl.\nVorrat6=87\nVorlauf6=7'
# The file is replaced whole, so it holds either the old or the new text.
check_soon "saved file: carried-forward stocks, the new row and today's date" "$expected" \
  cat "$work/day/Tabletten.ini"
check_soon "viewing again: panel back to the window colour" "$(pixel 300 450)" pixel 10 463
check_soon "row 4 lamp yellow after saving (20 days)" "255,255,0" pixel 701 187

click 630 484         # "OK"
check "OK ends the program" "yes" "$(ended)"
wait "$app" && status=0 || status=$?
check "OK ends the program with exit code 0" "0" "$status"

# --- first start: no file ---
mkdir "$work/first"
cp "$program" "$work/first/tabletten"
(cd "$work/first" && exec faketime '2026-12-14 10:00:00' ./tabletten) &
app=$!
pids+=("$app")
box=$(timeout 10 xdotool search --sync --onlyvisible --name '^Fehler$' | head -n 1) || fail "no Fehler box appeared"
check "a Fehler box for the missing file" "Fehler" "$(xdotool getwindowname "$box")"
xdotool windowfocus --sync "$box" key Return
check_soon "the Fehler box closes" "" visible_boxes
round_trip
check "no second Fehler box after closing the first" "" "$(visible_boxes)"
check_soon "edit mode without data: Speichern panel lime" "0,255,0" pixel 10 463
click 630 484         # "OK": nothing is saved
check "OK without data ends the program" "yes" "$(ended)"
wait "$app" && status=0 || status=$?
check "OK without data ends with exit code 0" "0" "$status"
check "no file written without Speichern" "no" "$([[ -e $work/first/Tabletten.ini ]] && echo yes || echo no)"

# --- closing through a window manager with a changed stock asks first ---
# Last, as openbox from here on frames and places the windows. Keys only: Alt+F4 is openbox's
# close, sent to the window as the close request (WM_DELETE_WINDOW) of its close button.
start_openbox
questions() { xdotool search --onlyvisible --name '^Tabletten$' || true; }
question() { timeout 10 xdotool search --sync --onlyvisible --name '^Tabletten$' | head -n 1; }
saved=$'LetztesDatum=14.12.2026
Medikament1=Blutdruck 5 mg\nEinnahme1=1 tgl.\nVorrat1=99\nVorlauf1=7
Medikament2=Vitamin D\nEinnahme2=½ tgl.\nVorrat2=9\nAnbruch2=2\nVorlauf2=7
Medikament3=Schmerzmittel\nEinnahme3=2 tgl.\nVorrat3=14\nVorlauf3=7
Medikament5=Magnesium\nEinnahme5=¼ tgl.\nVorrat5=7\nAnbruch5=1\nVorlauf5=7
Medikament6=Schilddrüse 50 µg\nEinnahme6=1 tgl.\nVorrat6=87\nVorlauf6=7'
# The answer, the keys that choose it from "Abbrechen", which has the focus, and the file after it.
for answer in "Verwerfen shift+Tab" "Speichern shift+Tab shift+Tab"; do
  read -r name keys <<<"$answer"
  mkdir "$work/close-$name"
  cp "$program" "$work/close-$name/tabletten"
  cp "$fixtures/filled.ini" "$work/close-$name/Tabletten.ini"
  start "$work/close-$name"
  window=$(xdotool search --onlyvisible --name 'Wie lange komme ich' | head -n 1)
  check_soon "$name: the window is active" "$window" xdotool getactivewindow
  xdotool key Return Tab Tab Tab Tab Tab  # "Bearbeiten" has the focus; then "Planen …", "Verlauf …", row 1's name, dose, stock, selected
  xdotool type --delay 20 '99'
  xdotool key alt+F4
  box=$(question) || fail "$name: no question on closing"
  check "$name: the question's caption" "Tabletten" "$(xdotool getwindowname "$box")"
  xdotool windowactivate --sync "$box" key Escape
  check_soon "$name: Escape closes the question" "" questions
  # Still running with the input kept: the next close request asks again.
  check_soon "$name: the window is active again" "$window" xdotool getactivewindow
  xdotool key alt+F4
  box=$(question) || fail "$name: no question on closing again"
  # shellcheck disable=SC2086 # the keys are separate words
  xdotool windowactivate --sync "$box" key $keys Return
  check "$name: the program ends" "yes" "$(ended)"
  wait "$app" && status=0 || status=$?
  check "$name: exit code 0" "0" "$status"
  if [[ $name == Speichern ]]; then expected=$saved; else expected=$(cat "$fixtures/filled.ini"); fi
  check "$name: the file" "$expected" "$(cat "$work/close-$name/Tabletten.ini")"
done
echo "e2e: all checks passed"
