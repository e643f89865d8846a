#!/usr/bin/env bash
# The real desktop program where things go wrong, each of which must end with
# a message and the right exit status, never a crash, a hang or a silent 0:
#   - frame numbers out of range on the command line: refused, exit 2;
#   - no display at all: says so, exit 1 (SDL would otherwise run it unseen on
#     its offscreen driver), unless SDL_VIDEODRIVER=offscreen is asked for;
#   - a screenshot or scene dump that cannot be written (/dev/full): exit 1;
#   - a FIFO or a folder as a screenshot or scene dump: refused at once, exit 2;
#   - no folder for saved progress: the title says progress is not saved;
#   - a folder of damaged fonts, and a FIFO named like the font: the built-in
#     face draws and the message says why.
# usage: desktop_failures.sh PATH/TO/mossglade OUTPUT_FOLDER  (needs Xvfb)
set -uo pipefail
game=${1:?usage: desktop_failures.sh PATH/TO/mossglade OUTPUT_FOLDER}
out=${2:?usage: desktop_failures.sh PATH/TO/mossglade OUTPUT_FOLDER}
rm -rf "$out"
mkdir -p "$out"
export SDL_AUDIODRIVER=dummy XDG_DATA_HOME="$out/xdg"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# expect NAME STATUS MESSAGE-REGEX COMMAND...: runs COMMAND (at most 60 s).
expect() {
  local name=$1 status=$2 pattern=$3
  shift 3
  timeout 60 "$@" >"$out/$name.log" 2>&1
  local rc=$?
  [[ $rc -eq 124 ]] && { fail "$name hung"; return; }
  [[ $rc -eq $status ]] || { cat "$out/$name.log"; fail "$name: exit $rc, expected $status"; return; }
  if [[ -n $pattern ]] && ! grep -Eq -- "$pattern" "$out/$name.log"; then
    cat "$out/$name.log"
    fail "$name: no message matching '$pattern'"
  fi
}

big=9223372036854775807
for flag in "--click 10,10@$big" "--click-text PLAY@$big" "--blur $big" "--frames $big" \
            "--keys d@1-$big" "--screenshot $out/a.png@$big" "--resize-storm $big"; do
  # shellcheck disable=SC2086
  expect "range${flag%% *}" 2 "${flag%% *}" "$game" $flag --data-dir "$out/data"
done

no_display=(env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER XDG_RUNTIME_DIR="$out")
expect no-display 1 "no display" "${no_display[@]}" "$game" --frames 30 --data-dir "$out/data"
expect offscreen-asked-for 0 "" "${no_display[@]}" SDL_VIDEODRIVER=offscreen "$game" --frames 5 --data-dir "$out/data" \
  --dump-scene "$out/offscreen.txt"
grep -q "frame" "$out/offscreen.txt" 2>/dev/null || fail "the offscreen run wrote no scene dump"

# One virtual X server for every windowed case, on a display number it picks
# itself (-displayfd), so parallel tests never collide.
Xvfb -displayfd 3 -screen 0 640x360x24 -nolisten tcp 3>"$out/display" 2>"$out/xvfb.log" &
xvfb_pid=$!
trap 'kill $xvfb_pid 2>/dev/null' EXIT
for _ in $(seq 100); do [[ -s $out/display ]] && break; sleep 0.1; done
[[ -s $out/display ]] || { cat "$out/xvfb.log"; echo "FAIL: Xvfb did not start"; exit 1; }
xvfb=(env DISPLAY=":$(head -n1 "$out/display")")
expect screenshot-full 1 "could not write the screenshot /dev/full" "${xvfb[@]}" "$game" --size 640x360 --frames 5 \
  --screenshot /dev/full@2 --data-dir "$out/data"
expect dump-full 1 "could not write the scene dump /dev/full" "${xvfb[@]}" "$game" --size 640x360 --frames 5 \
  --dump-scene /dev/full --data-dir "$out/data"
expect outputs-fine 0 "Screenshot saved" "${xvfb[@]}" "$game" --size 640x360 --frames 5 \
  --screenshot "$out/fine.png@2" --dump-scene "$out/fine.txt" --data-dir "$out/data"

# Output paths that could only hang or fail are refused before the window
# opens: a FIFO nobody reads, a folder. (A character device such as /dev/full
# is written as asked, above.)
mkfifo "$out/shot.fifo" "$out/dump.fifo"
mkdir -p "$out/a-folder.png"
expect screenshot-fifo 2 "--screenshot: .*shot.fifo is a FIFO" "${xvfb[@]}" "$game" --size 640x360 --frames 5 \
  --screenshot "$out/shot.fifo" --data-dir "$out/data"
expect dump-fifo 2 "--dump-scene: .*dump.fifo is a FIFO" "${xvfb[@]}" "$game" --size 640x360 --frames 5 \
  --dump-scene "$out/dump.fifo" --data-dir "$out/data"
expect screenshot-folder 2 "--screenshot: .*a-folder.png is a folder" "${xvfb[@]}" "$game" --size 640x360 --frames 5 \
  --screenshot "$out/a-folder.png" --data-dir "$out/data"
expect screenshot-no-folder 2 "--screenshot: .*no folder" "${xvfb[@]}" "$game" --size 640x360 --frames 5 \
  --screenshot "$out/absent/shot.png" --data-dir "$out/data"

# No folder to keep progress in (no HOME, a --data-dir under a file): the game
# plays, and the title says from the start that progress is not saved.
: >"$out/a-file"
for case in no-home data-dir-under-a-file; do
  if [[ $case == no-home ]]; then run=(env -u HOME -u XDG_DATA_HOME "${xvfb[@]}" "$game")
  else run=("${xvfb[@]}" "$game" --data-dir "$out/a-file/sub"); fi
  expect "$case" 0 "progress will not be kept" "${run[@]}" --size 640x360 --frames 5 --dump-scene "$out/$case.txt"
  grep -q "Progress not saved: no folder to save in" "$out/$case.txt" 2>/dev/null ||
    fail "$case: the title does not say progress is not saved"
done

# Damaged fonts: each in a folder of its own, as DejaVuSans.ttf.
regular=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
if [[ -f $regular ]]; then
  make_font() {  # name, then a command writing the font to $dir/DejaVuSans.ttf
    dir="$out/fonts/$1"
    mkdir -p "$dir"
    shift
    "$@"
  }
  size=$(stat -c %s "$regular")
  make_font truncated sh -c "head -c $((size / 3)) '$regular' > \"\$0/DejaVuSans.ttf\"" "$out/fonts/truncated"
  make_font garbage sh -c "head -c 200000 /dev/urandom > \"\$0/DejaVuSans.ttf\"" "$out/fonts/garbage"
  # The table directory's first records point far past the end.
  make_font offsets sh -c "cp '$regular' \"\$0/DejaVuSans.ttf\" && printf '\\377\\377\\377\\000' |
    dd of=\"\$0/DejaVuSans.ttf\" bs=1 seek=20 conv=notrunc status=none" "$out/fonts/offsets"
  make_font fifo mkfifo "$out/fonts/fifo/DejaVuSans.ttf"
  for kind in truncated garbage offsets fifo; do
    expect "font-$kind" 0 "built-in fallback font" "${xvfb[@]}" "$game" --size 640x360 --frames 20 \
      --click-text PLAY@5 --font-dir "$out/fonts/$kind" --data-dir "$out/data" --dump-scene "$out/font-$kind.txt"
    grep -q '"MenuPanel"' "$out/font-$kind.txt" 2>/dev/null || fail "font-$kind: the game did not run to the end"
    [[ $(grep -c "font" "$out/font-$kind.log") -eq 1 ]] || fail "font-$kind: not exactly one message about the font"
  done
  # A good regular face beside a FIFO named like the bold one.
  make_font bold-fifo sh -c "cp '$regular' \"\$0/DejaVuSans.ttf\" && mkfifo \"\$0/DejaVuSans-Bold.ttf\"" \
    "$out/fonts/bold-fifo"
  expect font-bold-fifo 0 "bold font .*not a regular file" "${xvfb[@]}" "$game" --size 640x360 --frames 20 \
    --font-dir "$out/fonts/bold-fifo" --data-dir "$out/data"
fi

[[ $failures -eq 0 ]] || { echo "$failures failure(s)"; exit 1; }
echo "every failure case ended with its message and exit status"
