#!/usr/bin/env bash
# Builds the web version of Mossglade into build-web/web (ready to serve).
#
#   tools/web/build.sh
#
# Needs Debian's emscripten (emcc 3.1.6), cmake and ninja. Sound clips are
# embedded when the clip generator can be built for node in the same tree.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
cd "$root"

# Installs what the web build needs on Debian (or prints the command to run).
bash "$root/tools/setup.sh" --web

if ! command -v emcc >/dev/null 2>&1; then
  echo "build: emcc not found; install Debian's emscripten (apt-get install emscripten)" >&2
  exit 1
fi
# The JS optimiser of optimised links needs Debian's acorn.
export NODE_PATH=/usr/share/nodejs

cmake --preset web >/dev/null
cmake --build --preset web
echo "build: the page is in $root/build-web/web"
