#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test twice: an optimised build, and one with
# AddressSanitizer and UndefinedBehaviorSanitizer. Both must pass.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
jobs=$(nproc)

build_and_test() {
  local dir=$1; shift
  echo "== $dir"
  cmake -S . -B "$dir" -G Ninja -DWS_WERROR=ON "$@" > "$dir.configure.log" 2>&1 \
    || { cat "$dir.configure.log"; return 1; }
  cmake --build "$dir" -j "$jobs"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 300
}

mkdir -p build
build_and_test build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo
./build/release/app/wokstreet --validate
build_and_test build/asan -DCMAKE_BUILD_TYPE=Debug -DWS_SANITIZE=ON -DWS_BUILD_BENCH=OFF
