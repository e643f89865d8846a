#!/usr/bin/env bash
# Pausing, the settings and the screens by key, in the real desktop game under
# a virtual X server, through real SDL key and mouse events (fixed 1/60 s
# steps, seed 7, so every run is the same run):
# - Escape in room 1 shows "Paused", "Resume", "Settings" and "Quit run", and
#   the hero, the enemies and the seeds stand still for 120 frames; Escape
#   again plays on.
# - Enter on the title starts a run; once the draft opens, an arrow key and
#   Enter pick a card, and room 2 starts.
# - "Quit run", then "Quit", banks the run's coins once and shows the title.
# - "Sound: On" pressed in the settings writes its key; the next launch on the
#   same data starts silent (the sound output's gain is 0) and shows
#   "Sound: Off".
#
# usage: desktop_pause_smoke.sh PATH/TO/mossglade OUTPUT_FOLDER
set -euo pipefail

game=${1:?usage: desktop_pause_smoke.sh PATH/TO/mossglade OUTPUT_FOLDER}
out=${2:?usage: desktop_pause_smoke.sh PATH/TO/mossglade OUTPUT_FOLDER}
rm -rf "$out"
mkdir -p "$out"

run() {  # name, then the game's flags
  local name=$1
  shift
  set +e
  SDL_AUDIODRIVER=dummy XDG_DATA_HOME="$out/xdg" "$(dirname "$0")/xvfb_run.sh" -s "-screen 0 1280x720x24" \
    "$game" --size 1280x720 --step 0.0166667 --seed 7 "$@" >"$out/$name.log" 2>&1
  local rc=$?
  set -e
  if [ "$rc" -ne 0 ]; then
    cat "$out/$name.log"
    echo "FAIL: $name: exit status $rc"
    exit 1
  fi
}

# Escape at frame 200 (room 1 under way), dumps 5 and 125 frames later, Escape
# again at 340 and a dump 30 frames after that.
run pause-a --data-dir "$out/pause-a" --click-text "PLAY@40" --keys "Escape@200-201" \
  --dump-scene "$out/paused-205.txt@205" --frames 206
run pause-b --data-dir "$out/pause-b" --click-text "PLAY@40" --keys "Escape@200-201" \
  --dump-scene "$out/paused-325.txt@325" --frames 326
run pause-c --data-dir "$out/pause-c" --click-text "PLAY@40" --keys "Escape@200-201,Escape@340-341" \
  --dump-scene "$out/resumed-370.txt@370" --frames 371

# Enter on the title; arrow keys and Enter every second from then on: in play
# they do nothing (the arrows nudge the hero for a frame), on the draft the
# first Right moves the focus to the middle card and Enter picks it. The run
# stops well before the hero could fall: on the end panel and the title the
# same keys would go to other buttons.
keys="Return@40-41"
for f in $(seq 400 60 940); do keys="$keys,Right@$f-$((f + 1)),Return@$((f + 20))-$((f + 21))"; done
run keys --data-dir "$out/keys" --keys "$keys" --dump-scene "$out/keys.txt" --frames 1000 --stats

# Quit a run: Escape, then "Quit run" and "Quit" clicked by their labels.
run quit --data-dir "$out/quit" --click-text "PLAY@40" --keys "Escape@300-301" \
  --click-text "Quit run@320" --click-text "Quit@340" --dump-scene "$out/quit.txt@380" --frames 381 --stats

# The sound setting across a restart.
run sound-off --data-dir "$out/sound" --click-text "Settings@30" --click-text "Sound: On@50" \
  --click-text "Back@70" --frames 90 --stats
run sound-again --data-dir "$out/sound" --click-text "Settings@30" --dump-scene "$out/sound-again.txt@50" \
  --frames 51 --stats

python3 - "$out" <<'PY'
import json, re, sys
out = sys.argv[1]
failures = []

def read(name):
    return open(out + "/" + name).read()
def texts(dump):
    # Only labels that show: an inactive object's line says so.
    return set(m.group(1) for l in dump.splitlines() if "(inactive)" not in l
               for m in re.finditer(r'\[Text "((?:[^"\\]|\\.)*)"\]', l))
def movers(dump):
    # Hero, enemies and seeds: every active object with a world sprite (not
    # the arena's floor, border and flowers), with its position.
    found = []
    for l in dump.splitlines():
        if "(inactive)" in l or "SpriteRenderer order" not in l: continue
        order = int(re.search(r"SpriteRenderer order (-?\d+)", l).group(1))
        if order < 0: continue
        m = re.search(r"at \(([-0-9.e]+), ([-0-9.e]+)\)", l)
        found.append((l.strip().split(" at ")[0], float(m.group(1)), float(m.group(2))))
    return found
def game_state(log):
    line = next((l for l in read(log).splitlines() if l.startswith("game: ")), None)
    return json.loads(line[len("game: "):]) if line else {}

a, b, c = read("paused-205.txt"), read("paused-325.txt"), read("resumed-370.txt")
for label in ["Paused", "Resume", "Settings", "Quit run"]:
    if label not in texts(a): failures.append('Escape did not show "%s"' % label)
if "Tap Resume to play on" in texts(a): failures.append("the player's own pause shows the away hint")
ma, mb, mc = movers(a), movers(b), movers(c)
print("paused: %d movers at frame 205, %d at 325" % (len(ma), len(mb)))
if len(ma) < 3: failures.append("room 1 had no enemies or seeds to hold still (%d movers)" % len(ma))
if ma != mb: failures.append("something moved during the pause:\n%s\n%s" % (ma, mb))
if "Paused" in texts(c): failures.append("Escape again did not take the panel away")
if mc == mb: failures.append("nothing moved after Escape again")

k = game_state("keys.log")
print("keys run: state %s, room %s" % (k.get("state"), k.get("room")))
if k.get("room", 0) < 2: failures.append("Enter and the arrow keys did not start a run and pick a card (room %s)" % k.get("room"))

q = game_state("quit.log")
quit_dump = read("quit.txt")
coins_line = [t for t in texts(quit_dump) if t.startswith("Best room: ")]
print("quit: state %s, %s" % (q.get("state"), coins_line))
if q.get("state") != "Menu": failures.append("Quit run / Quit did not go back to the title (%s)" % q.get("state"))
if q.get("coinsTotal", 0) <= 0: failures.append("quitting banked no coins")
if coins_line != ["Best room: 1    Lifetime coins: %d" % q.get("coinsTotal", -1)]:
    failures.append("the title does not show the banked coins: %s" % coins_line)
prefs = read("quit/progress.prefs")
if "mossglade_coins_total=%d\n" % q.get("coinsTotal", -1) not in prefs:
    failures.append("the banked coins are not in the saved progress:\n" + prefs)

sound = read("sound/progress.prefs")
if "mossglade_sound=0\n" not in sound: failures.append("Sound: Off was not written:\n" + sound)
first, again = game_state("sound-off.log"), game_state("sound-again.log")
print("sound: gain %s after switching off, %s at the next launch" % (first.get("masterGain"), again.get("masterGain")))
if first.get("masterGain") != 0: failures.append("switching the sound off left the gain at %s" % first.get("masterGain"))
if again.get("masterGain") != 0: failures.append("the next launch is not silent (gain %s)" % again.get("masterGain"))
if "Sound: Off" not in texts(read("sound-again.txt")): failures.append('the next launch does not show "Sound: Off"')

if failures:
    print("FAIL:", "\n".join(failures)); sys.exit(1)
print("desktop pause, keys and settings runs passed")
PY
