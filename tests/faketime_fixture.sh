#!/usr/bin/env bash
# The faketime wrappers of a ctest run, as a CTest fixture (scripts/faketime-wrappers.sh): `setup`
# makes DIRECTORY/bin/faketime, which the tests that fake the date find first on their PATH;
# `cleanup` removes the files in /dev/shm that the run's killed wrappers left. A setup first cleans
# up after an earlier run of the same build that ended before its cleanup.
#   tests/faketime_fixture.sh setup|cleanup SOURCE_DIR DIRECTORY
set -euo pipefail
source "$2/scripts/faketime-wrappers.sh"
directory=$3
case $1 in
  setup)
    [[ -d $directory ]] && remove_faketime_files "$directory"
    rm -rf "$directory"
    mkdir -p "$directory"
    note_faketime_wrappers "$directory"
    ;;
  cleanup) remove_faketime_files "$directory" ;;
  *)
    echo "usage: $0 setup|cleanup SOURCE_DIR DIRECTORY" >&2
    exit 2
    ;;
esac
