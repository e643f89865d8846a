#!/usr/bin/env bash
# Sets up, builds and starts Mossglade on the desktop.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DMOSSGLADE_TESTS=OFF -DMOSSGLADE_BENCH=OFF
cmake --build build
if [[ -x build/mossglade ]]; then
  exec build/mossglade "$@"
fi
# Without the desktop host (no SDL2 found), show a headless run instead.
exec build/tools/simulate --runs 1 "$@"
