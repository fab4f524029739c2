#!/usr/bin/env bash
# The installed manual page says what the build and the program say: the version record, the
# lamps' limits of the build, the exit codes, the lead time's range and default and the reminder's
# days as `--help` prints them, the exit code of a wrong call as the program ends with it, the
# history's bounds and the lock wait of the build, and the autostart template where the install
# puts it; and the page takes those numbers from the build, whatever they are. Needs no display.
#   tests/manual_test.sh PROGRAM BUILD_DIR LOCK_WAIT_SECONDS VERSION RELEASE_DATE RED_LAMP_MOST_DAYS YELLOW_LAMP_MOST_DAYS
set -euo pipefail
source_dir=$(realpath "$(dirname "$0")/..")
program=$(realpath "$1")
build_dir=$(realpath "$2")
lock_wait_seconds=$3
version=$4
release_date=$5
red_most=$6
yellow_most=$7
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "manual: FAILED: $*" >&2; exit 1; }
check() {
  if [[ "$2" != "$3" ]]; then fail "$1: expected '$2', got '$3'"; fi
  echo "manual: ok: $1"
}

# Installed into a prefix that troff would misread unless the build writes it for troff.
prefix="/opt/Tabletten-Test 1"
DESTDIR="$work/stage" cmake --install "$build_dir" --prefix "$prefix" >/dev/null || fail "the install failed"
page="$work/stage$prefix/share/man/man1/tabletten.1"
[[ -f $page ]] || fail "no manual page installed at $page"
check "man -l renders the page without a warning" "" \
  "$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)"
# One paragraph a line, blanks squeezed, so that a phrase is found however the page is filled.
rendered=$(LC_ALL=C.UTF-8 MANWIDTH=1000 man -E UTF-8 -l "$page" 2>/dev/null | tr -s ' ')
help=$(env -u DISPLAY "$program" --help) || fail "--help failed"
found() { grep -oE -- "$1" <<<"$2" || fail "no '$1' in the ${3}"; }

check "the version and the date of the version record" "tabletten $version $release_date TABLETTEN(1)" \
  "$(tail -n 1 <<<"$rendered")"

check "the lamps' limits of the build" \
  "grün bei mehr als $yellow_most Tagen, gelb bei $((red_most + 1)) bis $yellow_most Tagen, rot bei $red_most Tagen oder weniger" \
  "$(found 'grün bei mehr als [0-9]+ Tagen, gelb bei [0-9]+ bis [0-9]+ Tagen, rot bei [0-9]+ Tagen oder weniger' "$rendered" page)"

# --help: "(0 bis 365, ohne Angabe 7)" of the lead time; the page: "von 0 bis 365; ohne Angabe gilt 7".
days() { found "$1" "$2" "$3" | grep -oE '[0-9]+' | paste -sd ' '; }
help_days=$(days '\([0-9]+ bis [0-9]+, ohne Angabe [0-9]+\)' "$help" "help")
check "the lead time's range and default days as --help prints them" "$help_days" \
  "$(days 'ganze Zahl von [0-9]+ bis [0-9]+; ohne Angabe gilt [0-9]+' "$rendered" page)"

# --help: "reichen (0 bis 365);" of --erinnern=TAGE; the page: "TAGE ist eine ganze Zahl von 0 bis 365."
check "the reminder's days as --help prints them" "$(days 'reichen \([0-9]+ bis [0-9]+\);' "$help" help)" \
  "$(days 'TAGE ist eine ganze Zahl von [0-9]+ bis [0-9]+\.' "$rendered" page)"

# The history's bounds as the program is built with them, the records written as German writes
# a number: 1000 as 1.000.
bounds="$build_dir/src/storage/HistoryBounds.h"
[[ -f $bounds ]] || fail "no history bounds at $bounds"
most_records=$(sed -nE 's/.*kMostHistoryRecords = ([0-9]+);.*/\1/p' "$bounds")
most_mib=$(sed -nE 's/.*kMostHistoryBytes = std::size_t\{([0-9]+)\} << 20;.*/\1/p' "$bounds")
[[ -n $most_records && -n $most_mib ]] || fail "no history bounds in $bounds"
german_records=$(sed -E ':a; s/^([0-9]+)([0-9]{3})/\1.\2/; ta' <<<"$most_records")
check "the history's bounds the program is built with" \
  "höchstens die neuesten $german_records Einträge und höchstens $most_mib MiB" \
  "$(found 'höchstens die neuesten [0-9.]+ Einträge und höchstens [0-9]+ MiB' "$rendered" page)"

estimate_limits="$build_dir/src/supply/EstimateLimits.h"
[[ -f $estimate_limits ]] || fail "no estimate limits at $estimate_limits"
look_back=$(sed -nE 's/.*kEstimateLookBackDays = ([0-9]+);.*/\1/p' "$estimate_limits")
least_span=$(sed -nE 's/.*kLeastEstimateSpanDays = ([0-9]+);.*/\1/p' "$estimate_limits")
[[ -n $look_back && -n $least_span ]] || fail "no estimate limits in $estimate_limits"
check "the days an estimate of a dose taken as needed is made from" \
  "mindestens $least_span Tage auseinander und nicht älter als $look_back Tage" \
  "$(found 'mindestens [0-9]+ Tage auseinander und nicht älter als [0-9]+ Tage' "$rendered" page)"

# The page is filled from the build's numbers: with others it says the others.
cat >"$work/fill.cmake" <<FILL
include("$source_dir/cmake/ManualPage.cmake")
set(TABLETTEN_MOST_LEAD_DAYS 99)
set(TABLETTEN_DEFAULT_LEAD_DAYS 11)
set(TABLETTEN_HISTORY_MOST_RECORDS 1234567)
set(TABLETTEN_HISTORY_MOST_MIB 5)
set(TABLETTEN_ESTIMATE_LOOK_BACK_DAYS 90)
set(TABLETTEN_ESTIMATE_LEAST_SPAN_DAYS 21)
configure_manual_page("$source_dir/data/tabletten.1.in" "$work/other.1" /usr/share)
FILL
cmake -P "$work/fill.cmake" || fail "the page could not be filled with other numbers"
other=$(LC_ALL=C.UTF-8 MANWIDTH=1000 man -E UTF-8 -l "$work/other.1" 2>/dev/null | tr -s ' ')
check "the lead time's range and default of another build" "0 99 11" \
  "$(days 'ganze Zahl von [0-9]+ bis [0-9]+; ohne Angabe gilt [0-9]+' "$other" "page of another build")"
check "the reminder's days of another build" "0 99" \
  "$(days 'TAGE ist eine ganze Zahl von [0-9]+ bis [0-9]+\.' "$other" "page of another build")"
check "the history's bounds of another build" "höchstens die neuesten 1.234.567 Einträge und höchstens 5 MiB" \
  "$(found 'höchstens die neuesten [0-9.]+ Einträge und höchstens [0-9]+ MiB' "$other" "page of another build")"
check "the estimate's days of another build" "mindestens 21 Tage auseinander und nicht älter als 90 Tage" \
  "$(found 'mindestens [0-9]+ Tage auseinander und nicht älter als [0-9]+ Tage' "$other" "page of another build")"

# Each exit code with its meaning up to the first comma or semicolon, in the order listed.
help_codes=$(sed -n '/^Rückgabewert:$/,$p' <<<"$help" | sed -nE 's/^  ([0-9]+)  ([^,;]*).*/\1 \2/p')
page_codes=$(sed -n '/^RÜCKGABEWERT$/,/^[[:upper:]]/p' <<<"$rendered" | sed -nE 's/^ ([0-9]+) ([^,;]*).*/\1 \2/p')
[[ $(wc -l <<<"$help_codes") -ge 2 ]] || fail "--help lists no exit codes: $help_codes"
check "the exit codes and their meanings as --help prints them" "$help_codes" "$page_codes"
wrong_call_code=$(found 'den Rückgabewert [0-9]+' "$rendered" page | grep -oE '[0-9]+')
program_code=0
env -u DISPLAY "$program" --keine-solche-option >/dev/null 2>&1 || program_code=$?
check "the exit code of an unknown option as the program ends" "$program_code" "$wrong_call_code"

check "the lock wait the program is built with" "kLockWait = std::chrono::seconds{$lock_wait_seconds}" \
  "$(grep -oE 'kLockWait = std::chrono::seconds\{[0-9]+\}' "$build_dir/src/storage/LockWait.h")"
check "the lock wait of the build" "höchstens $lock_wait_seconds Sekunden" \
  "$(found 'höchstens [0-9]+ Sekunden' "$rendered" page)"

template="$prefix/share/tabletten/tabletten-erinnerung.desktop"
[[ -f "$work/stage$template" ]] || fail "no autostart template at $template"
check "the autostart template by its installed path, in the files and in the example" "2" \
  "$(grep -cF -- "$template" <<<"$rendered")"
check "the example copies the template into the autostart folder" \
  "mkdir -p ~/.config/autostart && cp $template ~/.config/autostart/" \
  "$(grep -F 'mkdir -p ~/.config/autostart' <<<"$rendered" | sed 's/^ //')"
