#!/usr/bin/env bash
# Builds every libFuzzer target (tests/fuzz/*_fuzz.cpp) with Clang, ASan and
# UBSan, and runs each for a bounded time from its seed corpus in
# tests/fuzz/corpus/<name>/. Fails on any crash, leak, sanitizer report, input
# that hangs (over 10 s) or runs out of memory; the input that did it is kept
# in build-fuzz/artifacts/.
#   tools/fuzz.sh                 60 s a target
#   MOSSGLADE_FUZZ_SECONDS=600 tools/fuzz.sh font    one target, longer
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh --fuzz
command -v clang++ >/dev/null || { echo "tools/fuzz.sh needs clang (Debian: clang, libclang-rt-dev)" >&2; exit 1; }

build="${MOSSGLADE_FUZZ_BUILD:-build-fuzz}"
seconds="${MOSSGLADE_FUZZ_SECONDS:-60}"
jobs="$(nproc 2>/dev/null || echo 2)"

targets=()
for src in tests/fuzz/*_fuzz.cpp; do
  name=$(basename "$src" _fuzz.cpp)
  if [[ $# -gt 0 && ! " $* " =~ " $name " ]]; then continue; fi
  [[ -d tests/fuzz/corpus/$name ]] || { echo "FAIL: ${name}_fuzz has no seed corpus in tests/fuzz/corpus/$name" >&2; exit 1; }
  targets+=("$name")
done
[[ ${#targets[@]} -gt 0 ]] || { echo "FAIL: no fuzz targets found" >&2; exit 1; }

CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DMOSSGLADE_TESTS=ON -DMOSSGLADE_BENCH=OFF -DMOSSGLADE_DESKTOP=OFF -DMOSSGLADE_SANITIZE=OFF >/dev/null
cmake --build "$build" -j "$jobs" --target "${targets[@]/%/_fuzz}"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
mkdir -p "$build/artifacts"
failed=()
for name in "${targets[@]}"; do
  fuzzer="$build/tests/fuzz/${name}_fuzz"
  [[ -x "$fuzzer" ]] || { echo "FAIL: $fuzzer was not built (is this Clang with libFuzzer?)" >&2; exit 1; }
  # New inputs go to a scratch copy; the seeds in the repository stay as they are.
  work="$build/corpus/$name"
  mkdir -p "$work"
  log="$build/artifacts/$name.log"
  echo "== fuzzing $name for ${seconds} s"
  if "$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=16384 \
       -artifact_prefix="$build/artifacts/$name-" -print_final_stats=1 \
       "$work" "tests/fuzz/corpus/$name" >"$log" 2>&1; then
    grep -E "^(stat::number_of_executed_units|Done)" "$log" | tr '\n' ' '; echo
  else
    echo "FAIL: ${name}_fuzz found a fault:"
    grep -E "ERROR|SUMMARY|==[0-9]+==|artifact|Test unit written" "$log" | head -20
    failed+=("$name")
  fi
done
if [[ ${#failed[@]} -gt 0 ]]; then
  echo "FAIL: fuzz targets with faults: ${failed[*]} (logs and inputs in $build/artifacts/)"
  exit 1
fi
echo "all ${#targets[@]} fuzz targets ran ${seconds} s each without a fault"
