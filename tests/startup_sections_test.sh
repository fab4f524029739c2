#!/usr/bin/env bash
# The linker's list of start-up sections, cmake/startup-sections.txt, against a run of the built
# program: every function the window's start runs is named in it, so none of them lies outside
# the pages the start reads. A function the start gains, or a renamed one, fails this until
# scripts/startup-sections.sh has made the list again.
#   tests/startup_sections_test.sh BUILT_PROGRAM SOURCE_DIR
set -euo pipefail
test_name="start-up sections"
program=$(realpath "$1")
source_dir=$(realpath "$2")
source "$source_dir/tests/checks.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$source_dir/scripts/startup-sections.sh" "$program" "$work/ran.txt" >/dev/null
listed="$source_dir/cmake/startup-sections.txt"
missing=$(LC_ALL=C comm -23 "$work/ran.txt" <(LC_ALL=C sort -u "$listed"))
ran=$(grep -c . "$work/ran.txt")
((ran >= 100)) || fail "only $ran functions of the program ran at start"
[[ -z $missing ]] || fail "the start runs functions $listed does not name (run scripts/startup-sections.sh):
$missing"
echo "$test_name: ok: all $ran functions the start runs are listed"
