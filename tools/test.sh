#!/usr/bin/env bash
# Sets up, builds and runs every test of Mossglade (unit, end-to-end, and the
# desktop smoke test under Xvfb). Extra arguments go to ctest.
# The build folder is configured with the tests (and benchmarks) on whatever it
# held before (tools/play.sh turns them off in build/), and a run in which no
# test at all ran fails.
#   MOSSGLADE_BUILD=build-asan MOSSGLADE_SANITIZE=ON tools/test.sh   sanitizer build
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
build="${MOSSGLADE_BUILD:-build}"
sanitize="${MOSSGLADE_SANITIZE:-OFF}"
jobs="$(nproc 2>/dev/null || echo 2)"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMOSSGLADE_SANITIZE="$sanitize" \
  -DMOSSGLADE_TESTS=ON -DMOSSGLADE_BENCH=ON
cmake --build "$build" -j "$jobs"
ctest --test-dir "$build" --output-on-failure --no-tests=error -j "$jobs" "$@"
