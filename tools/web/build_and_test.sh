#!/usr/bin/env bash
# Builds the web version and runs its end-to-end test in headless Chromium
# (a phone in landscape, played by touch). Exit status is the test's.
#
#   tools/web/build_and_test.sh
#
# Needs, besides tools/web/build.sh's: Debian's chromium and node with npm
# (playwright-core is installed into tests/web/node_modules from tests/web/package-lock.json;
# no browser is downloaded). Screenshots and figures: build-web/e2e/.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
cd "$root"

"$root/tools/web/build.sh"

if [ ! -x "${CHROMIUM:-/usr/bin/chromium}" ]; then
  echo "web e2e: chromium not found; install Debian's chromium (apt-get install chromium)" >&2
  exit 1
fi
if [ ! -d tests/web/node_modules/playwright-core ]; then
  (cd tests/web && npm ci --no-audit --no-fund)
fi
node tests/web/e2e.test.mjs --dir build-web/web --out build-web/e2e
# The page's start: the context made early, the canvas shown once drawn, a wrongly served or missing program.
node tests/web/page_start.mjs --dir build-web/web
# A still screen's rest: the sound and the pads wake with the player.
node tests/web/rest_wake.mjs --dir build-web/web
# Replays: a run shared as a link opens offline in a fresh profile and verifies.
node tests/web/replay_e2e.mjs --dir build-web/web
# The daily garden: the title's par, a garden played, its link verified elsewhere, the day's best kept.
node tests/web/daily_e2e.mjs --dir build-web/web
