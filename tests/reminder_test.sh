#!/usr/bin/env bash
# The reminder at login against a real notification server: the built program runs from a
# temporary directory beside a prepared Tabletten.ini, on a faked date, without a display, on a
# private session bus where Debian's dunst serves notifications under its own Xvfb. What the
# program asks the server to show is read off the bus with dbus-monitor. A second bus, whose
# configuration names no service directories, has no notification service at all.
#   tests/reminder_test.sh BUILT_PROGRAM FIXTURES_DIR
set -euo pipefail
test_name=reminder
source "$(dirname "$(realpath "$0")")/shell_test.sh"

wait_until() { # what command...: runs the command until it succeeds, for up to 10 seconds
  local what=$1 deadline=$((SECONDS + 10))
  shift
  until "$@"; do
    ((SECONDS < deadline)) || fail "$what"
    sleep 0.05
  done
}

start_xvfb 1280x1024x24

start_bus() { # dbus-daemon options...: starts a bus of our own; sets bus_address
  local started
  mapfile -t started < <(dbus-daemon --fork --print-address=1 --print-pid=1 "$@")
  ((${#started[@]} == 2)) || fail "dbus-daemon $* did not start"
  bus_address=${started[0]}
  pids+=("${started[1]}")
}
has_notification_server() {
  dbus-send --bus="$bus_address" --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.freedesktop.Notifications | grep -q 'boolean true'
}

# Runs the copied program in a directory of its own, with the fixture (or none, "-") as its
# Tabletten.ini, on the given day, with no display; sets dir, status and error_output.
run=0
remind() { # fixture day option
  run=$((run + 1))
  dir=$work/run-$run
  mkdir "$dir"
  cp "$program" "$dir/tabletten"
  [[ $1 == - ]] || cp "$fixtures/$1" "$dir/Tabletten.ini"
  status=0
  (cd "$dir" && env -u DISPLAY DBUS_SESSION_BUS_ADDRESS="$bus_address" timeout 20 faketime "$2" ./tabletten "$3") \
    2>"$dir/stderr" || status=$?
  error_output=$(cat "$dir/stderr")
  if [[ $1 != - ]]; then
    cmp -s "$fixtures/$1" "$dir/Tabletten.ini" || fail "run $run: Tabletten.ini was written"
  fi
}

# --- a session bus with dunst ---
start_bus --session
DBUS_SESSION_BUS_ADDRESS=$bus_address dunst >/dev/null 2>&1 &
pids+=($!)
wait_until "dunst did not take the notification service's name" has_notification_server
monitor_log=$work/monitor.log
dbus-monitor --address "$bus_address" \
  "type='method_call',interface='org.freedesktop.Notifications',member='Notify'" \
  "type='signal',interface='org.example.ReminderTest',member='Mark'" >"$monitor_log" 2>&1 &
pids+=($!)
# A monitor gives up its own name once it watches the bus.
wait_until "dbus-monitor did not start watching" grep -q 'member=NameLost' "$monitor_log"

# The Notify calls since the last mark as "summary / body / urgency byte" blocks. The program has
# ended, and with it its calls, each answered before it went on: a mark sent now reaches the
# monitor after all of them.
notify_calls() {
  dbus-send --bus="$bus_address" --type=signal /org/example/ReminderTest org.example.ReminderTest.Mark \
    "string:mark-$run"
  wait_until "the mark after run $run did not reach the monitor" grep -q "string \"mark-$run\"" "$monitor_log"
  python3 - "$monitor_log" "$run" <<'EOF'
import re
import sys

log = open(sys.argv[1], encoding="utf-8").read()
run = int(sys.argv[2])
since = log.index(f'string "mark-{run - 1}"') if run > 1 else 0
calls = log[since:log.index(f'string "mark-{run}"')].split("method call ")[1:]
notify = re.compile(r'^[^\n]*member=Notify\n   string ".*?"\n   uint32 \d+\n   string ".*?"\n'
                    r'   string "(.*?)"\n   string "(.*?)"\n   array \[', re.S)
for call in calls:
    found = notify.match(call)
    urgency = re.search(r'string "urgency"\n\s+variant\s+byte (\d+)', call)
    print(f"{found[1]} / {found[2]} / {urgency[1] if urgency else 'none'}" if found else "unreadable call")
EOF
}

due_summary="Tabletten: Vorrat geht zu Ende"
unchecked_summary="Tabletten: Vorrat kann nicht geprüft werden"
# what fixture day option exit-code notification ("" for none)
notified() {
  remind "$2" "$3" "$4"
  local expected_notification=$6
  expected_notification=${expected_notification//@dir@/$dir}
  check "$1: exit code" "$5" "$status"
  check "$1: nothing on stderr" "" "$error_output"
  check "$1: notification" "$expected_notification" "$(notify_calls)"
}
notified "three due, one run out, one without a dose, a name with markup" reminder_due.ini "2026-12-14 10:00:00" \
  --erinnern 0 "$due_summary / Salbe &amp; &lt;Creme&gt;: noch 1 Tag, bis 15.12.2026
Schmerzmittel: noch 5 Tage, bis 19.12.2026
Eisen: aufgebraucht seit 12.12.2026
Pflaster: keine Einnahme gewählt / 2"
notified "only what has run out" reminder_due.ini "2026-12-14 10:00:00" --erinnern=0 0 \
  "$due_summary / Eisen: aufgebraucht seit 12.12.2026
Pflaster: keine Einnahme gewählt / 2"
notified "a dose that is no list entry, nothing else due" reminder_unknown_dose.ini "2026-12-14 10:00:00" \
  --erinnern=0 0 "$due_summary / Herzmittel: keine Einnahme gewählt / 2"
notified "due beyond the red lamp only: normal urgency" reminder_later.ini "2026-12-14 10:00:00" --erinnern=30 0 \
  "$due_summary / Vitamine: noch 20 Tage, bis 03.01.2027 / 1"
notified "nothing due" reminder_later.ini "2026-12-14 10:00:00" --erinnern 0 ""
notified "no supply file" - "2026-12-14 10:00:00" --erinnern 2 \
  "$unchecked_summary / Tabletten.ini nicht gefunden:
@dir@/Tabletten.ini / 2"
# shellcheck disable=SC1111 # the German quotation marks of the warning are meant
notified "saved after today" reminder_later.ini "2026-12-01 10:00:00" --erinnern 2 \
  "$unchecked_summary / Das Speicherdatum „14.12.2026“ in Tabletten.ini liegt nach dem heutigen Datum.
Es wurden keine Tage vom Vorrat abgezogen. Bitte die Vorräte prüfen und speichern. / 2"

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
  check "$1: stderr" "${5//@dir@/$dir}" "$error_output"
}
on_stderr "no server, medications due" reminder_due.ini --erinnern 1 "$due_summary
Salbe & <Creme>: noch 1 Tag, bis 15.12.2026
Schmerzmittel: noch 5 Tage, bis 19.12.2026
Eisen: aufgebraucht seit 12.12.2026
Pflaster: keine Einnahme gewählt"
on_stderr "no server, no supply file" - --erinnern 2 "$unchecked_summary
Tabletten.ini nicht gefunden:
@dir@/Tabletten.ini"
on_stderr "no server, nothing due" reminder_later.ini --erinnern 0 ""
echo "reminder: all passed"
