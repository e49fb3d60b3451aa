#!/usr/bin/env bash
# Installs what is missing, builds, and starts the game: in a window where there is a display,
# headless otherwise. Extra arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
cmake --build build/release -j "$(nproc)" --target wokstreet

args=("$@")
if [ ${#args[@]} -eq 0 ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  # No screen to play on: run the game headless for half a minute and keep its last frame.
  shot="$PWD/build/last-frame.png"
  echo "no display: running headless for 30 s of game time; last frame -> $shot"
  args=(--headless --seconds 30 --screenshot "$shot")
fi
exec ./build/release/app/wokstreet "${args[@]}"
