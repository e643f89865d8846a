#!/usr/bin/env bash
# Runs one command against a virtual X server of its own, then stops the server.
# Xvfb picks a free display number itself (-displayfd), so runs started side by
# side (ctest -j) never race for the same number the way `xvfb-run -a` can.
#
# usage: tests/e2e/xvfb_run.sh [-s "SERVER ARGS"] COMMAND [ARG...]
# The command's exit status is this script's; 3 when the server did not start.
set -uo pipefail

server_args="-screen 0 1280x720x24"
if [[ "${1:-}" == "-s" ]]; then
  server_args=${2:?usage: xvfb_run.sh [-s "SERVER ARGS"] COMMAND...}
  shift 2
fi
[[ $# -gt 0 ]] || { echo "usage: xvfb_run.sh [-s \"SERVER ARGS\"] COMMAND..." >&2; exit 2; }

dir=$(mktemp -d)
# shellcheck disable=SC2086  # the server's arguments are words
Xvfb -displayfd 3 $server_args -nolisten tcp 3>"$dir/display" 2>"$dir/xvfb.log" &
server=$!
stop() {
  kill "$server" 2>/dev/null
  wait "$server" 2>/dev/null
  rm -rf "$dir"
}
trap stop EXIT

# Xvfb writes the display number and a newline once it accepts clients.
for _ in $(seq 200); do
  [[ $(wc -l <"$dir/display") -ge 1 ]] && break
  kill -0 "$server" 2>/dev/null || break
  sleep 0.05
done
display=$(head -n1 "$dir/display")
if [[ -z $display ]]; then
  echo "xvfb_run.sh: Xvfb did not start:" >&2
  cat "$dir/xvfb.log" >&2
  exit 3
fi

DISPLAY=":$display" "$@"
