#!/usr/bin/env bash
# `cmake --install` as an ordinary user does it, from a copy of the sources built as that user:
# into a DESTDIR, the GNU layout that desktops look for, each file passing its validator; with
# --strip, a stripped program; into a prefix with blanks and reserved characters, a menu entry
# that `gio launch` starts.
#   tests/install_test.sh SOURCE_DIR FIXTURES_DIR
set -euo pipefail
test_name=install
source "$(dirname "$(realpath "$0")")/shell_test.sh"
source "$(dirname "$(realpath "$0")")/ordinary_user.sh"
trap 'cleanup; remove_user_work' EXIT
source_dir=$program
user_environment=(HOME="$user_work/home")
as_user mkdir "$user_work/home" "$user_work/src"

# The sources without any build folder, owned by the user who builds them.
tar -C "$source_dir" --exclude='./build*' --exclude=./.git -cf - . | as_user tar -C "$user_work/src" -xf -
as_user cmake -S "$user_work/src" -B "$user_work/build" -G Ninja -DBUILD_TESTING=OFF -DBUILD_BENCHMARKS=OFF >/dev/null
as_user cmake --build "$user_work/build" >/dev/null

# --- into a DESTDIR ---
stage=$user_work/stage
as_user env DESTDIR="$stage" cmake --install "$user_work/build" --prefix /usr/local >/dev/null ||
  fail "the install into a DESTDIR failed"
check "the installed files" "usr/local/bin/tabletten
usr/local/share/applications/org.example.Tabletten.desktop
usr/local/share/doc/tabletten/COPYING
usr/local/share/doc/tabletten/copyright
usr/local/share/icons/hicolor/128x128/apps/org.example.Tabletten.png
usr/local/share/icons/hicolor/48x48/apps/org.example.Tabletten.png
usr/local/share/icons/hicolor/scalable/apps/org.example.Tabletten.svg
usr/local/share/man/man1/tabletten.1
usr/local/share/metainfo/org.example.Tabletten.metainfo.xml
usr/local/share/tabletten/tabletten-erinnerung.desktop" "$(cd "$stage" && find . -type f | sed 's|^\./||' | sort)"
share=$stage/usr/local/share
entry=$share/applications/org.example.Tabletten.desktop
reminder_entry=$share/tabletten/tabletten-erinnerung.desktop
check "the menu entry starts the installed program" 'Exec="/usr/local/bin/tabletten"' "$(grep '^Exec=' "$entry")"
check "the autostart template starts the reminder" 'Exec="/usr/local/bin/tabletten" --erinnern' \
  "$(grep '^Exec=' "$reminder_entry")"
check "the entries name the themed icon" "Icon=org.example.Tabletten
Icon=org.example.Tabletten" "$(grep -h '^Icon=' "$entry" "$reminder_entry")"
check "desktop-file-validate on both entries" "" "$(desktop-file-validate "$entry" "$reminder_entry" 2>&1)"
appstream_report=$(appstreamcli validate --no-net --no-color "$share/metainfo/org.example.Tabletten.metainfo.xml" 2>&1) ||
  fail "appstreamcli validate: $appstream_report"
check "appstreamcli validate --no-net: no warning" "" "$(grep -E '^[EW]:' <<<"$appstream_report" || true)"
manual=$share/man/man1/tabletten.1
check "man -l renders the page without a warning" "" \
  "$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$manual" 2>&1 >/dev/null)"
rendered=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -E UTF-8 -l "$manual" 2>/dev/null)
for topic in --liste --erinnern RÜCKGABEWERT .local/share/tabletten/Tabletten.ini; do
  [[ $rendered == *"$topic"* ]] || fail "the manual does not speak of $topic"
done
echo "install: ok: the manual covers the options, the exit codes and where the file is kept"
[[ $(file -b "$stage/usr/local/bin/tabletten") == *"not stripped"* ]] || fail "a plain install is expected unstripped"
as_user env DESTDIR="$user_work/stripped" cmake --install "$user_work/build" --prefix /usr --strip >/dev/null
[[ $(file -b "$user_work/stripped/usr/bin/tabletten") == *", stripped"* ]] || fail "--strip left the program unstripped"
echo "install: ok: --strip gives a stripped program"

# --- into a prefix whose path needs quoting, started by its menu entry ---
prefix="$user_work/Meine Programme (\$HOME & \"Co\")"
as_user cmake --install "$user_work/build" --prefix "$prefix" >/dev/null
check "desktop-file-validate on the quoted entry" "" \
  "$(desktop-file-validate "$prefix/share/applications/org.example.Tabletten.desktop" 2>&1)"
start_xvfb 1280x1024x24 -dpi 96
as_user gio launch "$prefix/share/applications/org.example.Tabletten.desktop" >"$work/gio.out" 2>&1 ||
  fail "gio launch: $(cat "$work/gio.out")"
window=$(timeout 10 xdotool search --sync --onlyvisible --name 'Wie lange komme ich' | head -n 1) ||
  fail "gio launch started no window"
started=$(xdotool getwindowpid "$window")
pids+=("$started")
check "gio launch started the program of that prefix" "$prefix/bin/tabletten" "$(readlink "/proc/$started/exe")"
echo "install: all checks passed"
