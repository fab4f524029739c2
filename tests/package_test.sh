#!/usr/bin/env bash
# The Debian package as a user's machine gets it: what it holds, what it depends on, what
# lintian says, that the same sources pack the same bytes, and the packed program run as an
# ordinary user from an extracted copy: its supply file lands in the user's data folder, never
# beside the program under /usr.
#   tests/package_test.sh PACKAGE.deb FIXTURES_DIR
set -euo pipefail
test_name=package
if [[ ! -f $1 ]]; then
  echo "package: no Debian package at $1: scripts/package.sh makes it (ctest runs it as release_package)" >&2
  exit 1
fi
source "$(dirname "$(realpath "$0")")/shell_test.sh"
source "$(dirname "$(realpath "$0")")/ordinary_user.sh"
trap 'cleanup; remove_user_work' EXIT
package=$program
build_dir=$(dirname "$package")
source_dir=$(dirname "$(dirname "$fixtures")")

# --- what the package holds ---
expected_files='usr/bin/tabletten
usr/share/applications/org.example.Tabletten.desktop
usr/share/doc/tabletten/changelog.gz
usr/share/doc/tabletten/copyright
usr/share/icons/hicolor/128x128/apps/org.example.Tabletten.png
usr/share/icons/hicolor/48x48/apps/org.example.Tabletten.png
usr/share/icons/hicolor/scalable/apps/org.example.Tabletten.svg
usr/share/man/man1/tabletten.1.gz
usr/share/metainfo/org.example.Tabletten.metainfo.xml
usr/share/tabletten/tabletten-erinnerung.desktop'
check "the package's files" "$expected_files" \
  "$(dpkg-deb -c "$package" | awk '$1 !~ /^d/ {print $6}' | sed 's|^\./||' | sort)"
check "every file owned by root" "root/root" "$(dpkg-deb -c "$package" | awk '{print $2}' | sort -u)"

# --- its control fields ---
field() { dpkg-deb -f "$package" "$1"; }
check "package name" "tabletten" "$(field Package)"
project_version=$(sed -nE 's/^project\(Tabletten VERSION ([0-9.]+).*/\1/p' "$source_dir/CMakeLists.txt")
check "version from the project's version record" "$project_version" "$(field Version)"
check "section" "utils" "$(field Section)"
check "maintainer names the project" "Tabletten-Projekt <tabletten@example.org>" "$(field Maintainer)"
depends=$(field Depends)
for needed in libgtk2.0-0 libglib2.0-0 libical3 libc6 libc-l10n libgtk2.0-common fonts-liberation; do
  [[ ", $depends," == *", $needed "* || ", $depends," == *", $needed,"* ]] || fail "Depends lacks $needed: $depends"
done
echo "package: ok: Depends names the GTK 2, GLib and libical libraries and the run-time parts"
check "Recommends: the screen-reader bridge" "libatk-adaptor, libgail-common" "$(field Recommends)"

# --- lintian ---
lintian_report=$(lintian "$package" 2>/dev/null || true)
[[ -z $lintian_report ]] || echo "$lintian_report" | sed 's/^/package: lintian: /'
check "lintian errors" "0" "$(grep -c '^E: ' <<<"$lintian_report" || true)"
check "lintian warnings" "0" "$(grep -c '^W: ' <<<"$lintian_report" || true)"

# --- the same sources and time pack the same bytes ---
for again in first second; do
  (cd "$build_dir" && SOURCE_DATE_EPOCH=1760529600 cpack -G DEB -B "$work/$again" >/dev/null)
done
check "packed twice at one SOURCE_DATE_EPOCH: the same bytes" \
  "$(sha256sum <"$work"/first/tabletten_*.deb)" "$(sha256sum <"$work"/second/tabletten_*.deb)"
check "every file stamped with SOURCE_DATE_EPOCH" "2025-10-15 12:00" \
  "$(TZ=UTC dpkg-deb -c "$work"/first/tabletten_*.deb | awk '{print $4, $5}' | sort -u)"

# --- the packed program, extracted and run as an ordinary user ---
dpkg-deb -x "$package" "$user_work/root"
installed=$user_work/root/usr/bin/tabletten
[[ $(file -b "$installed") == *", stripped"* ]] || fail "the packed program is not stripped: $(file -b "$installed")"
echo "package: ok: the packed program is stripped"
user_environment=(HOME="$user_work/home")
as_user mkdir "$user_work/home"
supply_file=$user_work/home/.local/share/tabletten/Tabletten.ini
check "--help names the file in the user's data folder" "yes" \
  "$(as_user "$installed" --help | grep -qxF "  $supply_file" && echo yes || echo no)"

start_xvfb 1280x1024x24 -dpi 96
# The window lies at 350, 250 and no window manager moves it: screen = layout + (350, 250).
click() { xdotool mousemove --sync $((350 + $1)) $((250 + $2)) click 1; }
user_command "$installed"
"${user_cmd[@]}" &
app=$!
pids+=("$app")
box=$(timeout 10 xdotool search --sync --onlyvisible --name '^Fehler$' | head -n 1) || fail "no Fehler box for the missing file"
xdotool windowfocus --sync "$box" key Return
timeout 10 xdotool search --sync --onlyvisible --name 'Wie lange komme ich' >/dev/null || fail "no window"
click 148 93          # name field of row 1, writable: the window is in edit mode without a file
xdotool type --delay 20 'Aspirin'
xdotool key Tab Down Down Down Tab   # its dose list, from "wählen" where nothing is chosen yet: "1 tgl.", then its stock field
xdotool type --delay 20 '30'
click 81 481          # "Speichern"
for _ in $(seq 200); do [[ -s $supply_file ]] && break; sleep 0.05; done
check "saved into the user's data folder" "Medikament1=Aspirin
Einnahme1=1 tgl.
Vorrat1=30
Vorlauf1=7" "$(grep -v '^LetztesDatum=' "$supply_file" 2>/dev/null || echo '<no file>')"
# The program ends before its display does, so it does not report a lost display.
kill "$app"
wait "$app" || true
check "the data folder is the user's alone" "700 nobody" "$(stat -c '%a %U' "$(dirname "$supply_file")")"
check "nothing written under the extracted /usr" "" "$(find "$user_work/root" -name 'Tabletten.ini*')"
check "--liste reads it" "yes" "$(as_user "$installed" --liste | grep -q '^Aspirin ' && echo yes || echo no)"
echo "package: all checks passed"
