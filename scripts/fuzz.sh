#!/usr/bin/env bash
# Builds the fuzzers (clang, libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer) in
# build/fuzz and runs each for SECONDS (default 60) from its seeds in tests/fuzz/corpus/<name>.
# What a run finds is kept in build/fuzz/corpus/<name>, never in the tree. An input that crashes,
# leaks or hangs is written to build/fuzz/crashes/<name>/ and fails the script.
#
#   bash scripts/fuzz.sh [SECONDS] [NAME...]   # all four, or the ones named (scene replay store image)
#
# WS_JOBS caps the build jobs and the fuzzers run at once.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
jobs=${WS_JOBS:-$(nproc)}
fuzzers=(scene replay store image)
if [ $# -gt 1 ]; then fuzzers=("${@:2}"); fi

bash scripts/install-deps.sh
mkdir -p build
CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWS_FUZZ=ON \
  -DWS_BUILD_TESTS=OFF -DWS_BUILD_BENCH=OFF -DWS_WERROR=ON > build/fuzz.configure.log 2>&1 \
  || { cat build/fuzz.configure.log; exit 1; }
cmake --build build/fuzz -j "$jobs" --target "${fuzzers[@]/%/_fuzzer}"

run() {
  local name=$1
  mkdir -p "build/fuzz/corpus/$name" "build/fuzz/crashes/$name"
  # Full stacks on every allocation, so the leak that SDL2_image has is told apart from ours.
  local unwind=1 dict=()
  [ "$name" = image ] && unwind=0
  [ -f "tests/fuzz/$name.dict" ] && dict=(-dict="tests/fuzz/$name.dict")
  ASAN_OPTIONS="fast_unwind_on_malloc=$unwind" \
  LSAN_OPTIONS="suppressions=$PWD/tests/fuzz/lsan.supp print_suppressions=0" \
  UBSAN_OPTIONS="print_stacktrace=1" \
    "./build/fuzz/tests/fuzz/${name}_fuzzer" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2048 \
      -print_final_stats=1 "${dict[@]}" -artifact_prefix="build/fuzz/crashes/$name/" \
      "build/fuzz/corpus/$name" "tests/fuzz/corpus/$name" > "build/fuzz/$name.log" 2>&1
}

echo "== fuzzing, ${seconds}s each, $jobs at a time"
for name in "${fuzzers[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  rm -f "build/fuzz/$name.rc"
  { run "$name" && echo 0 || echo 1; } > "build/fuzz/$name.rc" &
done
wait
failed=0
for name in "${fuzzers[@]}"; do
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "build/fuzz/$name.log")
  if [ "$(cat "build/fuzz/$name.rc")" = 0 ]; then
    echo "$name: nothing found in ${runs:-?} runs"
  else
    failed=1
    echo "$name: FAILED after ${runs:-?} runs"
    grep -a -m1 -A12 -E '==ERROR|ERROR: libFuzzer|runtime error' "build/fuzz/$name.log" || tail -20 "build/fuzz/$name.log"
    ls "build/fuzz/crashes/$name"
  fi
done
exit $failed
