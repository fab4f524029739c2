# Sourced by the shell tests that run a program as an ordinary user would (bash).
#   as_user COMMAND...  runs COMMAND as the ordinary user (nobody) when the test runs as root, else
#                       as the test's own user; with a clean environment: PATH, a German locale,
#                       DISPLAY when set, and the HOME and XDG_* variables of `user_environment`
#   user_command COMMAND...
#                       sets `user_cmd` to that command line, for one started in the background:
#                       "${user_cmd[@]}" & gives the started program's own process id in $!
#   user_environment    NAME=VALUE words added to that environment
#   user_work           a temporary directory the ordinary user owns; removed by remove_user_work

user_environment=()
user_work=$(mktemp -d)
chmod 0755 "$user_work"
if [[ $(id -u) -eq 0 ]]; then chown 65534:65534 "$user_work"; fi

user_command() {
  local environment=(PATH=/usr/local/bin:/usr/bin:/bin LANG=de_DE.UTF-8 "${user_environment[@]}")
  [[ -z ${DISPLAY:-} ]] || environment+=("DISPLAY=$DISPLAY")
  user_cmd=(env -i "${environment[@]}" "$@")
  if [[ $(id -u) -eq 0 ]]; then user_cmd=(setpriv --reuid=65534 --regid=65534 --clear-groups "${user_cmd[@]}"); fi
}
as_user() {
  user_command "$@"
  "${user_cmd[@]}"
}

remove_user_work() { rm -rf "$user_work"; }
