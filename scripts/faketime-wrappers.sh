# Sourced by tests/faketime_fixture.sh, the ctest fixture of the tests that fake the date (bash),
# and by tests/faketime_wrappers_test.sh. faketime's wrapper names a semaphore and a shared memory in
# /dev/shm after its own process id and leaves both behind when it is killed, as the tests end the
# programs they wrap; a later wrapper that gets the same id then fails to start. Other runs on the
# machine have wrappers and files of their own, so a run removes only what its own wrappers made.
#   note_faketime_wrappers DIR
#                   puts a faketime first on the PATH that writes down each wrapper's process id in
#                   DIR, an empty directory of the run's own; the wrapper keeps that id by exec. Files
#                   already named after the id are removed first: their maker had the id and ended.
#   remove_faketime_files DIR
#                   removes the files of the wrappers written down in DIR that have ended

note_faketime_wrappers() {
  local real
  real=$(command -v faketime) || { echo "faketime is not installed" >&2; return 1; }
  mkdir "$1/bin"
  # shellcheck disable=SC2016 # the wrapper expands $$ and $@ itself
  printf '#!/bin/sh\nrm -f /dev/shm/sem.faketime_sem_$$ /dev/shm/faketime_shm_$$\necho $$ >>%q\nexec %q "$@"\n' \
    "$1/pids" "$real" >"$1/bin/faketime"
  chmod +x "$1/bin/faketime"
  export PATH="$1/bin:$PATH"
}

remove_faketime_files() {
  local pid
  [[ -f $1/pids ]] || return 0
  while read -r pid; do
    # A process of that id still running is a wrapper of this run that outlived its test, or one
    # that got the id after it: its files are in use.
    [[ -e /proc/$pid ]] && continue
    rm -f "/dev/shm/sem.faketime_sem_$pid" "/dev/shm/faketime_shm_$pid"
  done < <(sort -un "$1/pids")
}
