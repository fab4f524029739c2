#!/usr/bin/env bash
# The program's command line as a user meets it on a terminal without a display: the built
# program copied beside a supply file in a temporary directory, `--liste` on a faked date, and
# the exit code of each way of calling it.
#   tests/cli_exit_codes.sh BUILT_PROGRAM FIXTURES_DIR
set -euo pipefail
test_name=cli
source "$(dirname "$(realpath "$0")")/shell_test.sh"
unset DISPLAY WAYLAND_DISPLAY

# A directory with the program and, unless told otherwise, the filled supply file.
prepare() { # name [filled|none|directory|FIXTURE.ini]
  mkdir "$work/$1"
  cp "$program" "$work/$1/tabletten"
  case ${2:-filled} in
    filled) cp "$fixtures/filled.ini" "$work/$1/Tabletten.ini" ;;
    directory) mkdir "$work/$1/Tabletten.ini" ;;
    none) ;;
    *.ini) cp "$fixtures/$2" "$work/$1/Tabletten.ini" ;;
  esac
}
file_state() { # bytes, modification time and the directory's names
  sha256sum <"$1/Tabletten.ini"
  stat -c '%y %s' "$1/Tabletten.ini"
  ls -A "$1"
}

# --- --liste: the exact table on 14.12.2026, nothing on stderr, the file left as it was ---
prepare liste
# An old modification time, so that a write in the same clock tick would still show.
touch -d '2026-12-01 08:00:00.123456789' "$work/liste/Tabletten.ini"
before=$(file_state "$work/liste")
status=0
(cd "$work/liste" && faketime '2026-12-14 10:00:00' ./tabletten --liste >"$work/out" 2>"$work/err") || status=$?
check "--liste exit code" 0 "$status"
cmp "$fixtures/filled.liste.txt" "$work/out" || fail "--liste: the table differs from filled.liste.txt: $(diff "$fixtures/filled.liste.txt" "$work/out")"
echo "cli: ok: --liste prints filled.liste.txt"
check "--liste stderr" "" "$(cat "$work/err")"
check "--liste leaves the file and its directory as they were" "$before" "$(file_state "$work/liste")"

# --- exit codes; stderr's first line says why, or stdout holds a line of the expected form ---
#   arguments | supply file | exit code | start of stderr's first line | a whole line of stdout (regex)
# shellcheck disable=SC1111 # the German quotation marks the program prints
cases=(
  "--liste|none|2|tabletten: Tabletten.ini nicht gefunden: $work/missing/Tabletten.ini|"
  "--liste|directory|2|tabletten: Tabletten.ini kann nicht gelesen werden: $work/unreadable/Tabletten.ini: |"
  "--farbe|filled|2|tabletten: unbekannte Option „--farbe“|"
  "--erinnern=366|filled|2|tabletten: ungültige Anzahl Tage „366“|"
  "--erinnern=abc|filled|2|tabletten: ungültige Anzahl Tage „abc“|"
  "--liste --farbe|filled|2|tabletten: --liste lässt sich|"
  "--verlauf=x|filled|2|tabletten: die Option --verlauf nimmt keinen Wert|"
  "--verlauf --liste|filled|2|tabletten: --verlauf lässt sich|"
  "--verlauf|filled|0||Noch kein Verlauf: $work/history_none/Tabletten-Verlauf\\.txt"
  "--help|filled|0||  $work/help/Tabletten\\.ini"
  "--version|filled|0||tabletten \\(Tabletten\\) [0-9.]+ vom [0-9]{2}\\.[0-9]{2}\\.[0-9]{4}"
  "--version|filled|0||Lizenz GPLv3\\+: GNU GPL Version 3 oder neuer <https://gnu\\.org/licenses/gpl\\.html>\\."
)
names=(missing unreadable unknown days_366 days_abc combined history_value history_combined history_none help version
  licence)
for i in "${!cases[@]}"; do
  IFS='|' read -r arguments kind expected_status expected_error expected_line <<<"${cases[$i]}"
  name=${names[$i]}
  prepare "$name" "$kind"
  status=0
  # shellcheck disable=SC2086 # the arguments are split on blanks on purpose
  (cd "$work/$name" && ./tabletten $arguments >"$work/out" 2>"$work/err") || status=$?
  check "$arguments ($kind): exit code" "$expected_status" "$status"
  first_line=$(head -n 1 "$work/err")
  [[ "$first_line" == "$expected_error"* ]] || fail "$arguments ($kind): stderr '$first_line' does not start with '$expected_error'"
  if [[ "$expected_status" == 0 ]]; then
    check "$arguments: nothing on stderr" "" "$(cat "$work/err")"
    grep -Eqx -- "$expected_line" "$work/out" || fail "$arguments: no line '$expected_line' in: $(cat "$work/out")"
    echo "cli: ok: $arguments: stdout holds '$expected_line'"
  else
    check "$arguments: nothing on stdout" "" "$(cat "$work/out")"
  fi
done

# --- German whatever language is asked for; the table's numbers and dates stay as they are ---
# gettext lets LANGUAGE outrank every locale but C, and in C it heeds no language at all.
#   environment (as `env` takes it, LC_ALL and LC_MESSAGES unset before)
german_environments=("LANGUAGE=en LANG=C" "LANGUAGE=fr LANG=C" "LANGUAGE=en LANG=de_DE.UTF-8" "LANGUAGE=fr LC_ALL=C"
  "LANGUAGE=en LC_ALL=de_DE.UTF-8")
prepare german_reason directory
prepare german_table
list_in() { # directory environment...: --liste there on 14.12.2026, into $work/out and $work/err
  local directory=$1 status=0
  shift
  (cd "$directory" && env -u LC_ALL -u LC_MESSAGES "$@" faketime '2026-12-14 10:00:00' ./tabletten --liste \
    >"$work/out" 2>"$work/err") || status=$?
  echo "$status"
}
for environment in "${german_environments[@]}"; do
  # shellcheck disable=SC2086 # the settings are split on blanks on purpose
  check "--liste (directory) under $environment: exit code" 2 "$(list_in "$work/german_reason" $environment)"
  check "--liste (directory) under $environment: the reason in German" \
    "tabletten: Tabletten.ini kann nicht gelesen werden: $work/german_reason/Tabletten.ini: Ist ein Verzeichnis" \
    "$(cat "$work/err")"
  # shellcheck disable=SC2086 # as above
  check "--liste under $environment: exit code" 0 "$(list_in "$work/german_table" $environment)"
  cmp "$fixtures/filled.liste.txt" "$work/out" || fail "--liste under $environment: the table differs"
  echo "cli: ok: --liste under $environment prints filled.liste.txt"
done
# A system with no locale generated but C.UTF-8, which Debian always installs: a mount namespace
# of the user's own lays a folder holding only C.UTF-8 over the system's locales.
if [[ -d /usr/lib/locale/C.utf8 ]] && unshare --map-root-user --mount true 2>/dev/null; then
  mkdir "$work/locales"
  cp -R /usr/lib/locale/C.utf8 "$work/locales/"
  status=0
  # shellcheck disable=SC2016 # the inner script expands its own arguments
  unshare --map-root-user --mount bash -c 'mount --bind "$1" /usr/lib/locale && locale -a >"$3/locale_list" && cd "$2" &&
    env -u LC_ALL -u LC_MESSAGES LANGUAGE=en LANG=C ./tabletten --liste >"$3/out" 2>"$3/err"' \
    only_c_utf8 "$work/locales" "$work/german_reason" "$work" || status=$?
  check "with only C.UTF-8 installed: the locales" "C C.utf8 POSIX" "$(paste -sd ' ' "$work/locale_list")"
  check "--liste (directory) with only C.UTF-8 installed: exit code" 2 "$status"
  check "--liste (directory) with only C.UTF-8 installed: the reason in German" \
    "tabletten: Tabletten.ini kann nicht gelesen werden: $work/german_reason/Tabletten.ini: Ist ein Verzeichnis" \
    "$(cat "$work/err")"
else
  echo "cli: skipped: a system with only C.UTF-8 (no /usr/lib/locale/C.utf8 or no mount namespace of the user's own)"
fi
# --- other encodings: UTF-16 lists as its UTF-8 twin does; a NUL byte makes the file unreadable ---
for kind in utf16le utf16be nul-byte; do
  prepare "$kind" none
  cp "$fixtures/$kind.ini" "$work/$kind/Tabletten.ini"
  status=0
  (cd "$work/$kind" && faketime '2026-12-14 10:00:00' ./tabletten --liste >"$work/out" 2>"$work/err") || status=$?
  if [[ $kind == nul-byte ]]; then
    check "--liste ($kind): exit code" 2 "$status"
    check "--liste ($kind): stderr" \
      "tabletten: Tabletten.ini kann nicht gelesen werden: $work/$kind/Tabletten.ini: enthält Nullbytes" "$(cat "$work/err")"
    check "--liste ($kind): nothing on stdout" "" "$(cat "$work/out")"
  else
    check "--liste ($kind): exit code" 0 "$status"
    cmp "$fixtures/filled.liste.txt" "$work/out" || fail "--liste ($kind): the table differs from filled.liste.txt"
    echo "cli: ok: --liste ($kind) prints filled.liste.txt"
  fi
done

# --- --bis: what lasts until the day asked about, told by the exit code and the last line ---
#   day | supply file | exit code | last line of stdout
bis_cases=(
  "14.12.2026|filled|0|Alles reicht bis 14.12.2026."
  "21.12.2026|filled|0|Alles reicht bis 21.12.2026."
  "22.12.2026|filled|3|Nicht alles reicht bis 22.12.2026."
  "31.01.2027|planning.ini|3|Nicht alles reicht bis 31.01.2027."
)
for i in "${!bis_cases[@]}"; do
  IFS='|' read -r day kind expected_status expected_last <<<"${bis_cases[$i]}"
  prepare "bis_$i" "$kind"
  before=$(file_state "$work/bis_$i")
  status=0
  (cd "$work/bis_$i" && faketime '2026-12-14 10:00:00' ./tabletten "--bis=$day" >"$work/out" 2>"$work/err") || status=$?
  check "--bis=$day ($kind): exit code" "$expected_status" "$status"
  check "--bis=$day ($kind): the last line" "$expected_last" "$(tail -n 1 "$work/out")"
  check "--bis=$day ($kind): stderr" "" "$(cat "$work/err")"
  check "--bis=$day ($kind): the file and its directory as they were" "$before" "$(file_state "$work/bis_$i")"
done

# --- --verlauf: none yet is no error and writes nothing; a history that cannot be read ends with 2 ---
prepare history_missing
before=$(file_state "$work/history_missing")
status=0
(cd "$work/history_missing" && ./tabletten --verlauf >"$work/out" 2>"$work/err") || status=$?
check "--verlauf (no history): exit code" 0 "$status"
check "--verlauf (no history): stdout" "Noch kein Verlauf: $work/history_missing/Tabletten-Verlauf.txt" "$(cat "$work/out")"
check "--verlauf (no history): stderr" "" "$(cat "$work/err")"
check "--verlauf (no history): the file and its directory as they were" "$before" "$(file_state "$work/history_missing")"
prepare history_directory
mkdir "$work/history_directory/Tabletten-Verlauf.txt"
status=0
(cd "$work/history_directory" && ./tabletten --verlauf >"$work/out" 2>"$work/err") || status=$?
check "--verlauf (a directory): exit code" 2 "$status"
check "--verlauf (a directory): stderr" \
  "tabletten: Tabletten-Verlauf.txt kann nicht gelesen werden: $work/history_directory/Tabletten-Verlauf.txt: Ist ein Verzeichnis" \
  "$(cat "$work/err")"
check "--verlauf (a directory): nothing on stdout" "" "$(cat "$work/out")"

# --- every line on stderr starts with the program's name, whichever way leads there ---
# A session bus that is not there: the reminder finds no notification service.
#   arguments | supply file | faked day | exit code | start of stderr's first line, after the name
# shellcheck disable=SC1111 # the German quotation marks the program prints
error_cases=(
  "--farbe|filled|2026-12-14|2|unbekannte Option „--farbe“"
  "--liste --farbe|filled|2026-12-14|2|--liste lässt sich"
  "--liste|directory|2026-12-14|2|Tabletten.ini kann nicht gelesen werden: "
  "--liste|nul-byte.ini|2026-12-14|2|Tabletten.ini kann nicht gelesen werden: "
  "--liste|none|2026-12-14|2|Tabletten.ini nicht gefunden: "
  "--liste|reminder_later.ini|2026-12-01|0|Das Speicherdatum „14.12.2026“ in Tabletten.ini liegt nach"
  "--bis=13.12.2026|filled|2026-12-14|2|der Tag „13.12.2026“ für --bis liegt vor dem heutigen (14.12.2026)"
  "--bis=32.01.2027|filled|2026-12-14|2|ungültiges Datum „32.01.2027“ für --bis"
  "--bis=31.01.2027|none|2026-12-14|2|Tabletten.ini nicht gefunden: "
  "--verlauf=x|filled|2026-12-14|2|die Option --verlauf nimmt keinen Wert"
  "--erinnern=30|reminder_due.ini|2026-12-14|1|Tabletten: Vorrat geht zu Ende"
  "--erinnern|none|2026-12-14|2|Tabletten: Vorrat kann nicht geprüft werden"
  "--erinnern|reminder_later.ini|2026-12-01|2|Tabletten: Vorrat kann nicht geprüft werden"
  "|filled|2026-12-14|1|keine grafische Anzeige erreichbar"
)
for i in "${!error_cases[@]}"; do
  IFS='|' read -r arguments kind day expected_status expected_start <<<"${error_cases[$i]}"
  what="${arguments:-(no option)} ($kind, $day)"
  prepare "named_$i" "$kind"
  status=0
  # shellcheck disable=SC2086 # the arguments are split on blanks on purpose
  (cd "$work/named_$i" && DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-bus" faketime "$day 10:00:00" \
    ./tabletten $arguments >"$work/out" 2>"$work/err") || status=$?
  check "$what: exit code" "$expected_status" "$status"
  [[ -s "$work/err" ]] || fail "$what: nothing on stderr"
  [[ "$(head -n 1 "$work/err")" == "tabletten: $expected_start"* ]] ||
    fail "$what: stderr does not start with 'tabletten: $expected_start': $(cat "$work/err")"
  unnamed=$(grep -vn '^tabletten: ' "$work/err" || true)
  check "$what: every line of stderr ($(wc -l <"$work/err")) starts with 'tabletten: '" "" "$unnamed"
done
echo "cli: all passed"
