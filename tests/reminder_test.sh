#!/usr/bin/env bash
# The reminder at login against a real notification server: the built program runs from a
# temporary directory beside a prepared Tabletten.ini, on a faked date, without a display unless
# it is to open the window, on a private session bus where Debian's dunst serves notifications
# under its own Xvfb. dunst runs with a configuration of ours: nothing expires, so only the test
# ends a notification, and the context menu chooses the button "Öffnen"; first it reads markup in
# a body, later it shows a body as sent. What the program asks the server and what the server
# answers are read off the bus with dbus-monitor; what dunst drew, from its history. While the
# program waits for an answer, dunst and then the bus itself are ended under it. Later openbox
# manages the display: the action then starts the program, which brings a window open on the same
# file to the front, also one busy for a while, and opens a window of its own otherwise. The
# reminder stays with the session: each run ends it once its first check is done. One reminder is
# kept for a session over two faked days, told of the resume on a system bus of the test's own by a
# fake logind; a second start hands over to it, and it takes no CPU while it waits. A second bus,
# whose configuration names no service directories, has no notification service at all.
#   tests/reminder_test.sh BUILT_PROGRAM FIXTURES_DIR FAKE_LOGIN_MANAGER
set -euo pipefail
test_name=reminder
source "$(dirname "$(realpath "$0")")/shell_test.sh"
fake_login_manager=$(realpath "$3")
# The reminder's own name on the session bus, held by the one reminder of the session.
reminder_name=org.example.Tabletten.Reminder

# what describe... -- command...: as wait_until, and on failure says what `describe` prints
wait_until_or() {
  local what=$1 deadline=$((SECONDS + 20)) describe=()
  shift
  while [[ $1 != -- ]]; do describe+=("$1"); shift; done
  shift
  until "$@"; do
    ((SECONDS < deadline)) || fail "$what; $("${describe[@]}" 2>&1)"
    sleep 0.05
  done
}
# pid dir: whether the reminder still runs, what it said, and what the notification service holds
reminder_state() {
  local running=no
  kill -0 "$1" 2>/dev/null && running=yes
  echo "reminder running: $running; its stderr: $(cat "$2/stderr" 2>/dev/null)"
  echo "notifications waiting/displayed/in history: $(DBUS_SESSION_BUS_ADDRESS=$bus_address dunstctl count waiting) /" \
    "$(DBUS_SESSION_BUS_ADDRESS=$bus_address dunstctl count displayed) /" \
    "$(DBUS_SESSION_BUS_ADDRESS=$bus_address dunstctl count history); paused: $(DBUS_SESSION_BUS_ADDRESS=$bus_address dunstctl is-paused)"
}

start_xvfb 1280x1024x24

start_bus() { # dbus-daemon options...: starts a bus of our own; sets bus_address and bus_pid
  local started
  mapfile -t started < <(dbus-daemon --fork --print-address=1 --print-pid=1 "$@")
  ((${#started[@]} == 2)) || fail "dbus-daemon $* did not start"
  bus_address=${started[0]}
  bus_pid=${started[1]}
  pids+=("$bus_pid")
}
has_owner() { # name: whether the name is on the bus
  dbus-send --bus="$bus_address" --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner "string:$1" | grep -q 'boolean true'
}
lacks_owner() { ! has_owner "$1"; }

window_title='Wie lange komme ich mit meinen Tabletten aus ?'
windows_shown() { # count: whether that many shown windows carry the program's title
  local found
  found=$(xdotool search --onlyvisible --name "^${window_title//\?/\\?}\$" 2>/dev/null || true)
  (($(grep -c . <<<"$found") == $1))
}
close_windows() {
  local window pid
  for window in $(xdotool search --onlyvisible --name "^${window_title//\?/\\?}\$"); do
    pid=$(xdotool getwindowpid "$window")
    pids+=("$pid")
    kill "$pid"
  done
  wait_until "the windows did not close" windows_shown 0
}

# The text as the program writes it to standard error: every line after its name.
error_lines() { [[ -z $1 ]] || echo "tabletten: ${1//$'\n'/$'\n'tabletten: }"; }

# Runs the copied program in a directory of its own, with the fixture (or none, "-") as its
# Tabletten.ini, on the given day; with no display unless `display` is set. `in_dir` names an
# earlier run's directory to run in once more, its Tabletten.ini left as it is for "-". With an
# answer (a command), waits until the notification is shown and runs the answer. The reminder
# stays with the session: once its first check is done it is asked to end, unless `ends_itself`
# is set. Then waits for the program to end (the 20 seconds of `timeout` at most); sets dir,
# status, error_output and finished_at, when the wait ended (in microseconds). Without a system
# bus it goes on as with one.
run=0
remind() { # fixture day option [answer...]
  run=$((run + 1))
  dir=${in_dir:-$work/run-$run}
  if [[ -z ${in_dir:-} ]]; then
    mkdir "$dir"
    cp "$program" "$dir/tabletten"
  fi
  [[ $1 == - ]] || cp "$fixtures/$1" "$dir/Tabletten.ini"
  local display_setting=(-u DISPLAY)
  [[ -z ${display:-} ]] || display_setting=(DISPLAY="$display")
  # A window it opens has no screen reader to talk to on this bus.
  (cd "$dir" && exec env "${display_setting[@]}" NO_AT_BRIDGE=1 DBUS_SESSION_BUS_ADDRESS="$bus_address" \
    DBUS_SYSTEM_BUS_ADDRESS="unix:path=$work/no-system-bus" timeout 20 faketime "$2" ./tabletten "$3") \
    2>"$dir/stderr" &
  local pid=$!
  if (($# > 3)); then
    wait_until_or "run $run: no notification shown" reminder_state "$pid" "$dir" -- notification_shown
    "${@:4}"
    # The server may pass the answer on after the command returns: the reminder acts on it first.
    wait_until_or "run $run: the notification stayed" reminder_state "$pid" "$dir" -- answered
  fi
  [[ -n ${ends_itself:-} ]] || end_after_its_check "$pid" "$dir"
  status=0
  wait "$pid" || status=$?
  finished_at=${EPOCHREALTIME//[!0-9]/}
  error_output=$(cat "$dir/stderr")
  if [[ $1 != - ]]; then
    [[ -n ${writes_file:-} ]] || cmp -s "$fixtures/$1" "$dir/Tabletten.ini" || fail "run $run: Tabletten.ini was written"
  fi
}

# pid dir: a check asked of the running reminder is answered once it is done, and so is every
# check before it; then the reminder, the process that holds its name, is asked to end, as at a
# logout.
end_after_its_check() {
  wait_until_or "run $run: the reminder did not take its name" reminder_state "$1" "$2" -- has_owner "$reminder_name"
  local reminder
  reminder=$(dbus-send --bus="$bus_address" --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.GetConnectionUnixProcessID "string:$reminder_name" | sed -n 's/^ *uint32 //p')
  ask_to_check || fail "run $run: the reminder did not answer a check"
  kill -TERM "$reminder"
}
ask_to_check() {
  dbus-send --bus="$bus_address" --print-reply --dest="$reminder_name" /Reminder "$reminder_name.Check" >/dev/null
}

# --- a session bus with dunst ---
start_bus --session
echo open >"$work/wanted-action"
cat >"$work/choose-open.sh" <<END
#!/bin/sh
# dunst offers one line per action, ending in "[ID,ACTION]": the button "Öffnen" is chosen, or
# the one the test wrote into wanted-action.
grep ",\$(cat "$work/wanted-action")\]\$"
END
chmod +x "$work/choose-open.sh"
# A notification that names the program's menu entry in its desktop-entry hint gets this category,
# which dunst's history shows.
menu_entry_category=vom-menueeintrag
# markup: "full", dunst reads markup in a body and announces it (the capability body-markup);
# "no", it shows a body as sent and announces nothing of it. Sets dunst to its process.
start_dunst() { # markup
  cat >"$work/dunstrc-$1" <<END
[global]
    dmenu = $work/choose-open.sh
    markup = $1
[urgency_low]
    timeout = 0
[urgency_normal]
    timeout = 0
[urgency_critical]
    timeout = 0
[from_the_menu_entry]
    desktop_entry = org.example.Tabletten
    set_category = $menu_entry_category
END
  wait_until "the notification service's name is still taken" lacks_owner org.freedesktop.Notifications
  DBUS_SESSION_BUS_ADDRESS=$bus_address dunst -config "$work/dunstrc-$1" >/dev/null 2>&1 &
  dunst=$!
  pids+=("$dunst")
  wait_until "dunst did not take the notification service's name" has_owner org.freedesktop.Notifications
}
start_dunst full
dunst_control() { DBUS_SESSION_BUS_ADDRESS=$bus_address dunstctl "$@" >/dev/null; }
notification_shown() { (($(DBUS_SESSION_BUS_ADDRESS=$bus_address dunstctl count displayed 2>/dev/null) > 0)); }
# Whether no notification shows, also with the server gone: a question to the bus would start dunst.
answered() { lacks_owner org.freedesktop.Notifications || ! notification_shown; }

monitor_log=$work/monitor.log
dbus-monitor --address "$bus_address" \
  "type='method_call',interface='org.freedesktop.Notifications'" \
  "type='signal',interface='org.freedesktop.Notifications'" \
  "type='signal',sender='org.freedesktop.DBus',member='NameOwnerChanged'" \
  "type='signal',interface='org.example.ReminderTest',member='Mark'" >"$monitor_log" 2>&1 &
pids+=($!)
# A monitor gives up its own name once it watches the bus.
wait_until "dbus-monitor did not start watching" grep -q 'member=NameLost' "$monitor_log"

# Reads the monitor's log of the current run: "sender", the program's name on the bus; "calls",
# its Notify calls as "summary / body / urgency byte / icon / actions" blocks; "events", what
# passed between it and the server, and its leaving the bus.
cat >"$work/bus_log.py" <<'END'
import re
import sys

mode, log, run = sys.argv[1], open(sys.argv[2], encoding="utf-8").read(), int(sys.argv[3])
since = log.index(f'string "end-{run - 1}"') if run > 1 else 0
until = log.index(f'string "mark-{run}"' if mode == "sender" else f'string "end-{run}"')
messages = re.split(r"\n(?=method call |signal )", log[since:until])
header = re.compile(r"^(method call|signal) .*? sender=(\S+) -> destination=(\(null destination\)|\S+) .*?"
                    r"member=(\w+)\n")
notify = re.compile(r'   string ".*?"\n   uint32 \d+\n   string "(.*?)"\n   string "(.*?)"\n   string "(.*?)"\n'
                    r'   array \[\n((?:      string ".*?"\n)*)   \]', re.S)
program, calls, events = None, [], []
for message in messages:
    head = header.match(message)
    if not head:
        continue
    kind, sender, destination, member = head.groups()
    arguments = re.findall(r'^   (?:string|uint32) "?(.*?)"?$', message[head.end():], re.M)
    if kind == "method call" and member == "Notify":
        program = program or sender
        call = notify.match(message[head.end():])
        urgency = re.search(r'string "urgency"\n\s+variant\s+byte (\d+)', message)
        actions = re.findall(r'string "(.*?)"', call[4]) if call else []
        shown_actions = " ".join(f"{key}={label}" for key, label in zip(actions[::2], actions[1::2]))
        calls.append(f"{call[2]} / {call[3]} / {urgency[1] if urgency else 'none'} / {call[1]} / {shown_actions}"
                     if call else "unreadable call")
        events.append(member)
    elif program is None:
        continue
    elif kind == "method call" and sender == program and member == "CloseNotification":
        events.append(member)
    elif kind == "signal" and destination == program and member in ("ActionInvoked", "NotificationClosed"):
        events.append(f"{member} {arguments[1]}")
    elif member == "NameOwnerChanged" and arguments[0] == program and arguments[2] == "":
        events.append("left the bus")
print({"sender": program or "", "calls": "\n".join(calls), "events": ", ".join(events)}[mode])
END
bus_log() { python3 "$work/bus_log.py" "$1" "$monitor_log" "$run"; }
# dunst's history: the text of its latest notification as the user saw it, the markup it drew read
# as Pango reads it (XML in a <markup> element, with Pango's elements only).
cat >"$work/shown_text.py" <<'END'
import json
import sys
import xml.etree.ElementTree as ElementTree

latest = max(json.load(sys.stdin)["data"][0], key=lambda entry: entry["id"]["data"])
markup = latest["message"]["data"]
try:
    document = ElementTree.fromstring(f"<markup>{markup}</markup>")
    unknown = [element.tag for element in document.iter()
               if element.tag not in ("markup", "b", "big", "i", "s", "sub", "sup", "small", "tt", "u", "span")]
    print(f"markup dunst cannot draw (<{unknown[0]}>): {markup}" if unknown else "".join(document.itertext()))
except ElementTree.ParseError as error:
    print(f"markup dunst cannot draw ({error}): {markup}")
END
shown_text() { DBUS_SESSION_BUS_ADDRESS=$bus_address dunstctl history | python3 "$work/shown_text.py"; }
latest_category() {
  DBUS_SESSION_BUS_ADDRESS=$bus_address dunstctl history |
    python3 -c 'import json, sys; print(max(json.load(sys.stdin)["data"][0], key=lambda e: e["id"]["data"])["category"]["data"])'
}
mark() { # text: sent once everything wanted is on the bus; the monitor has logged all before it then
  dbus-send --bus="$bus_address" --type=signal /org/example/ReminderTest org.example.ReminderTest.Mark "string:$1"
  wait_until "the mark $1 did not reach the monitor" grep -q "string \"$1\"" "$monitor_log"
}
# The program has ended, and with it its calls, each answered before it went on; once the bus has
# let go of its connection, the monitor has logged that too, before the run's last mark.
settle() {
  mark "mark-$run"
  local program_name
  program_name=$(bus_log sender)
  [[ -z $program_name ]] || wait_until "run $run: the program stayed on the bus" lacks_owner "$program_name"
  mark "end-$run"
}

due_summary="Tabletten: Vorrat geht zu Ende"
unchecked_summary="Tabletten: Vorrat kann nicht geprüft werden"
# Every notification names the program's icon and offers the window; one that lists medications
# also offers to mark them ordered.
icon_and_actions="org.example.Tabletten / default=Öffnen open=Öffnen ordered=Bestellt"
icon_and_window="org.example.Tabletten / default=Öffnen open=Öffnen"
closed_by_user="Notify, NotificationClosed 2, left the bus"
# what fixture day option exit-code notification ("" for none): a notification is closed as a
# user closes it, which ends the program.
notified() {
  local expected_notification=$6 answer=()
  [[ -z $expected_notification ]] || answer=(dunst_control close)
  remind "$2" "$3" "$4" "${answer[@]}"
  settle
  expected_notification=${expected_notification//@dir@/$dir}
  check "$1: exit code" "$5" "$status"
  check "$1: nothing on stderr" "" "$error_output"
  check "$1: notification" "$expected_notification" "$(bus_log calls)"
  check "$1: ends when closed" "${expected_notification:+$closed_by_user}" "$(bus_log events)"
}
notified "four due, one run out, one without a dose, a name with markup, the fewest days first" reminder_due.ini \
  "2026-12-14 10:00:00" --erinnern 0 "$due_summary / Eisen: aufgebraucht seit 12.12.2026
Pflaster: keine Einnahme gewählt
Salbe &amp; &lt;Creme&gt;: überfällig seit 08.12., reicht noch 1 Tag (bis 15.12.2026)
Schmerzmittel: überfällig seit 12.12., reicht noch 5 Tage (bis 19.12.2026) / 2 / $icon_and_actions"
check "the notification names the menu entry, as dunst read it" "$menu_entry_category" "$(latest_category)"
notified "only what has run out" reminder_due.ini "2026-12-14 10:00:00" --erinnern=0 0 \
  "$due_summary / Eisen: aufgebraucht seit 12.12.2026
Pflaster: keine Einnahme gewählt / 2 / $icon_and_actions"
notified "nine due: six in the order of their days, then how many more" reminder_many.ini "2026-12-14 10:00:00" \
  --erinnern=30 0 "$due_summary / Magnesium: aufgebraucht seit 14.12.2026
Herzmittel: keine Einnahme gewählt
Salbe: noch 1 Tag, bis 15.12.2026
Eisen: noch 3 Tage, bis 17.12.2026
Schmerzmittel: noch 3 Tage, bis 17.12.2026
Folsäure: noch 7 Tage, bis 21.12.2026
und 3 weitere / 2 / $icon_and_actions"
notified "each due by its own lead time: 7 days ahead, 30 days ahead, a year ahead with its order-by date a year gone by; not 0 days ahead of 3" \
  reminder_lead.ini "2026-12-14 10:00:00" --erinnern 0 "$due_summary / Ramipril: überfällig seit 12.12., reicht noch 5 Tage (bis 19.12.2026)
Insulin: heute bestellen, reicht bis 13.01.2027
Jahr: überfällig seit 23.01.2026, reicht noch 40 Tage (bis 23.01.2027) / 2 / $icon_and_actions"
# "Bestellt" marks every row the notification lists ordered, through the normal save; the rows
# are quiet then until their packs are late or their stocks nearly gone.
echo ordered >"$work/wanted-action"
writes_file=1 remind reminder_lead.ini "2026-12-14 10:00:00" --erinnern dunst_control context
settle
echo open >"$work/wanted-action"
check "Bestellt: exit code" 0 "$status"
check "Bestellt: nothing on stderr" "" "$error_output"
check "Bestellt: the marks in the file" "Bestellt1=14.12.2026 Bestellt2=14.12.2026 Bestellt5=14.12.2026" \
  "$(grep '^Bestellt' "$dir/Tabletten.ini" | tr '\n' ' ' | sed 's/ $//')"
marked_dir=$dir
in_dir=$marked_dir remind - "2026-12-16 10:00:00" --erinnern=0
settle
check "Bestellt: two days later nothing is due" "" "$(bus_log calls)"
in_dir=$marked_dir remind - "2026-12-17 10:00:00" --erinnern dunst_control close
settle
check "Bestellt: two days before Ramipril runs out it is due again, told as ordered" \
  "$due_summary / Eisen: aufgebraucht seit 17.12.2026
Ramipril: bestellt am 14.12., noch nicht eingetragen / 2 / $icon_and_actions" "$(bus_log calls)"
# A pause is never due, even with no tablet left; a dose taken as needed is due by the estimate
# its history gives, and told as estimated.
mkdir "$work/kinds"
cp "$program" "$work/kinds/tabletten"
cp "$fixtures/dose_kinds.ini" "$work/kinds/Tabletten.ini"
cp "$fixtures/dose_kinds-Verlauf.txt" "$work/kinds/Tabletten-Verlauf.txt"
in_dir=$work/kinds remind - "2027-01-17 10:00:00" --erinnern dunst_control close
settle
check "doses beyond the daily: exit code" 0 "$status"
check "doses beyond the daily: the pause left out, the estimate told as one" \
  "$due_summary / Vitamin D: überfällig seit 11.01., reicht noch 1 Tag (bis 18.01.2027)
Ibuprofen: bei Bedarf, reicht geschätzt bis 23.01.2027 / 2 / $icon_and_actions" "$(bus_log calls)"
notified "days asked for, whatever the lead times" reminder_lead.ini "2026-12-14 10:00:00" --erinnern=3 0 \
  "$due_summary / Eisen: noch 3 Tage, bis 17.12.2026 / 2 / $icon_and_actions"
notified "a dose that is no list entry, nothing else due" reminder_unknown_dose.ini "2026-12-14 10:00:00" \
  --erinnern=0 0 "$due_summary / Herzmittel: keine Einnahme gewählt / 2 / $icon_and_actions"
notified "due beyond the red lamp only: normal urgency" reminder_later.ini "2026-12-14 10:00:00" --erinnern=30 0 \
  "$due_summary / Vitamine: noch 20 Tage, bis 03.01.2027 / 1 / $icon_and_actions"
notified "nothing due" reminder_later.ini "2026-12-14 10:00:00" --erinnern 0 ""
notified "no supply file: normal urgency" - "2026-12-14 10:00:00" --erinnern 2 \
  "$unchecked_summary / Tabletten.ini nicht gefunden:
@dir@/Tabletten.ini
Bitte das Programm öffnen und die Vorräte speichern. / 1 / $icon_and_window"
# shellcheck disable=SC1111 # the German quotation marks of the warning are meant
notified "saved after today: normal urgency" reminder_later.ini "2026-12-01 10:00:00" --erinnern 2 \
  "$unchecked_summary / Das Speicherdatum „14.12.2026“ in Tabletten.ini liegt nach dem heutigen Datum.
Es wurden keine Tage vom Vorrat abgezogen. Bitte die Vorräte prüfen und speichern. / 1 / $icon_and_window"

program_pids() { # dir: the processes running the program copied into the directory
  local process
  for process in /proc/[0-9]*; do
    [[ $(readlink "$process/exe" 2>/dev/null) != "$1/tabletten" ]] || echo "${process#/proc/}"
  done
}
# what count: waits until that many windows show. The window is a new process of the program,
# which takes its time to start on a busy machine: it is waited for at least 20 seconds, and while
# a process of the run's directory runs up to 60 seconds.
wait_for_the_window() {
  local deadline=$((SECONDS + 20))
  until windows_shown "$2"; do
    if ((SECONDS >= deadline)) && [[ -z $(program_pids "$dir") ]]; then
      fail "$1: no new window, and no process of the program runs"
    fi
    ((SECONDS < deadline + 40)) || fail "$1: no new window after 60 seconds, though the program runs"
    sleep 0.05
  done
}
# what windows-before action answer...: the answer chooses the action, which opens one more window
opens_window() {
  local what=$1 before=$2 action=$3
  shift 3
  windows_shown "$before" || fail "$what: not $before windows before the action"
  display=$DISPLAY remind reminder_due.ini "2026-12-14 10:00:00" --erinnern "$@"
  settle
  check "$what: exit code" 0 "$status"
  check "$what: nothing on stderr" "" "$error_output"
  wait_for_the_window "$what" $((before + 1))
  echo "$test_name: ok: $what: the window opened"
  # The notification is taken down, since its buttons do nothing once the program has ended.
  check "$what: the action, then the notification taken down" \
    "Notify, ActionInvoked $action, CloseNotification, NotificationClosed 3, left the bus" "$(bus_log events)"
}
opens_window "clicking the notification" 0 default dunst_control action 0
opens_window "the button Öffnen, with a window open already" 1 open dunst_control context
close_windows

# --- the same display with a window manager in charge of the focus, as on a desktop ---
start_openbox
active_in() { # dir: whether the active window belongs to a process of the program in the directory
  local active
  active=$(xdotool getwindowpid "$(xdotool getactivewindow 2>/dev/null)" 2>/dev/null) || return 1
  program_pids "$1" | grep -qx "$active"
}
error_box_of() { # pid: whether the process shows its error box
  local box
  for box in $(xdotool search --onlyvisible --name '^Fehler$' 2>/dev/null); do
    [[ $(xdotool getwindowpid "$box") != "$1" ]] || return 0
  done
  return 1
}
# what windows-before action answer...: the action opens a window of the run's directory, the one
# process of it, which the window manager makes the active window
opens_active_window() {
  opens_window "$@"
  check "$1: one process of its own" 1 "$(program_pids "$dir" | grep -c .)"
  wait_until "$1: the new window is not the active one" active_in "$dir"
}
opens_active_window "no window open, under a window manager" 0 default dunst_control action 0
first=$dir
opens_active_window "a window open on another file, under a window manager" 1 open dunst_control context
second=$dir
# The window of the process does not answer for 2 seconds after the button is chosen.
busy_while_chosen() { # pid
  kill -STOP "$1"
  dunst_control context
  sleep 2
  kill -CONT "$1"
}
# what dir [busy]: the reminder runs in the directory of a window that is open, with its
# Tabletten.ini gone. The action starts the program, which brings that window to the front (with
# "busy", once the window answers after 2 seconds) and ends; the window reads its file again and
# says in its error box that the file is gone. No other window opens and no other process stays.
raises_window() {
  local what=$1 window answer=(dunst_control context) windows
  window=$(program_pids "$2")
  windows=$(xdotool search --onlyvisible --name "^${window_title//\?/\\?}\$" | grep -c .)
  [[ -z ${3:-} ]] || answer=(busy_while_chosen "$window")
  rm "$2/Tabletten.ini"
  in_dir=$2 display=$DISPLAY remind - "2026-12-14 10:00:00" --erinnern "${answer[@]}"
  settle
  # The reminder says, as for any missing file, that the supply cannot be checked.
  check "$what: exit code" 2 "$status"
  check "$what: nothing on stderr" "" "$error_output"
  check "$what: the action, then the notification taken down" \
    "Notify, ActionInvoked open, CloseNotification, NotificationClosed 3, left the bus" "$(bus_log events)"
  wait_until "$what: the window did not read its file again" error_box_of "$window"
  wait_until "$what: the window is not the active one" active_in "$2"
  echo "$test_name: ok: $what: the window came to the front and read its file again"
  # The program the action started has ended once the window came to the front.
  wait_until "$what: another process stayed: $(program_pids "$2")" test "$(program_pids "$2")" == "$window"
  windows_shown "$windows" || fail "$what: not the same $windows windows"
}
raises_window "the button Öffnen, with a window open on the same file, another window active" "$first"
xdotool windowactivate --sync "$(xdotool search --all --onlyvisible --pid "$(program_pids "$second")" \
  --name "^${window_title//\?/\\?}\$")"
wait_until "the second window did not become the active one" active_in "$second"
raises_window "the button Öffnen, with the window on the same file active" "$second"
# A window of its own, started as a user starts it, without a box of an earlier reading.
busy_dir=$work/busy-window
mkdir "$busy_dir"
cp "$program" "$busy_dir/tabletten"
cp "$fixtures/reminder_due.ini" "$busy_dir/Tabletten.ini"
(cd "$busy_dir" && exec env NO_AT_BRIDGE=1 faketime "2026-12-14 10:00:00" ./tabletten) 2>/dev/null &
pids+=($!)
wait_until "the window to be busy did not open" windows_shown 3
raises_window "the button Öffnen, with the window on the same file busy for 2 seconds" "$busy_dir" busy
close_windows

# what body: a name with "<", ">" and "&" reaches the server as the body the server reads, and the
# user sees it as typed
shown_as_typed() {
  remind reminder_markup.ini "2026-12-14 10:00:00" --erinnern=7 dunst_control close
  settle
  check "$1: exit code" 0 "$status"
  check "$1: nothing on stderr" "" "$error_output"
  check "$1: shown as typed" "$due_summary
<b>&Co: noch 1 Tag, bis 15.12.2026
Salbe &amp; <i>Creme</i>: noch 3 Tage, bis 17.12.2026" "$(shown_text)"
  check "$1: notification" "$due_summary / $2 / 2 / $icon_and_actions" "$(bus_log calls)"
}
shown_as_typed "a server that reads markup" "&lt;b&gt;&amp;Co: noch 1 Tag, bis 15.12.2026
Salbe &amp;amp; &lt;i&gt;Creme&lt;/i&gt;: noch 3 Tage, bis 17.12.2026"

# Ends one of the test's own processes under the program, and notes when (in microseconds).
end_process() { # pid
  kill "$1"
  ended_at=${EPOCHREALTIME//[!0-9]/}
}
# what exit-code: the program ends within 2 seconds once the process it waited on has ended
ends_soon() {
  local took=$(((finished_at - ended_at) / 1000))
  echo "$test_name: $1: ended $took ms after it"
  check "$1: exit code" "$2" "$status"
  check "$1: ends within 2 s" "at most 2000 ms" "$( ((took <= 2000)) && echo "at most 2000 ms" || echo "$took ms")"
}
# The server takes its notifications with it: the reminder stays, and ends with nothing to say.
remind reminder_markup.ini "2026-12-14 10:00:00" --erinnern end_process "$dunst"
settle
check "the server ended while the program waits: exit code" 0 "$status"
check "the server ended while the program waits: nothing on stderr" "" "$error_output"
check "the server ended while the program waits: the program stayed, then left" "Notify, left the bus" \
  "$(bus_log events)"

start_dunst no
shown_as_typed "a server that shows the body as sent" "<b>&Co: noch 1 Tag, bis 15.12.2026
Salbe &amp; <i>Creme</i>: noch 3 Tage, bis 17.12.2026"

# --- one reminder for a session that is never logged out ---
# The faked clock stands at the time its file holds, which the test moves on; the wait for the
# next check runs on the real monotonic clock.
libfaketime=$(find /usr/lib -path '*/faketime/libfaketime.so.1' -print -quit)
[[ -n $libfaketime ]] || fail "libfaketime.so.1 not found"
faked_now=$work/faked-now
mapfile -t started < <(dbus-daemon --session --fork --print-address=1 --print-pid=1)
((${#started[@]} == 2)) || fail "the system bus of the test did not start"
system_address=${started[0]}
pids+=("${started[1]}")
session_reminder() { # runs the reminder of the run's directory on the faked clock
  cd "$dir" && exec env -u DISPLAY NO_AT_BRIDGE=1 DBUS_SESSION_BUS_ADDRESS="$bus_address" \
    DBUS_SYSTEM_BUS_ADDRESS="$system_address" LD_PRELOAD="$libfaketime" FAKETIME_TIMESTAMP_FILE="$faked_now" \
    FAKETIME_NO_CACHE=1 FAKETIME_DONT_FAKE_MONOTONIC=1 ./tabletten --erinnern
}
notifications_shown() { # count
  (($(DBUS_SESSION_BUS_ADDRESS=$bus_address dunstctl count displayed) == $1))
}
cpu_ticks() { # pid: the time the process has run, user and system, in clock ticks
  local stat
  stat=$(<"/proc/$1/stat")
  read -ra fields <<<"${stat##*) }"
  echo $((fields[11] + fields[12]))
}
run=$((run + 1))
dir=$work/run-$run
mkdir "$dir"
cp "$program" "$dir/tabletten"
cp "$fixtures/reminder_lead.ini" "$dir/Tabletten.ini"
echo "2026-12-14 10:00:00" >"$faked_now"
(session_reminder) 2>"$dir/stderr" &
session=$!
pids+=("$session")
wait_until_or "the session's reminder showed nothing" reminder_state "$session" "$dir" -- notifications_shown 1
# A second start on the same day hands over to the first, which checks and shows nothing new.
second_status=0
(session_reminder) 2>"$dir/stderr-second" || second_status=$?
check "a second start hands over: exit code" 0 "$second_status"
check "a second start hands over: nothing on stderr" "" "$(<"$dir/stderr-second")"
kill -0 "$session" 2>/dev/null || fail "the session's reminder ended when a second one started"
ticks_before=$(cpu_ticks "$session")
sleep 30
check "the waiting reminder takes no CPU over 30 s (clock ticks)" 0 $(($(cpu_ticks "$session") - ticks_before))
# A night later the session resumes from a suspend.
echo "2026-12-15 10:00:00" >"$faked_now"
DBUS_SYSTEM_BUS_ADDRESS=$system_address "$fake_login_manager" || fail "the fake logind did not tell of a resume"
wait_until_or "no notification after the resume on the next day" reminder_state "$session" "$dir" -- \
  notifications_shown 2
# And a third day after another night.
echo "2026-12-16 10:00:00" >"$faked_now"
DBUS_SYSTEM_BUS_ADDRESS=$system_address "$fake_login_manager" || fail "the fake logind did not tell of a resume"
wait_until_or "no notification after the resume on the third day" reminder_state "$session" "$dir" -- \
  notifications_shown 3
kill -TERM "$session"
status=0
wait "$session" || status=$?
settle
check "the session's reminder: exit code" 0 "$status"
check "the session's reminder: nothing on stderr" "" "$(<"$dir/stderr")"
check "the session's reminder: a notification on each of three days, none for the second start" \
  "$due_summary / Ramipril: überfällig seit 12.12., reicht noch 5 Tage (bis 19.12.2026)
Insulin: heute bestellen, reicht bis 13.01.2027
Jahr: überfällig seit 23.01.2026, reicht noch 40 Tage (bis 23.01.2027) / 2 / $icon_and_actions
$due_summary / Ramipril: überfällig seit 12.12., reicht noch 4 Tage (bis 19.12.2026)
Insulin: überfällig seit 14.12., reicht noch 29 Tage (bis 13.01.2027)
Jahr: überfällig seit 23.01.2026, reicht noch 39 Tage (bis 23.01.2027) / 2 / $icon_and_actions
$due_summary / Ramipril: überfällig seit 12.12., reicht noch 3 Tage (bis 19.12.2026)
Insulin: überfällig seit 14.12., reicht noch 28 Tage (bis 13.01.2027)
Jahr: überfällig seit 23.01.2026, reicht noch 38 Tage (bis 23.01.2027) / 2 / $icon_and_actions" "$(bus_log calls)"

# The bus goes, and with it the server and the monitor: the text goes to stderr instead.
ends_itself=1 remind reminder_markup.ini "2026-12-14 10:00:00" --erinnern end_process "$bus_pid"
ends_soon "the bus ended while the program waits" 1
check "the bus ended while the program waits: stderr" "$(error_lines "$due_summary
<b>&Co: überfällig seit 08.12., reicht noch 1 Tag (bis 15.12.2026)
Salbe &amp; <i>Creme</i>: überfällig seit 10.12., reicht noch 3 Tage (bis 17.12.2026)")" "$error_output"

# --- a bus without any notification service: nothing can start one ---
cat >"$work/bare-bus.conf" <<EOF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-BUS Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=$work</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
EOF
start_bus --config-file="$work/bare-bus.conf"
# what fixture option exit-code stderr
on_stderr() {
  remind "$2" "2026-12-14 10:00:00" "$3"
  check "$1: exit code" "$4" "$status"
  check "$1: stderr" "$(error_lines "${5//@dir@/$dir}")" "$error_output"
}
on_stderr "no server, medications due" reminder_due.ini --erinnern 1 "$due_summary
Eisen: aufgebraucht seit 12.12.2026
Pflaster: keine Einnahme gewählt
Salbe & <Creme>: überfällig seit 08.12., reicht noch 1 Tag (bis 15.12.2026)
Schmerzmittel: überfällig seit 12.12., reicht noch 5 Tage (bis 19.12.2026)"
on_stderr "no server, no supply file" - --erinnern 2 "$unchecked_summary
Tabletten.ini nicht gefunden:
@dir@/Tabletten.ini
Bitte das Programm öffnen und die Vorräte speichern."
on_stderr "no server, nothing due" reminder_later.ini --erinnern 0 ""
echo "reminder: all passed"
