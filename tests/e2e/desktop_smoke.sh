#!/usr/bin/env bash
# The desktop game, for real, in a virtual X server with software GL (Mesa
# llvmpipe): it must open its window, show the title screen (the sky-blue
# panel with the yellow "MOSSGLADE" and dark text), take a click on PLAY as a
# real SDL mouse event, and start room 1 (the panel gone, the arena and the
# hero on screen, the first enemies in the scene).
#
# A held key walks the hero, and is let go when the window loses focus; a
# press cut short by focus loss clicks nothing.
#
# Then the same game in bad conditions, each of which must still run to the
# end with a clear message: a 1x1 window, a storm of resizes, a damaged save
# file (kept aside, not lost), an unreadable one (left alone), a missing and a damaged sound clip, no audio
# device, no font file.
#
# usage: desktop_smoke.sh PATH/TO/mossglade OUTPUT_FOLDER
# Leaves title.png, room1.png, scene.txt and the logs in OUTPUT_FOLDER.
set -euo pipefail

game=${1:?usage: desktop_smoke.sh PATH/TO/mossglade OUTPUT_FOLDER}
out=${2:?usage: desktop_smoke.sh PATH/TO/mossglade OUTPUT_FOLDER}
rm -rf "$out"
mkdir -p "$out/data"

# Fixed steps of 1/60 s: frame 40 is 0.67 s in, frame 160 is two seconds into
# room 1 (its spawn sequence places an enemy every 0.25 s).
set +e
XDG_DATA_HOME="$out/xdg" SDL_AUDIODRIVER=dummy \
  "$(dirname "$0")/xvfb_run.sh" -s "-screen 0 1280x720x24" \
  "$game" --size 1280x720 --step 0.0166667 --seed 7 --data-dir "$out/data" \
    --screenshot "$out/title.png@30" \
    --click-text "PLAY@40" \
    --screenshot "$out/room1.png@160" \
    --dump-scene "$out/scene.txt" --frames 161 --stats >"$out/log.txt" 2>&1
status=$?
set -e
cat "$out/log.txt"
if [ "$status" -ne 0 ]; then
  echo "FAIL: the game exited with status $status"
  exit 1
fi

PYTHONPATH="$(dirname "$0")" python3 - "$out" <<'PY'
import sys
from smoke_png import read_png


def share(rows, box, test):
    """Fraction of pixels inside box (fractions x0, y0, x1, y1 from the top-left) passing test."""
    h, w = len(rows), len(rows[0])
    x0, y0, x1, y1 = int(box[0] * w), int(box[1] * h), int(box[2] * w), int(box[3] * h)
    hits = total = 0
    for y in range(y0, y1, 2):
        for x in range(x0, x1, 2):
            total += 1
            hits += test(rows[y][x])
    return hits / max(total, 1)

sky = lambda p: p[2] > 200 and p[0] < 150 and p[1] > 150                  # SkyBlue 115,199,242
yellow = lambda p: p[0] > 200 and p[1] > 160 and p[2] < 120               # SunYellow 255,217,64
ink = lambda p: p[0] < 90 and p[1] < 90 and p[2] < 90                     # InkDark 41,46,41
grass = lambda p: p[1] > 140 and p[0] < 140 and p[2] < 130 and p[1] > p[0] + 40

out = sys.argv[1]
failures = []
w, h, title = read_png(out + "/title.png")
if (w, h) != (1280, 720): failures.append("title.png is %dx%d, not 1280x720" % (w, h))
checks = [
    ("sky-blue panel over the whole screen", share(title, (0, 0, 1, 1), sky), 0.70, None),
    ("yellow title in the top third", share(title, (0.05, 0.12, 0.95, 0.34), yellow), 0.03, None),
    ("dark tagline in the middle", share(title, (0.08, 0.36, 0.92, 0.54), ink), 0.01, None),
    ("green PLAY button", share(title, (0.36, 0.60, 0.64, 0.72), grass), 0.50, None),
]
_, _, room = read_png(out + "/room1.png")
checks += [
    ("the title panel is gone from the arena", share(room, (0.3, 0.3, 0.7, 0.7), sky), None, 0.05),
    ("grass fills the middle of the screen", share(room, (0.2, 0.2, 0.8, 0.8), grass), 0.60, None),
    ("something dark (the hero's face, enemies) on the grass", share(room, (0.2, 0.2, 0.8, 0.8), ink), 0.0005, None),
]
for name, value, low, high in checks:
    ok = (low is None or value >= low) and (high is None or value <= high)
    print("%-58s %6.3f %s" % (name, value, "ok" if ok else "FAIL"))
    if not ok: failures.append(name)

dump = open(out + "/scene.txt").read()
lines = dump.splitlines()
def line_of(name):
    return next((l for l in lines if l.strip().startswith('"%s"' % name)), "")
if "(inactive)" not in line_of("MenuPanel"):
    failures.append("the menu panel is still active after PLAY")
if "(inactive)" in line_of("Player") or not line_of("Player"):
    failures.append("no active hero")
enemies = [l for l in lines if any(k in l for k in ("WeedChaser]", "SpitterFlower]", "ThornBeetle]", "KingMushroom]"))]
if not enemies:
    failures.append("no enemy in the scene two seconds into room 1")
if '"Room 1"' not in dump:
    failures.append('the HUD does not say "Room 1"')
print("enemies in the scene:", len(enemies))
if failures:
    print("FAIL:", "; ".join(failures))
    sys.exit(1)
print("desktop smoke test passed")
PY

# --- the keyboard, and letting go of it when the window loses focus ---------------
# A held "a" walks the hero left through real SDL key events; the window loses
# focus while the key is still down (its release is never seen, as when the
# player alt-tabs away holding it), which pauses the run on its panel; a click
# on "Resume" plays on, and the hero must stand where the pause found him
# instead of walking on by himself.
set +e
SDL_AUDIODRIVER=dummy XDG_DATA_HOME="$out/xdg" "$(dirname "$0")/xvfb_run.sh" -s "-screen 0 1280x720x24" \
  "$game" --size 1280x720 --step 0.0166667 --seed 7 --data-dir "$out/keys" \
    --click-text "PLAY@40" --keys "a@60-200" --blur 100 --click "50%,50%@130" \
    --dump-scene "$out/keys-walk.txt@99" --frames 100 >"$out/keys-walk.log" 2>&1
walk=$?
SDL_AUDIODRIVER=dummy XDG_DATA_HOME="$out/xdg" "$(dirname "$0")/xvfb_run.sh" -s "-screen 0 1280x720x24" \
  "$game" --size 1280x720 --step 0.0166667 --seed 7 --data-dir "$out/keys2" \
    --click-text "PLAY@40" --keys "a@60-200" --blur 100 --click "50%,50%@130" \
    --screenshot "$out/paused.png@115" --dump-scene "$out/keys-after.txt@240" --frames 241 >"$out/keys-after.log" 2>&1
after=$?
set -e
if [ "$walk" -ne 0 ] || [ "$after" -ne 0 ]; then
  cat "$out/keys-walk.log" "$out/keys-after.log"
  echo "FAIL: the keyboard runs exited with $walk and $after"
  exit 1
fi
PYTHONPATH="$(dirname "$0")" python3 - "$out" <<'PY'
import re, sys
from smoke_png import read_png
out = sys.argv[1]

def read_rgb(path):
    return read_png(path)[2]
def hero(path):
    line = next((l for l in open(path) if l.startswith('"Player"')), "")
    m = re.search(r"at \(([-0-9.e]+), ([-0-9.e]+)\)", line)
    assert m, "no hero in " + path
    return float(m.group(1)), float(m.group(2)), line
x_walk, y_walk, walking = hero(out + "/keys-walk.txt")
x_after, y_after, _ = hero(out + "/keys-after.txt")
print("hero x while walking left: %.3f, after the pause: %.3f" % (x_walk, x_after))
failures = []
if not x_walk < -2.0: failures.append("holding 'a' did not walk the hero left (x %.3f)" % x_walk)
if "flipX" not in walking: failures.append("the hero walking left does not face left (no flipX)")
if abs(x_after - x_walk) > 0.1 or abs(y_after - y_walk) > 1e-3:
    failures.append("the hero kept walking after focus loss (x %.3f -> %.3f)" % (x_walk, x_after))
# Focus lost during the run: the game's own pause panel over the frozen arena
# (dimmed round it), its cream box with the dark "Paused" at the top.
paused = read_rgb(out + "/paused.png")
h, w = len(paused), len(paused[0])
def share(box, test):
    pts = [(x, y) for y in range(int(box[1] * h), int(box[3] * h), 2) for x in range(int(box[0] * w), int(box[2] * w), 2)]
    return sum(test(paused[y][x]) for x, y in pts) / max(len(pts), 1)
dim = share((0.05, 0.3, 0.3, 0.8), lambda p: max(p) < 140)           # grass at 45 % brightness
cream = share((0.36, 0.15, 0.64, 0.185), lambda p: min(p) > 200)     # the panel's box above the title
ink = share((0.42, 0.19, 0.58, 0.26), lambda p: max(p) < 80)         # the bold word
print("paused frame: dimmed %.3f, cream box %.3f, dark title %.3f" % (dim, cream, ink))
if dim < 0.9: failures.append("the paused frame is not dimmed round the panel (%.3f)" % dim)
if cream < 0.9: failures.append("no cream pause panel over the dimmed frame (%.3f)" % cream)
if ink < 0.05: failures.append('no "Paused" title on the panel (%.3f)' % ink)
if failures:
    print("FAIL:", "; ".join(failures)); sys.exit(1)
print("keyboard and focus-loss runs passed")
PY

# --- a press cut short by focus loss clicks nothing -------------------------------
# The player presses PLAY, another window takes focus before the release: the
# game lets go of the button, but away from PLAY, so the title screen stays.
set +e
SDL_AUDIODRIVER=dummy XDG_DATA_HOME="$out/xdg" "$(dirname "$0")/xvfb_run.sh" -s "-screen 0 1280x720x24" \
  "$game" --size 1280x720 --step 0.0166667 --seed 7 --data-dir "$out/cut-press" \
    --click-text "PLAY@30-50" --blur 40 --click "5%,95%@70" \
    --dump-scene "$out/cut-press.txt@100" --frames 101 >"$out/cut-press.log" 2>&1
rc=$?
set -e
[ "$rc" -eq 0 ] || { cat "$out/cut-press.log"; echo "FAIL: the cut-press run exited with $rc"; exit 1; }
if grep -q '"MenuPanel" (inactive)' "$out/cut-press.txt"; then
  echo "FAIL: a press on PLAY interrupted by focus loss started a run"
  exit 1
fi
echo "ok: a press cut short by focus loss clicks nothing"

# --- a scripted run's replay keeps the script's fixed steps ------------------------
# The hero walks into the right wall and never shoots, so room 1's weeds mulch
# him in under ten seconds; "Watch replay" then plays that run again. 240 fixed
# steps of 1/60 s later the strip's clock must say about four seconds in, however
# fast the frames go by in real time.
set +e
SDL_AUDIODRIVER=dummy XDG_DATA_HOME="$out/xdg" "$(dirname "$0")/xvfb_run.sh" -s "-screen 0 1280x720x24" \
  "$game" --size 1280x720 --step 0.0166667 --seed 5 --data-dir "$out/replay" \
    --keys "RETURN@10-11,RIGHT@20-600" --click-text "Watch replay@700" \
    --dump-scene "$out/replay.txt@940" --frames 941 >"$out/replay.log" 2>&1
rc=$?
set -e
[ "$rc" -eq 0 ] || { cat "$out/replay.log"; echo "FAIL: the replay run exited with $rc"; exit 1; }
clock=$(grep -oE '"[0-9]+:[0-9]{2} / [0-9]+:[0-9]{2}"' "$out/replay.txt" | head -1 | tr -d '"')
[ -n "$clock" ] || { echo "FAIL: no replay strip (its clock) in the scene after Watch replay"; exit 1; }
at=$(echo "$clock" | awk -F'[ :/]+' '{print $1 * 60 + $2}')
if [ "$at" -lt 3 ] || [ "$at" -gt 4 ]; then
  echo "FAIL: 240 fixed steps into the replay its clock reads $clock, not about 0:04"
  exit 1
fi
echo "ok: the replay plays by the fixed steps ($clock)"

# --- bad conditions ---------------------------------------------------------------
run_bad() {  # name, expected message (grep -E, may be empty), then the game's flags
  local name=$1 expect=$2
  shift 2
  set +e
  SDL_AUDIODRIVER=${AUDIO:-dummy} XDG_DATA_HOME="$out/xdg" \
    "$(dirname "$0")/xvfb_run.sh" -s "-screen 0 1280x720x24" "$game" --step 0.0166667 "$@" >"$out/$name.log" 2>&1
  local rc=$?
  set -e
  if [ "$rc" -ne 0 ]; then
    cat "$out/$name.log"
    echo "FAIL: $name: exit status $rc"
    exit 1
  fi
  if [ -n "$expect" ] && ! grep -Eq "$expect" "$out/$name.log"; then
    cat "$out/$name.log"
    echo "FAIL: $name: no message matching '$expect'"
    exit 1
  fi
  echo "ok: $name"
}

run_bad tiny-window "" --size 1x1 --frames 60 --click-text PLAY@10 --data-dir "$out/tiny" \
  --screenshot "$out/tiny.png"
run_bad resize-storm "" --frames 90 --resize-storm 70 --click-text PLAY@75 --data-dir "$out/storm" \
  --dump-scene "$out/storm.txt"
grep -q '"MenuPanel" (inactive)' "$out/storm.txt" || { echo "FAIL: PLAY after the resize storm missed"; exit 1; }

mkdir -p "$out/corrupt"
printf 'not a save file\nmossglade_best_room=\n' >"$out/corrupt/progress.prefs"
cp "$out/corrupt/progress.prefs" "$out/corrupt-original"
run_bad corrupt-save "damaged|malformed|corrupt" --frames 20 --click-text PLAY@10 --data-dir "$out/corrupt"
cmp -s "$out/corrupt/progress.prefs.corrupt-1" "$out/corrupt-original" ||
  { echo "FAIL: the damaged save was not kept aside as progress.prefs.corrupt-1"; exit 1; }
grep -qx 'mossglade_best_room=1' "$out/corrupt/progress.prefs" ||
  { echo "FAIL: the first room of the run was not saved over the damaged file"; exit 1; }
# A save that cannot be read (here a folder in its place) is left alone and the
# session plays on without saving.
mkdir -p "$out/unreadable/progress.prefs"
run_bad unreadable-save "cannot read.*will not be saved" --frames 20 --click-text PLAY@10 --data-dir "$out/unreadable"
[ -d "$out/unreadable/progress.prefs" ] && [ -z "$(ls -A "$out/unreadable/progress.prefs")" ] ||
  { echo "FAIL: the unreadable save was touched"; exit 1; }

sounds=$(dirname "$game")/assets/sounds
mkdir -p "$out/sounds"
cp "$sounds"/*.wav "$out/sounds/"
rm "$out/sounds/hit.wav"
printf 'RIFF\x04\x00\x00\x00WAVE' >"$out/sounds/shoot.wav"
run_bad missing-clip "hit\.wav" --frames 20 --data-dir "$out/clips" --sounds "$out/sounds"
grep -q "shoot\.wav" "$out/missing-clip.log" || { echo "FAIL: the damaged clip was not named"; exit 1; }

AUDIO=none run_bad no-audio-device "audio" --frames 20 --data-dir "$out/noaudio"
run_bad no-font "font" --frames 20 --font-dir "$out/no-such-folder" --data-dir "$out/nofont" \
  --screenshot "$out/nofont.png"

echo "desktop bad-input runs passed"
