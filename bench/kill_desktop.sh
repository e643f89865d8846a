#!/usr/bin/env bash
# Kill test of the kept run: the desktop game is played by its bot (--bot, a
# fixed step, no window: SDL's offscreen driver) and killed with SIGKILL at a
# random moment; then it is started again on the same data folder, Enter
# presses "Continue", and the game must stand where the kept run says it
# stood when it was last written: room, hit points, coins, the enemies (how
# many, and where: the game itself compares their places and hit points and
# says "goes on" only when they match). A build change would say "starts
# room N again"; no kill may lose the banked coins or the best room.
#   bench/kill_desktop.sh [BUILD] [KILLS] [PARALLEL]
set -uo pipefail
build=${1:-build}
kills=${2:-200}
parallel=${3:-3}
game="$build/mossglade"
[[ -x $game ]] || { echo "no $game" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy

one() {
  local i=$1 dir="$work/$1" seed=$((RANDOM * 32768 + RANDOM))
  mkdir -p "$dir"
  local wait_ms=$((300 + RANDOM % 11700))
  "$game" --data-dir "$dir" --seed "$seed" --step 0.016666 --bot --frames 2000000000 >/dev/null 2>&1 &
  local pid=$!
  sleep "$(printf '%d.%03d' $((wait_ms / 1000)) $((wait_ms % 1000)))"
  kill -KILL "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  cp "$dir/progress.prefs" "$dir/progress.before" 2>/dev/null
  [[ -f $dir/runs/run-1.bin ]] && cp "$dir/runs/run-1.bin" "$dir/kept.bin"
  "$game" --data-dir "$dir" --seed 1 --step 0.016666 --keys RETURN@5-6 --frames 12 --stats \
    >"$dir/out" 2>"$dir/err"
  python3 - "$dir" "$wait_ms" <<'PY'
import json, re, struct, sys, os
d, ms = sys.argv[1], sys.argv[2]
def prefs(p):
    out = {}
    try:
        for line in open(p):
            if '=' in line: k, v = line.strip().split('=', 1); out[k] = int(v)
    except OSError: pass
    return out
before, after = prefs(d + '/progress.before'), prefs(d + '/progress.prefs')
lost = [k for k in ('mossglade_coins_total', 'mossglade_best_room') if after.get(k, 0) < before.get(k, 0)]
state = None
for line in open(d + '/out').read().splitlines() + open(d + '/err').read().splitlines():
    if line.startswith('game: '): state = json.loads(line[6:])
err = open(d + '/err').read()
if not os.path.exists(d + '/kept.bin'):
    # Killed before a room started: the title offers nothing, so Enter is PLAY.
    ok = state is not None and state['state'] in ('Menu', 'Playing') and state['room'] <= 1 and not lost
    print(f"{'ok' if ok else 'FAIL'} {ms} ms: nothing kept, Enter started a new run {'LOST ' + ','.join(lost) if lost else ''}")
    sys.exit(0)
b = open(d + '/kept.bin', 'rb').read()
at = 14 + 4 + 4  # magic, version, body length
def blob():
    global at
    n = struct.unpack_from('<I', b, at)[0]; at += 4; at += n
blob()  # build
room = struct.unpack_from('<i', b, at)[0]; at += 4
blob(); blob()  # snapshot, record
hp, coins, enemies, world = struct.unpack_from('<fiiI', b, at)
goes_on = 'goes on in room' in err
ok = (state is not None and goes_on and state['room'] == room and state['runCoins'] == coins and
      f"{state['heroHp']:.2f}" == f"{hp:.2f}" and len(state['enemies']) == enemies and (state['paused'] or state['state'] == 'Draft') and
      not lost and after.get('mossglade_best_room', 0) >= room)
m = re.search(r'\((\d+) steps played again in (\d+) ms\)', err)
print(f"{'ok' if ok else 'FAIL'} {ms} ms: room {room} hp {hp:.2f} coins {coins} enemies {enemies}"
      f" -> room {state and state['room']} hp {state and state['heroHp']} coins {state and state['runCoins']}"
      f" enemies {state and len(state['enemies'])}{' replayed ' + m.group(1) + ' steps in ' + m.group(2) + ' ms' if m else ''}"
      f"{'' if goes_on else ' (' + err.strip().splitlines()[-1] + ')' if err.strip() else ''}{' LOST ' + ','.join(lost) if lost else ''}")
PY
  rm -rf "$dir"
}
export -f one
export game work
seq 1 "$kills" | xargs -P "$parallel" -I{} bash -c 'one {}' >"$work/results"
cat "$work/results"
echo "kills: $(wc -l <"$work/results"), kept and continued: $(grep -c '^ok .*room' "$work/results"), nothing kept: $(grep -c 'nothing kept' "$work/results"), failed: $(grep -c '^FAIL' "$work/results")"
! grep -q '^FAIL' "$work/results"
