#!/usr/bin/env bash
# Measures how much processor the desktop game burns while it sits on a still
# screen: starts it under Xvfb, takes it to SCREEN (--hold: title, settings,
# pause, quit, draft, end, end-petals, end-sprout; "all" measures each in
# turn), lets it settle (SETTLE seconds, 4 by default: the camera eases in for
# about three), then reads its user and system time from /proc over a window
# and prints the share of one core.
#
#   bench/idle_cpu.sh [BUILD_DIR] [SECONDS] [SCREEN]     (defaults: build, 10, title)
#
# Needs xvfb-run (Debian: xvfb). The game runs with a throwaway data folder so
# nothing of the player's progress is touched.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build}"
seconds="${2:-10}"
screen="${3:-title}"
if [ "$screen" = all ]; then
  for s in title settings pause quit draft end end-petals end-sprout; do "$0" "$build" "$seconds" "$s"; done
  exit 0
fi
game="$build/mossglade"
if [ ! -x "$game" ]; then
  echo "idle_cpu: $game not found; build the desktop game first" >&2
  exit 1
fi
data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT

# The inner script runs inside the Xvfb session: it starts the game, waits for
# it to settle on the title, and samples /proc/PID/stat around the window.
xvfb-run -a -s "-screen 0 1280x720x24" bash -c '
  game="$1"; data="$2"; seconds="$3"; settle="$4"; screen="$5"
  "$game" --size 1280x720 --data-dir "$data" --hold "$screen" >/dev/null 2>&1 &
  pid=$!
  sleep "$settle"
  if ! kill -0 "$pid" 2>/dev/null; then echo "idle_cpu: the game exited early" >&2; exit 1; fi
  ticks() { awk "{print \$14 + \$15}" "/proc/$pid/stat"; }
  hz=$(getconf CLK_TCK)
  t0=$(ticks); s0=$(date +%s.%N)
  sleep "$seconds"
  t1=$(ticks); s1=$(date +%s.%N)
  kill "$pid"; wait "$pid" 2>/dev/null || true
  awk -v a="$t0" -v b="$t1" -v hz="$hz" -v s0="$s0" -v s1="$s1" -v screen="$screen" "BEGIN {
    used = (b - a) / hz; wall = s1 - s0;
    printf \"idle %s: %.2f s of processor in %.2f s = %.1f %% of one core\n\", screen, used, wall, 100 * used / wall }"
' idle_cpu "$game" "$data" "$seconds" "${SETTLE:-4}" "$screen"
