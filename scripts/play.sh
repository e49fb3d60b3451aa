#!/usr/bin/env bash
# Installs what is missing, builds, and starts the game: in a window where there is a display,
# headless otherwise. Extra arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
cmake --build build/release -j "$(nproc)" --target wokstreet
exec ./build/release/app/wokstreet "$@"
