#!/usr/bin/env bash
# The desktop game's first frame and exit against their floor, a bare SDL + GL
# window that clears once (bench/bare_window), measured side by side under the
# same Xvfb, alternating, RUNS times each (default 9). Prints min/median/max
# of both and the ratios of the medians. Each start of the game is a first
# one, in an empty data folder.
#
#   bench/first_frame.sh [BUILD_DIR] [RUNS]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build}"
runs="${2:-9}"
game="$build/mossglade"
bare="$build/bench/bare_window"
for p in "$game" "$bare"; do
  [ -x "$p" ] || { echo "first_frame: $p not found; build with -DMOSSGLADE_BENCH=ON first" >&2; exit 1; }
done
data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT
xvfb-run -a -s "-screen 0 1280x720x24" bash -c '
  game="$1"; bare="$2"; data="$3"; runs="$4"
  for i in $(seq "$runs"); do
    "$bare" 2>&1 | sed -n "s/^first frame presented after \([0-9.]*\) ms.*/bare first \1/p; s/^exit: \([0-9.]*\) ms.*/bare exit \1/p"
    fresh="$(mktemp -d -p "$data")"  # every start is a first one: nothing kept yet, not even the day'"'"'s par
    "$game" --size 1280x720 --data-dir "$fresh" --frames 1 --stats 2>&1 |
      sed -n "s/^first frame presented after \([0-9.]*\) ms.*/game first \1/p; s/^exit: \([0-9.]*\) ms.*/game exit \1/p"
  done
' first_frame "$game" "$bare" "$data" "$runs" | python3 -c '
import sys, statistics
v = {}
for line in sys.stdin:
    who, what, ms = line.split()
    v.setdefault((who, what), []).append(float(ms))
for what in ("first", "exit"):
    row = []
    for who in ("bare", "game"):
        xs = sorted(v.get((who, what), []))
        if not xs:
            print("%-5s %s window: not reported (a build without the figure)" % (what, who)); break
        row.append(statistics.median(xs))
        print("%-5s %s window: min %.1f / median %.1f / max %.1f ms (%d runs)" % (what, who, xs[0], row[-1], xs[-1], len(xs)))
    if len(row) == 2: print("%-5s game / bare: %.2f x" % (what, row[1] / row[0]))
'
