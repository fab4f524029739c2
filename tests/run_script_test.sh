#!/usr/bin/env bash
# scripts/run.sh as a user meets it, with a private HOME: without a display it says so at once
# and builds nothing; otherwise it installs into ~/.local, where the desktop menu finds the
# program, moves the stocks an earlier version kept beside the program into the user's data
# folder once, and opens the window; a second start runs no package check and no configure step.
# Every call of the package tools and of cmake goes through a logging wrapper first.
# run.sh runs from a copy of the sources, so the stocks it moves lie beside the copy; the
# developer's tree is left as the test found it, and the test fails when it is not.
#   tests/run_script_test.sh SOURCE_DIR FIXTURES_DIR
set -euo pipefail
test_name=run.sh
source "$(dirname "$(realpath "$0")")/shell_test.sh"
developer_tree=$program
source_dir=$work/source
mkdir "$source_dir"
tar -C "$developer_tree" --exclude='./build*' --exclude=./.git -cf - . | tar -C "$source_dir" -xf -

# The copy builds in the developer's release build when there is one, as scripts/package.sh left
# it, since building anew takes minutes; the two files run.sh and `cmake --install` write into it
# are put back as they were. Without one, run.sh configures and builds one in the copy.
release_build=$developer_tree/build-release
release_files=(.packages-run.sha256 install_manifest.txt)
mkdir "$work/release_files"
release_linked=false
if [[ -f $release_build/build.ninja ]]; then
  release_linked=true
  ln -s "$release_build" "$source_dir/build-release"
  for file in "${release_files[@]}"; do
    if [[ -e $release_build/$file ]]; then cp -p "$release_build/$file" "$work/release_files/"; fi
  done
fi
put_back_release_files() {
  $release_linked || return 0
  local file
  for file in "${release_files[@]}"; do
    if [[ -e $work/release_files/$file ]]; then
      cp -p "$work/release_files/$file" "$release_build/$file"
    else
      rm -f "$release_build/$file"
    fi
  done
}
tree_state() { # what of the developer's tree the test leaves as it found it
  if git -C "$developer_tree" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    echo "git status:"
    git -C "$developer_tree" --no-optional-locks status --porcelain
  fi
  local file
  for file in build/src/Tabletten.ini "${release_files[@]/#/build-release/}"; do
    if [[ -e $developer_tree/$file ]]; then
      echo "$file: $(sha256sum <"$developer_tree/$file" | cut -d' ' -f1) $(stat -c %Y "$developer_tree/$file")"
    else
      echo "$file: none"
    fi
  done
}
tree_before=$(tree_state)
leave_tree() {
  put_back_release_files
  local after
  after=$(tree_state)
  cleanup
  if [[ $after != "$tree_before" ]]; then
    echo "$test_name: FAILED: the developer's tree changed:" >&2
    diff <(echo "$tree_before") <(echo "$after") >&2 || true
    exit 1
  fi
  echo "$test_name: ok: the developer's tree is as the test found it"
}
trap leave_tree EXIT
# The user's data folder is then ~/.local/share, as on most desktops.
unset XDG_DATA_HOME

mkdir "$work/wrappers"
for tool in dpkg-query apt-get sudo cmake; do
  printf '#!/bin/sh\necho "%s $*" >>"%s"\nexec /usr/bin/%s "$@"\n' "$tool" "$work/calls" "$tool" >"$work/wrappers/$tool"
  chmod +x "$work/wrappers/$tool"
done
calls() { grep -E "$1" "$work/calls" 2>/dev/null | cut -d' ' -f1 | sort -u | paste -sd' ' || true; }

# --- without a display ---
status=0
env -u DISPLAY HOME="$work/nohome" PATH="$work/wrappers:$PATH" bash "$source_dir/scripts/run.sh" >"$work/out" 2>&1 ||
  status=$?
check "without a display: exit code 1" "1" "$status"
check "without a display: says so in German" \
  "Kein Bildschirm: DISPLAY ist nicht gesetzt. Bitte in einer grafischen Sitzung (X11) starten." "$(cat "$work/out")"
check "without a display: no package check, no build" "" "$(calls .)"

start_xvfb 1280x1024x24 -dpi 96
start() { # home: runs run.sh with that HOME until its window shows, then ends the program
  : >"$work/calls"
  HOME=$1 PATH="$work/wrappers:$PATH" bash "$source_dir/scripts/run.sh" >"$work/out" 2>&1 &
  local app=$!
  pids+=("$app")
  local window
  window=$(timeout 180 xdotool search --sync --onlyvisible --name 'Wie lange komme ich' | head -n 1) ||
    fail "no window; run.sh said: $(cat "$work/out")"
  check "the window is the installed program's" "$1/.local/bin/tabletten" \
    "$(readlink "/proc/$(xdotool getwindowpid "$window")/exe")"
  kill "$app"
  wait "$app" || true
}
moved_message() { echo "Die Vorräte aus $1 stehen jetzt in $2/.local/share/tabletten/Tabletten.ini."; }

# --- the stocks from beside an earlier build move over once ---
earlier=$source_dir/build/src/Tabletten.ini
mkdir -p "$(dirname "$earlier")"
cp "$fixtures/filled.ini" "$earlier"
home=$work/home
start "$home"
supply_file=$home/.local/share/tabletten/Tabletten.ini
check "first start: says where the stocks went" "$(moved_message "build/src/Tabletten.ini" "$home")" \
  "$(grep '^Die Vorräte' "$work/out")"
check "first start: the stocks moved into the user's data folder" "$(cat "$fixtures/filled.ini")" "$(cat "$supply_file")"
check "the data folder is the user's alone" "700" "$(stat -c %a "$(dirname "$supply_file")")"
check "the installed program reads them" "yes" \
  "$(env -u XDG_DATA_HOME HOME="$home" "$home/.local/bin/tabletten" --liste | grep -q '^Schmerzmittel ' && echo yes || echo no)"
check "the desktop menu of that user finds the program" "$home/.local/share/applications/org.example.Tabletten.desktop" \
  "$(env -u XDG_DATA_HOME -u XDG_DATA_DIRS HOME="$home" /usr/bin/python3 -c '
import gi
gi.require_version("Gio", "2.0")
from gi.repository import Gio
print(Gio.DesktopAppInfo.new("org.example.Tabletten.desktop").get_filename())')"

# --- a second start: nothing moves again, no package check, no configure step ---
echo "LetztesDatum=01.12.2026" >"$supply_file"
start "$home"
check "second start: no package check and no configure step" "" "$(calls '^(dpkg-query|apt-get|sudo) |^cmake -S')"
check "second start: nothing moved" "" "$(grep '^Die Vorräte' "$work/out" || true)"
check "second start: the user's file kept" "LetztesDatum=01.12.2026" "$(cat "$supply_file")"

# --- from an earlier install into ~/.local/opt/tabletten ---
rm "$earlier"
home=$work/home2
mkdir -p "$home/.local/opt/tabletten"
cp "$fixtures/filled.ini" "$home/.local/opt/tabletten/Tabletten.ini"
start "$home"
check "from an earlier install: says where the stocks went" \
  "$(moved_message "$home/.local/opt/tabletten/Tabletten.ini" "$home")" "$(grep '^Die Vorräte' "$work/out")"
check "from an earlier install: the stocks moved" "$(cat "$fixtures/filled.ini")" \
  "$(cat "$home/.local/share/tabletten/Tabletten.ini")"
echo "run.sh: all checks passed"
