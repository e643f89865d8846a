#!/usr/bin/env bash
# The game as a player gets it: the Debian package's build (tools/package.sh) is
# installed with cmake --install into a scratch DESTDIR and started from there in
# a virtual X server. The installed game must find its sound clips beside its
# bin/ folder (--stats says how many it loaded, and from where), draw the title
# screen, print its version; the menu entry, the metainfo, the icons and the man
# pages must be in place and valid; the .deb must hold exactly the expected
# files (tools/linux/package-files.txt) and pass lintian but for the tags listed
# below.
#
# usage: tools/install_test.sh      (leaves its files in build-package/install-test/)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${MOSSGLADE_PACKAGE_BUILD:-build-package}"
deb=$(MOSSGLADE_PACKAGE_BUILD="$build" bash tools/package.sh | tail -n 1)
out="$(realpath -m "$build/install-test")"
root="$out/root"
rm -rf "$out"
mkdir -p "$out"
failures=()
fail() { echo "FAIL: $*"; failures+=("$*"); }

echo "-- cmake --install into $root"
DESTDIR="$root" cmake --install "$build" --strip >"$out/install.log"
expected=$(grep -v '^#' tools/linux/package-files.txt)
installed=$(cd "$root" && find . ! -type d | sed 's|^\.||' | sort)
if [[ "$installed" != "$expected" ]]; then
  fail "cmake --install put other files than tools/linux/package-files.txt lists"
  diff <(echo "$expected") <(echo "$installed") || true
fi

echo "-- the installed game, started from the scratch folder"
game="$root/usr/bin/mossglade"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[[ "$("$game" --version)" == "mossglade $version" ]] || fail "--version does not print 'mossglade $version'"
"$game" --help | grep -q -- "--assets-dir DIR" || fail "--help lacks --assets-dir"
set +e
XDG_DATA_HOME="$out/xdg" SDL_AUDIODRIVER=dummy \
  tests/e2e/xvfb_run.sh -s "-screen 0 1280x720x24" \
  "$game" --size=1280x720 --step 0.0166667 --data-dir "$out/data" \
    --frames 30 --screenshot "$out/title.png" --stats >"$out/game.log" 2>&1
status=$?
set -e
cat "$out/game.log"
[[ $status -eq 0 ]] || fail "the installed game exited with status $status"
grep -qx "sound clips: 7 of 7 loaded from $root/usr/share/mossglade/sounds" "$out/game.log" ||
  fail "the installed game did not load its 7 sound clips from share/mossglade/sounds"
if [[ -f "$out/title.png" ]]; then
  PYTHONPATH=tests/e2e python3 - "$out/title.png" <<'PY' || fail "the title screen is not drawn"
import sys
from smoke_png import read_png
w, h, rows = read_png(sys.argv[1])
def share(box, test):
    x0, y0, x1, y1 = int(box[0] * w), int(box[1] * h), int(box[2] * w), int(box[3] * h)
    hits = [test(rows[y][x]) for y in range(y0, y1, 2) for x in range(x0, x1, 2)]
    return sum(hits) / max(len(hits), 1)
checks = [
    ("sky-blue panel", share((0, 0, 1, 1), lambda p: p[2] > 200 and p[0] < 150 and p[1] > 150), 0.70),
    ("yellow title", share((0.05, 0.12, 0.95, 0.34), lambda p: p[0] > 200 and p[1] > 160 and p[2] < 120), 0.03),
    ("dark tagline", share((0.08, 0.36, 0.92, 0.54), lambda p: p[0] < 90 and p[1] < 90 and p[2] < 90), 0.01),
]
bad = [name for name, value, low in checks if value < low]
for name, value, low in checks:
    print("%-16s %.3f (at least %.2f)" % (name, value, low))
sys.exit(1 if bad or (w, h) != (1280, 720) else 0)
PY
else
  fail "no screenshot"
fi

echo "-- menu entry, metainfo, icons, man pages"
desktop-file-validate "$root"/usr/share/applications/*.desktop || fail "desktop-file-validate"
appstreamcli validate --no-net "$root"/usr/share/metainfo/*.metainfo.xml || fail "appstreamcli validate"
PYTHONPATH=tests/e2e python3 - "$root/usr/share/icons/hicolor" <<'PY' || fail "a menu icon has the wrong size"
import os, sys
from smoke_png import read_png
top = sys.argv[1]
for folder in sorted(os.listdir(top)):
    n = int(folder.split("x")[0])
    for name in os.listdir(os.path.join(top, folder, "apps")):
        w, h, _ = read_png(os.path.join(top, folder, "apps", name))
        print(folder, name, "%dx%d" % (w, h))
        assert (w, h) == (n, n), "%s/%s is %dx%d" % (folder, name, w, h)
PY
for page in man6/mossglade.6 man1/mossglade-simulate.1 man1/mossglade-spritesheet.1; do
  zcat "$root/usr/share/man/$page.gz" | grep -q '^\.SH OPTIONS\|^\.SH DESCRIPTION' || fail "man page $page is empty"
done

echo "-- the Debian package $deb"
deb_files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { sub(/^\./, "", $6); print $6 }' | sort)
if [[ "$deb_files" != "$expected" ]]; then
  fail "the .deb holds other files than tools/linux/package-files.txt lists"
  diff <(echo "$expected") <(echo "$deb_files") || true
fi
deb_name=$(basename "$deb")
arch=$(dpkg --print-architecture)
[[ "$deb_name" == "mossglade_${version}_${arch}.deb" ]] || fail "the package is named $deb_name"
depends=$(dpkg-deb -f "$deb" Depends)
for needed in libsdl2-2.0-0 fonts-dejavu-core libegl1 libc6; do
  [[ "$depends" == *"$needed"* ]] || fail "Depends lacks $needed: $depends"
done
# Known and kept: Debian's policy puts games in /usr/games, this layout puts
# the game in bin/ like every other program.
accepted="package-section-games-but-contains-no-game"
lintian --tag-display-limit 0 "$deb" >"$out/lintian.txt" 2>&1 || true
cat "$out/lintian.txt"
unexpected=$(grep -E '^[EW]: ' "$out/lintian.txt" | grep -vE "$accepted" || true)
[[ -z "$unexpected" ]] || fail "lintian: $unexpected"

if [[ ${#failures[@]} -gt 0 ]]; then
  echo "install test FAILED: ${#failures[@]} problem(s)"
  exit 1
fi
echo "install test passed"
