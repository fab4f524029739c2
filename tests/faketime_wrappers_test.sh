#!/usr/bin/env bash
# The faketime wrappers of a test run (scripts/faketime-wrappers.sh): the run removes the files its
# own killed wrappers left in /dev/shm, and neither those of a wrapper still running nor those of
# another run's; a wrapper of the run starts where an ended process of the same id left files.
#   tests/faketime_wrappers_test.sh SOURCE_DIR
set -euo pipefail
test_name=faketime
source "$(dirname "$(realpath "$0")")/checks.sh"
source "$1/scripts/faketime-wrappers.sh"
real_faketime=$(command -v faketime)
work=$(mktemp -d)
running=() # process groups of this test that have not ended
made=()    # process ids that named files of this test
# Every process group and file this test made goes with it.
cleanup() {
  local pid
  for pid in "${running[@]}"; do end "$pid"; done
  for pid in "${made[@]}"; do rm -f "/dev/shm/sem.faketime_sem_$pid" "/dev/shm/faketime_shm_$pid"; done
  rm -rf "$work"
}
trap cleanup EXIT
files_of() { # pid: which of the wrapper's two files exist
  local found=()
  [[ -e /dev/shm/sem.faketime_sem_$1 ]] && found+=(semaphore)
  [[ -e /dev/shm/faketime_shm_$1 ]] && found+=(memory)
  echo "${found[*]:-none}"
}
wrap() { # faketime: starts that faketime on a long sleep in a process group of its own; sets `pid`
  setsid "$1" '2026-12-14 10:00:00' sleep 600 &
  pid=$!
  running+=("$pid")
  made+=("$pid")
  local _
  for _ in $(seq 200); do [[ $(files_of "$pid") == "semaphore memory" ]] && return; sleep 0.05; done
  fail "the wrapper $pid made no files"
}
end() { # pid: ends the wrapper and its program as the tests do, with SIGTERM
  kill -- "-$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
  local pid left=()
  for pid in "${running[@]}"; do [[ $pid == "$1" ]] || left+=("$pid"); done
  running=("${left[@]}")
}

note_faketime_wrappers "$work"
check "the run's faketime comes first on the PATH" "$work/bin/faketime" "$(command -v faketime)"

wrap faketime
own=$pid
end "$own"
check "a killed wrapper leaves its files behind" "semaphore memory" "$(files_of "$own")"
wrap "$real_faketime"
other=$pid
end "$other"
wrap faketime
alive=$pid

remove_faketime_files "$work"
check "the run's killed wrapper: files removed" "none" "$(files_of "$own")"
check "another run's killed wrapper: files kept" "semaphore memory" "$(files_of "$other")"
check "the run's wrapper still running: files kept" "semaphore memory" "$(files_of "$alive")"
end "$alive"
remove_faketime_files "$work"
check "the run's wrapper once ended: files removed" "none" "$(files_of "$alive")"

# A shell that makes the files an ended wrapper of its id would have left, then becomes the wrapper.
# shellcheck disable=SC2016 # the inner shell expands $$
said=$(bash -c 'echo $$ >"$1"; touch /dev/shm/sem.faketime_sem_$$ /dev/shm/faketime_shm_$$
  exec faketime "2026-12-14 10:00:00" date +%F' stale "$work/stale_pid" 2>&1) || true
made+=("$(cat "$work/stale_pid")")
check "a wrapper starts over the files of an ended process of its id" "2026-12-14" "$said"
echo "faketime: all checks passed"
