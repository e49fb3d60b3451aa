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
  # No screen to play on: let the automated player cook the first dish headless, keep frames.
  # One seed, so that each frame shows what its name says (ads and waits vary from seed to seed).
  shots="$PWD/build/screenshots"
  mkdir -p "$shots"
  echo "no display: the automated player cooks the first dish headless; frames -> $shots/"
  args=(--headless --autoplay --autoplay-dishes 1 --seed 1 --screenshot-at 3 "$shots/splash.png"
        --screenshot-at 8 "$shots/menu.png" --screenshot-at 14 "$shots/dish-selection.png"
        --screenshot-at 24 "$shots/shop.png" --screenshot-at 60 "$shots/cooking.png"
        --screenshot "$shots/last.png")
fi
exec ./build/release/app/wokstreet "${args[@]}"
