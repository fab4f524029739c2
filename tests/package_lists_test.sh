#!/usr/bin/env bash
# The two package lists: the run list, which scripts/run.sh installs on a user's machine, holds
# every package the build asks for and no tool of the tests; the test list holds the rest.
#   tests/package_lists_test.sh SOURCE_DIR
set -euo pipefail
source_dir=$(realpath "$1")
fail() { echo "package lists: FAILED: $*" >&2; exit 1; }
ok() { echo "package lists: ok: $*"; }

packages() { grep -v -e '^#' -e '^$' "$source_dir/scripts/packages-$1.txt" | sort; }
run_list=$(packages run)
test_list=$(packages test)
in_run_list() { grep -qx -- "$1" <<<"$run_list"; }

# No test tool on a user's machine: nothing of the test list, and none of the tools that change
# a desktop or only serve the checks, should one of them ever move over.
both=$(comm -12 <(echo "$run_list") <(echo "$test_list"))
[[ -z $both ]] || fail "in both lists: $both"
for tool in openbox dunst clang clang-tidy clang-format xvfb xdotool xauth imagemagick faketime locales-all \
  hyperfine stress-ng libgtest-dev libbenchmark-dev googletest lintian appstream desktop-file-utils python3-pyatspi; do
  ! in_run_list "$tool" || fail "the run list names the test tool $tool"
done
ok "the run list names no test tool"

# Every library the build looks up with pkg-config comes from a package of the run list: the
# package that owns the module's .pc file here.
mapfile -t modules < <(cat "$source_dir"/CMakeLists.txt "$source_dir"/src/CMakeLists.txt "$source_dir"/src/*/CMakeLists.txt |
  grep -o 'pkg_check_modules([^)]*)' | sed -E 's/pkg_check_modules\(\S+ (REQUIRED )?(IMPORTED_TARGET )?//; s/\)$//' |
  tr ' ' '\n' | sort -u)
((${#modules[@]} > 0)) || fail "no pkg-config module found in the build"
for module in "${modules[@]}"; do
  pc_file=$(pkg-config --path "$module") || fail "pkg-config does not know $module"
  owner=$(dpkg -S "$pc_file" | cut -d: -f1)
  in_run_list "$owner" || fail "$module comes from $owner, which the run list does not name"
  ok "$module from $owner"
done
# Packages the build finds with find_package: those it requires must be named here with their
# Debian package; a new one fails until it is, and developer tools (optional) must not be required.
mapfile -t required < <(cat "$source_dir"/CMakeLists.txt "$source_dir"/src/CMakeLists.txt "$source_dir"/src/*/CMakeLists.txt |
  grep -oE 'find_package\([A-Za-z0-9_]+ REQUIRED' | sed -E 's/find_package\(//; s/ REQUIRED//' | sort -u)
declare -A debian_package=([PkgConfig]=pkg-config)
for found in "${required[@]}"; do
  [[ -n ${debian_package[$found]:-} ]] || fail "find_package($found REQUIRED) has no Debian package in this test"
  in_run_list "${debian_package[$found]}" || fail "find_package($found) needs ${debian_package[$found]}"
  ok "find_package($found) from ${debian_package[$found]}"
done
# The tools the set-up script runs.
for tool in cmake ninja-build build-essential libc-l10n libgtk2.0-common; do
  in_run_list "$tool" || fail "the run list does not name $tool"
done
ok "the run list names the build tools and the run-time parts"
