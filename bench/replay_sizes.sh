#!/usr/bin/env bash
# What a kept run costs: for the bot's run of each seed (room 1 losses to
# wins), the .mossglade-run file's size, its link's length and how long the
# native check takes.
#   bench/replay_sizes.sh [BUILD] [SEEDS]     (default: build, 1..20)
set -euo pipefail
build="${1:-build}"
seeds="${2:-$(seq 1 20)}"
sim="$build/tools/simulate"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
printf "%-5s %-5s %-5s %-6s %-7s %-8s %-9s %-9s\n" seed end room time file packed link check_ms
for s in $seeds; do
  out=$("$sim" --seed "$s" --runs 1 --save-run "$dir/$s.run" --link --quiet 2>/dev/null)
  end=$(sed -n 's/^saved the last run (\([a-z]*\), room \([0-9]*\), [0-9]* coins, \([0-9:]*\)).*/\1 \2 \3/p' <<<"$out")
  sizes=$(sed -n 's/^record \([0-9]*\) bytes, packed \([0-9]*\) bytes, fragment \([0-9]*\) characters/\1 \2 \3/p' <<<"$out")
  ms=$("$sim" --verify "$dir/$s.run" | sed -n 's/^checked in \([0-9.]*\) ms.*/\1/p')
  read -r e r t <<<"$end"
  read -r f p l <<<"$sizes"
  printf "%-5s %-5s %-5s %-6s %-7s %-8s %-9s %-9s\n" "$s" "$e" "$r" "$t" "$f" "$p" "$l" "$ms"
done
