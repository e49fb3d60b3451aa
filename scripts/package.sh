#!/usr/bin/env bash
# Builds the game's Debian package from the optimised build (build/release, or the folder given)
# and prints its path. Install it with: sudo apt install ./build/release/package/wokstreet_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
build=${1:-build/release}
mkdir -p "$build"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo > "$build.configure.log" 2>&1 \
  || { cat "$build.configure.log"; exit 1; }
cmake --build "$build" -j "${WS_JOBS:-$(nproc)}"
rm -f "$build"/package/*.deb
cpack --config "$build/CPackConfig.cmake" -B "$build/package" > "$build/package.log" 2>&1 \
  || { cat "$build/package.log"; exit 1; }
ls "$build"/package/*.deb
